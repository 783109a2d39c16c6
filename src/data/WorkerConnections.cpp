/*
 * Gives each worker thread its own open copies of the session's connections, built from settings
 * copied on the window thread. The constructor snapshots one ConnectionTemplate per DbConnection;
 * connection() then checks cancellation and availability and asks the calling thread's
 * ThreadClones to open or reuse a clone. A clone is reused while its stored template still
 * compares equal, epoch included; otherwise it is dropped and a freshly named one takes its place.
 * Each new clone gets the session's query timeout and has statement keeping switched on, and every
 * clone of a thread is dropped when QThreadStorage deletes that thread's ThreadClones.
 */
#include "data/WorkerConnections.h"

#include "core/Cancellation.h"
#include "data/DatabaseError.h"
#include "data/StatementPreparation.h"
#include "data/WatchedQuery.h"

#include <map>
#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>
#include <QThreadStorage>

namespace {

// Thrown when the template is unavailable, and when opening fails without any driver error text.
const QString kNotConnectedText = QStringLiteral("시스템 데이터 베이스에 연결 되어 있지 않습니다.");
// What QSQLITE waits on a locked database unless the connect options say otherwise.
constexpr int kSqliteDefaultBusyTimeoutMs = 5000;

// Shared by all threads; the ever-growing suffix keeps every clone name distinct in Qt's
// process-wide connection list, even right after an older clone of the same original was removed.
QAtomicInteger<quint64> cloneCounter;

// The first QSQLITE_BUSY_TIMEOUT entry with an integer value wins; for example
// "QSQLITE_BUSY_TIMEOUT = 2000;QSQLITE_OPEN_READONLY" gives 2000, while a non-integer value is
// skipped and a missing key gives 5000.
int busyTimeoutFromOptions(const QString& options) {
    const QString key = QStringLiteral("QSQLITE_BUSY_TIMEOUT");
    for (const QString& option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = option.indexOf(QLatin1Char('='));
        if (eq < 0 || option.left(eq).trimmed() != key)
            continue;
        bool ok = false;
        const int ms = option.mid(eq + 1).trimmed().toInt(&ok);
        if (ok)
            return ms;
    }
    return kSqliteDefaultBusyTimeoutMs;
}

// Kept statements go first because they hold queries on this connection; the local handle ends in
// its own scope so that no QSqlDatabase copy still refers to the connection when removeDatabase
// runs.
void dropConnection(const QString& name) {
    releaseKeptStatements(name);
    {
        // Passing false looks the connection up without reopening it just to close it.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The clones one thread has opened, by the name of their original.
class ThreadClones {
public:
    struct Clone {
        ConnectionTemplate from;
        QString name;
        const QSqlDriver* driver = nullptr;
        int busyTimeoutMs = kSqliteDefaultBusyTimeoutMs;
    };

    ~ThreadClones() {
        for (const auto& [original, clone] : clones_)
            dropConnection(clone.name);
    }

    QSqlDatabase open(const ConnectionTemplate& from) {
        auto found = clones_.find(from.originalName);
        // The comparison includes the epoch, so any reconfiguration of the session replaces the
        // clone even when the copied settings look identical.
        if (found != clones_.end() && found->second.from == from) {
            QSqlDatabase db = QSqlDatabase::database(found->second.name, false);
            // A clone that has closed since its last use is reopened under the same name.
            if (!db.isOpen() && !db.open())
                throw DatabaseError::connectFailed(db.lastError().text().trimmed());
            return db;
        }
        if (found != clones_.end()) {
            dropConnection(found->second.name);
            clones_.erase(found);
        }
        const QString name =
            QStringLiteral("%1@worker#%2").arg(from.originalName).arg(cloneCounter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(from.driverName, name);
        db.setDatabaseName(from.databaseName);
        db.setUserName(from.userName);
        db.setPassword(from.password);
        db.setHostName(from.hostName);
        db.setPort(from.port);
        db.setConnectOptions(from.connectOptions);
        db.setNumericalPrecisionPolicy(from.precisionPolicy);
        if (!db.open()) {
            const QString error = db.lastError().text().trimmed();
            // The handle is cleared first so that removeDatabase finds no copy still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw error.isEmpty() ? DatabaseError(kNotConnectedText) : DatabaseError::connectFailed(error);
        }
        // Rides on the clone's driver, so every statement prepared on the clone gets it.
        setQueryTimeout(db, from.queryTimeoutSeconds);
        // Paired with releaseKeptStatements in dropConnection, which also runs on this thread.
        keepStatementsOn(name);
        clones_[from.originalName] =
            Clone{from, name, db.driver(), busyTimeoutFromOptions(from.connectOptions)};
        return db;
    }

    // Clones are looked up by their driver pointer, which is stored when each clone opens; there
    // is at most one clone per original name.
    int busyTimeoutOf(const QSqlDriver* driver) const {
        for (const auto& [original, clone] : clones_) {
            if (clone.driver == driver)
                return clone.busyTimeoutMs;
        }
        return kSqliteDefaultBusyTimeoutMs;
    }

private:
    std::map<QString, Clone> clones_;
};

// QThreadStorage deletes a thread's clones while the thread is still a Qt thread, as it finishes. Qt's
// connection list is created first so that it outlives this storage at exit.
QThreadStorage<ThreadClones*>& threadClones() {
    // The comma expression touches Qt's connection list before the static storage below is built,
    // so statics are destroyed in reverse order and the list outlives the storage.
    static const bool connectionListFirst = (QSqlDatabase::contains(QString()), true);
    Q_UNUSED(connectionListFirst);
    static QThreadStorage<ThreadClones*> storage;
    return storage;
}

ThreadClones& clonesOfThisThread() {
    QThreadStorage<ThreadClones*>& storage = threadClones();
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadClones);
    return *storage.localData();
}

} // namespace

// An invalid original leaves every setting empty, but available is false, so connection() throws
// before any of them are read.
ConnectionTemplate ConnectionTemplate::of(const QSqlDatabase& original, quint64 epoch) {
    ConnectionTemplate t;
    t.epoch = epoch;
    t.available = original.isValid() && original.isOpen();
    if (!original.isValid())
        return t;
    t.originalName = original.connectionName();
    t.driverName = original.driverName();
    t.databaseName = original.databaseName();
    t.userName = original.userName();
    t.password = original.password();
    t.hostName = original.hostName();
    t.connectOptions = original.connectOptions();
    t.port = original.port();
    t.precisionPolicy = original.numericalPrecisionPolicy();
    t.queryTimeoutSeconds = queryTimeout(original);
    return t;
}

WorkerConnections::WorkerConnections(const ConnectionOriginals& originals) {
    // The per-thread storage is made here, on the window thread, before any worker thread uses it: so it
    // outlives the workers at exit.
    threadClones();
    const quint64 epoch = originals.epoch();
    for (int i = 0; i < kDbConnectionCount; ++i)
        templates_[i] = ConnectionTemplate::of(originals.original(static_cast<DbConnection>(i)), epoch);
}

QSqlDatabase WorkerConnections::connection(DbConnection which) const {
    // Checked before any connection is opened, so cancelled work never starts a connect.
    if (const Cancellation* cancellation = Cancellation::current())
        cancellation->throwIfCancelled();
    const ConnectionTemplate& from = templates_[static_cast<int>(which)];
    if (!from.available)
        throw DatabaseError(kNotConnectedText);
    return clonesOfThisThread().open(from);
}

// A thread without clones gets the default without creating its storage.
int WorkerConnections::busyTimeoutOf(const QSqlDriver* driver) {
    QThreadStorage<ThreadClones*>& storage = threadClones();
    if (!storage.hasLocalData())
        return kSqliteDefaultBusyTimeoutMs;
    return storage.localData()->busyTimeoutOf(driver);
}
