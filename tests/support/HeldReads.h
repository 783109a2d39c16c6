#pragma once

#include <QString>
#include <QStringList>

class TdsTestServer;
class TestMainWindow;

// Holds up the windows' reads of a reading table until release(), on either back end: through SQL Server
// the TDS test server stalls every statement that names the table, on the embedded site another
// connection keeps ST_Data locked. A lock that cannot be taken ends the test program, so that a test
// never goes on believing its reads are held when they are not.
class HeldReads {
public:
    // table is matched in the statement text ("Area_A", or "Area_" for every area). serverSeconds is how
    // long the server stalls a statement; below 0 it holds it until the client cancels it.
    HeldReads(TestMainWindow& window, const QString& siteFolder, const QString& table,
              double serverSeconds = -1);
    ~HeldReads();
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

    // Writes into ST_Data while the reads wait (once released, straight into the site).
    void write(const QStringList& statements);
    // Reads from now on go through; on the server those already stalled wait out their time.
    void release();

private:
    TdsTestServer* server_;
    QString siteFolder_;
    QString holder_; // the embedded site's locking connection, empty when none is held
};
