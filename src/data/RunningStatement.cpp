#include "data/RunningStatement.h"

#include "data/WorkerConnections.h"

#include <map>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QThread>
#include <QVariant>
#include <sqlite3.h>

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>

namespace {

// SQLite runs the progress handler every this many virtual machine steps; cheap, and a cancel that
// arrives before the statement starts stepping (which sqlite3_interrupt would miss) still stops it.
constexpr int kSqliteProgressSteps = 1000;
constexpr int kSqliteBusySleepMs = 10;

// Guards alive on each SQLite connection of this thread.
thread_local std::map<sqlite3*, int> guardsOnConnection;

bool isDriver(const QSqlDriver* driver, const char* className) {
    return driver && qstrcmp(driver->metaObject()->className(), className) == 0;
}

sqlite3* sqliteHandle(const QSqlQuery& query) {
    if (!isDriver(query.driver(), "QSQLiteDriver"))
        return nullptr;
    const QVariant handle = query.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// The statement handle QODBC allocated when the query was prepared.
SQLHSTMT odbcStatement(const QSqlQuery& query) {
    if (!isDriver(query.driver(), "QODBCDriver") || !query.result())
        return SQL_NULL_HSTMT;
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(SQLHSTMT))
        return SQL_NULL_HSTMT;
    return *static_cast<const SQLHSTMT*>(handle.constData());
}

} // namespace

RunningStatement::RunningStatement(Cancellation* cancellation, QSqlQuery& query)
    : cancellation_(cancellation), query_(query) {
    if (!cancellation_)
        return;
    if (sqlite3* db = sqliteHandle(query)) {
        sqlite_ = db;
        // A statement run while another of the same work is open on the connection (reading one query
        // while running the next) keeps the outer guard's handlers.
        if (guardsOnConnection[db]++ == 0) {
            sqliteWait_.cancellation = cancellation_;
            sqliteWait_.timeoutMs = WorkerConnections::busyTimeoutOf(query.driver());
            sqlite3_busy_handler(db, &RunningStatement::sqliteBusy, &sqliteWait_);
            sqlite3_progress_handler(db, kSqliteProgressSteps, &RunningStatement::sqliteProgress,
                                     cancellation_);
            ownsSqliteHandlers_ = true;
        }
        // sqlite3_interrupt may be called from any thread while the connection is open.
        registration_ = cancellation_->add([db] { sqlite3_interrupt(db); });
        registered_ = true;
    } else {
        watchOdbcStatement();
    }
    // Checked after registering: a cancel either finds the statement or is seen here.
    if (cancellation_->isCancelled()) {
        release();
        throw TaskCancelled();
    }
}

// QODBC allocates a new statement handle for every prepare(), so the handle is taken after it.
void RunningStatement::watchOdbcStatement() {
    const SQLHSTMT statement = odbcStatement(query_);
    if (statement == SQL_NULL_HSTMT)
        return;
    // The driver accepts SQLCancel from another thread while the statement executes or fetches; unixODBC
    // passes it through unless the driver's entry asks for lock level 3 ("Threading = 3").
    registration_ = cancellation_->add([statement] { SQLCancel(statement); });
    registered_ = true;
}

void RunningStatement::forgetStatement() {
    if (registered_) {
        cancellation_->remove(registration_);
        registered_ = false;
    }
}

void RunningStatement::prepared() {
    if (!cancellation_)
        return;
    if (!sqlite_) {
        forgetStatement();
        watchOdbcStatement();
    }
    cancellation_->throwIfCancelled();
}

RunningStatement::~RunningStatement() {
    release();
}

void RunningStatement::release() {
    forgetStatement();
    if (sqlite_) {
        if (--guardsOnConnection[sqlite_] == 0)
            guardsOnConnection.erase(sqlite_);
        if (ownsSqliteHandlers_) {
            sqlite3_progress_handler(sqlite_, 0, nullptr, nullptr);
            sqlite3_busy_timeout(sqlite_, sqliteWait_.timeoutMs);
        }
        sqlite_ = nullptr;
    }
}

int RunningStatement::sqliteBusy(void* wait, int attempt) {
    auto* w = static_cast<SqliteWait*>(wait);
    if (attempt == 0)
        w->waited.start();
    if (w->cancellation->isCancelled() || w->waited.elapsed() >= w->timeoutMs)
        return 0;
    QThread::msleep(kSqliteBusySleepMs);
    return 1;
}

int RunningStatement::sqliteProgress(void* cancellation) {
    return static_cast<Cancellation*>(cancellation)->isCancelled() ? 1 : 0;
}
