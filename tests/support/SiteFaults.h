#pragma once

#include <QMetaType>
#include <QString>

class TestMainWindow;

// What can go wrong under a window's reads of the readings (ST_Data), as the user meets it.
enum class SiteFault {
    Timeout,      // the server holds every reading until the query timeout gives up (SQL Server)
    LostLink,     // the link drops at every reading and the server takes no new login (SQL Server)
    MissingTable, // the area tables are gone (either back end)
    NotADatabase, // the readings file was overwritten with what is no database (embedded site)
    Malformed,    // the readings file's pages behind its header are damaged (embedded site)
    Locked,       // another program holds the readings file locked for writing (embedded site)
    CannotOpen,   // the readings file went away before a worker opened it (embedded site)
};
Q_DECLARE_METATYPE(SiteFault) // a column of test tables

// Whether the fault can happen on the back end of this run of the tests.
bool faultHappensOnThisBackEnd(SiteFault fault);

// Puts a fault in place for the window's site and keeps it while it lives (a lock is held until then).
// Call it once the window has logged on: through SQL Server it needs the window's TDS test server.
// A timeout needs the window's query timeout set short before the login.
class SiteFaultInPlace {
public:
    SiteFaultInPlace(TestMainWindow& window, const QString& siteFolder, SiteFault fault);
    ~SiteFaultInPlace();
    SiteFaultInPlace(const SiteFaultInPlace&) = delete;
    SiteFaultInPlace& operator=(const SiteFaultInPlace&) = delete;

private:
    QString lockHolder_; // the connection holding the file locked, empty when none
};
