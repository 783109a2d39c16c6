#pragma once

#include "data/StatementWatch.h"
#include "work/TaskControl.h"

#include <map>
#include <memory>
#include <QElapsedTimer>
#include <QSqlDatabase>

class QSqlQuery;
struct sqlite3;

// Makes a query cancellable from the window thread while it is prepared, runs and its rows are read:
// build it on the query before anything else, prepare through it, bind, exec() through it and keep it
// until the last next(). A cancel then abandons the statement at once: ODBC (SQL Server) gets SQLCancel
// on the statement handle, SQLite gets sqlite3_interrupt and gives up waiting on a locked database.
class RunningStatement {
public:
    // Throws TaskCancelled when the task is already cancelled.
    RunningStatement(TaskControl& task, QSqlQuery& query);
    ~RunningStatement();
    RunningStatement(const RunningStatement&) = delete;
    RunningStatement& operator=(const RunningStatement&) = delete;

    // Prepares the query as the data layer does (forward-only, with the connection's query timeout);
    // throws TaskCancelled or TaskFailure as exec() does.
    void prepare(const QString& statement);
    // Executes the query; throws TaskCancelled when it ended because of a cancel and TaskFailure with the
    // driver's text when it failed otherwise.
    void exec();
    // Takes the statement handle of a query that was prepared without prepare() (by the data layer);
    // throws TaskCancelled when the task is cancelled.
    void takePreparedStatement();

private:
    // How a cancelled SQLite statement stops waiting on a lock: its busy handler stands in for the busy
    // timeout and checks the cancel flag between short sleeps.
    struct SqliteWait {
        TaskControl* task = nullptr;
        int timeoutMs = 0;
        QElapsedTimer waited;
    };
    void watchOdbcStatement();
    void forgetStatement();
    void release();
    static int sqliteBusy(void* wait, int attempt);
    static int sqliteProgress(void* task);

    TaskControl& task_;
    QSqlQuery& query_;
    quint64 registration_ = 0;
    bool registered_ = false;
    sqlite3* sqlite_ = nullptr;
    bool ownsSqliteHandlers_ = false;
    SqliteWait sqliteWait_;
};

// Makes every statement the data layer runs for a task cancellable (see data/StatementWatch.h): each one
// is held by a RunningStatement from just before it runs until the data layer is done with it. The runner
// installs one on the worker thread for the length of each task.
class TaskStatementWatcher final : public StatementWatcher {
public:
    explicit TaskStatementWatcher(TaskControl& task) : task_(task) {}

    // Throws TaskCancelled when the task is already cancelled, so the statement never runs.
    quint64 started(QSqlQuery& query) override;
    void prepared(quint64 token) override;
    void finished(quint64 token) override;

private:
    TaskControl& task_;
    std::map<quint64, std::unique_ptr<RunningStatement>> running_;
    quint64 nextToken_ = 0;
};
