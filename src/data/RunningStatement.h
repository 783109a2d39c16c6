#pragma once

#include "core/Cancellation.h"

#include <QElapsedTimer>

class QSqlQuery;
struct sqlite3;

// Makes a query breakable by the cancellation of the work that runs it (the calling thread's current one,
// see core/Cancellation.h) while it is prepared, runs and its rows are read: built on the query before it
// is prepared (on SQLite preparing may already wait for a lock), told once it is (prepared()), and kept
// until the last row is read; it ends before the query does. On a thread without cancellable work it
// does nothing. A cancel then abandons the statement at once: ODBC
// (SQL Server) gets SQLCancel on the statement handle, SQLite gets sqlite3_interrupt and gives up waiting
// on a locked database. On SQLite the whole connection is interrupted, so a read that goes straight to the
// library guards a query of the connection that runs nothing itself.
class RunningStatement {
public:
    // Throws TaskCancelled when the cancellation was requested already, so the statement never runs.
    explicit RunningStatement(QSqlQuery& query) : RunningStatement(Cancellation::current(), query) {}
    RunningStatement(Cancellation* cancellation, QSqlQuery& query);
    ~RunningStatement();
    RunningStatement(const RunningStatement&) = delete;
    RunningStatement& operator=(const RunningStatement&) = delete;

    // The query was prepared: a statement handle of its own exists now (QODBC makes one per prepare).
    // Throws TaskCancelled when the cancellation was requested meanwhile.
    void prepared();

private:
    // How a cancelled SQLite statement stops waiting on a lock: its busy handler stands in for the busy
    // timeout and checks the cancellation between short sleeps.
    struct SqliteWait {
        Cancellation* cancellation = nullptr;
        int timeoutMs = 0;
        QElapsedTimer waited;
    };
    void watchOdbcStatement();
    void forgetStatement();
    void release();
    static int sqliteBusy(void* wait, int attempt);
    static int sqliteProgress(void* cancellation);

    Cancellation* cancellation_;
    QSqlQuery& query_;
    quint64 registration_ = 0;
    bool registered_ = false;
    sqlite3* sqlite_ = nullptr;
    bool ownsSqliteHandlers_ = false;
    SqliteWait sqliteWait_;
};
