/*
 * Tests, on real SQLite files in temporary directories, that tasks run by TaskRunner read through
 * per-thread clones of a session's connections and that a cancel stops their statements. SiteFile
 * creates a file with one table, FileOriginals opens the session's original connections on it with
 * an epoch, and WorkerConnections built from those hand the worker its clones. StatementStarts
 * uses a SQLite trace to tell the test thread when a worker statement has begun. Worker and test
 * thread step through each scenario on semaphores, and the runner's workerEnded signals are
 * recorded to check how each generation ended.
 */
#include "core/ThreadHandOver.h"
#include "data/ColumnReader.h"
#include "data/QueryRunner.h"
#include "data/RunningStatement.h"
#include "data/WorkerConnections.h"
#include "work/TaskRunner.h"

#include <memory>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Tells the test thread when a statement on a worker's SQLite connection has begun to run (SQLite calls
// its trace at a statement's first step, before the statement takes its lock on the file). A cancel
// after that reaches a statement that runs or waits, never one still to come, which a pause of the test
// thread cannot promise on a busy machine.
class StatementStarts {
public:
    // On the worker: watch the connection until the returned guard ends. The connection's schema is read
    // first, so that on a locked file the statement waits in its run rather than while it is prepared.
    [[nodiscard]] auto watch(const QSqlDatabase& db) {
        // This runs before the trace is installed, so it never releases a permit itself.
        QSqlQuery(db).exec(QStringLiteral("SELECT 1 FROM Area_A LIMIT 0"));
        const QVariant handle = db.driver()->handle();
        // For the QSQLITE driver, handle() wraps a sqlite3*; the type name check guards the cast,
        // and any other driver yields nullptr and aborts the test.
        sqlite3* connection = qstrcmp(handle.typeName(), "sqlite3*") == 0
                                  ? *static_cast<sqlite3* const*>(handle.constData())
                                  : nullptr;
        if (!connection)
            qFatal("not a SQLite connection");
        // Each statement's start calls traced with this, which releases one permit.
        sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, &StatementStarts::traced, this);
        // Uninstalls the trace when the guard is destroyed, so the caller must keep the guard for
        // as long as statements should be counted.
        return qScopeGuard([connection] { sqlite3_trace_v2(connection, 0, nullptr, nullptr); });
    }
    // On the test thread: true once a watched statement has begun.
    bool begun() { return started_.tryAcquire(1, 20000); }

private:
    static int traced(unsigned, void* self, void*, void*) {
        // Runs on the worker thread; the semaphore carries the signal across to the test thread.
        static_cast<StatementStarts*>(self)->started_.release();
        return 0;
    }
    QSemaphore started_;
};

// A session's three connections, all on one SQLite file, opened on the window thread.
class FileOriginals final : public ConnectionOriginals {
public:
    explicit FileOriginals(const QString& file, const QString& options = QString()) {
        // Connection names are process-wide, so a counter shared by all instances keeps them
        // apart: the first instance registers original-1-0, original-2-1 and so on.
        static int counter = 0;
        for (int i = 0; i < kDbConnectionCount; ++i) {
            names_[i] = QStringLiteral("original-%1-%2").arg(++counter).arg(i);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), names_[i]);
            db.setDatabaseName(file);
            // Options such as the busy timeout must be set before open; the open result is not
            // checked.
            db.setConnectOptions(options);
            db.open();
        }
    }
    ~FileOriginals() override {
        for (const QString& name : names_) {
            // Passing false looks the connection up without reopening it just to close it.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    QSqlDatabase original(DbConnection which) const override {
        // Returns the connection as it stands, so a connection the test closed stays closed.
        return QSqlDatabase::database(names_[static_cast<int>(which)], false);
    }
    quint64 epoch() const override { return epoch_; }

    // Public so a test can bump it to stand for a reconnect of the originals.
    quint64 epoch_ = 1;

private:
    std::array<QString, kDbConnectionCount> names_;
};

// A site file with one table of readings.
class SiteFile {
public:
    SiteFile() {
        // The object's address keeps the name distinct among live SiteFiles.
        const QString name = QStringLiteral("writer-%1").arg(quintptr(this));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path());
            db.open();
            QSqlQuery query(db);
            query.exec(QStringLiteral("CREATE TABLE Area_A (날짜 TEXT, A0511011 REAL)"));
            query.exec(QStringLiteral("INSERT INTO Area_A VALUES ('2026-01-01 00:00:00', 1.5)"));
        }
        QSqlDatabase::removeDatabase(name);
    }
    QString path() const { return dir_.filePath(QStringLiteral("ST_Data.sqlite")); }

private:
    // The file lives in this directory and disappears with the SiteFile.
    QTemporaryDir dir_;
};

struct Ending {
    quint64 generation = 0;
    TaskOutcome outcome = TaskOutcome::Succeeded;
};

// The handler keeps the raw pointer, so the list must outlive every workerEnded the runner emits.
QList<Ending>* recordEndings(TaskRunner& runner, QList<Ending>* endings) {
    QObject::connect(&runner, &TaskRunner::workerEnded, [endings](quint64 generation, TaskOutcome outcome) {
        *endings << Ending{generation, outcome};
    });
    return endings;
}

// Matches generation and outcome together, so endings of other tasks the runner ran do not count.
bool endedAs(const QList<Ending>& endings, quint64 generation, TaskOutcome outcome) {
    return std::any_of(endings.cbegin(), endings.cend(),
                       [&](const Ending& e) { return e.generation == generation && e.outcome == outcome; });
}

double readFirstValue(const WorkerConnections& connections) {
    std::optional<double> first;
    const QString statement = QStringLiteral("SELECT A0511011 FROM Area_A");
    forEachRow(
        connections.connection(DbConnection::Data), statement, {},
        [&first](const QSqlQuery& query) { first = first.value_or(query.value(0).toDouble()); }, statement);
    // An empty result becomes a task failure instead of a default value.
    if (!first)
        throw TaskFailure(QStringLiteral("no row"));
    return *first;
}

// Prepares and runs a statement of the test's own, breakable by the cancel of the task that runs it.
void runGuarded(QSqlQuery& query, RunningStatement& running, const QString& statement) {
    if (!query.prepare(statement))
        throw TaskFailure(query.lastError().text());
    // Reported only after a successful prepare, before the statement runs.
    running.prepared();
    const bool ran = query.exec();
    // Checked before the exec result, so an interrupted statement ends as a cancel, not as an SQL
    // error or a partial result.
    if (const Cancellation* cancellation = Cancellation::current())
        cancellation->throwIfCancelled();
    if (!ran)
        throw TaskFailure(query.lastError().text());
}

// The longest any test waits for a task or thread to end.
constexpr int kEndWaitMs = 20000;

} // namespace

class DatabaseTasksTest : public QObject {
    Q_OBJECT
private slots:
    void taskReadsThroughAConnectionOfItsOwnThread() {
        SiteFile site;
        FileOriginals originals(site.path());
        TaskRunner runner(QStringLiteral("차트 읽기"));
        struct Seen {
            QString name;
            QString againName;
            QString databaseName;
            bool ownedByWorker = false;
            bool offWindowThread = false;
            double value = 0;
        };
        std::optional<Seen> seen;
        QThread* const windowThread = QThread::currentThread();
        runner.run(
            [windowThread, connections = WorkerConnections(originals)](TaskControl&) {
                Seen s;
                QSqlDatabase db = connections.connection(DbConnection::Data);
                s.name = db.connectionName();
                s.databaseName = db.databaseName();
                s.ownedByWorker = db.driver()->thread() == QThread::currentThread();
                s.offWindowThread = QThread::currentThread() != windowThread;
                s.value = readFirstValue(connections);
                // A second request within the same task should return the same clone.
                s.againName = connections.connection(DbConnection::Data).connectionName();
                return s;
            },
            [&](Seen s) { seen = s; });
        QTRY_VERIFY(seen.has_value());
        QVERIFY(seen->offWindowThread);
        QVERIFY(seen->ownedByWorker);
        // The worker must get a clone, not the original itself.
        QVERIFY(seen->name != originals.original(DbConnection::Data).connectionName());
        QCOMPARE(seen->againName, seen->name);
        QCOMPARE(seen->databaseName, site.path());
        QCOMPARE(seen->value, 1.5);
    }

    // Reused on its thread while the originals stay as they were; replaced when they change; gone with the
    // thread.
    void clonesFollowTheOriginalsAndEndWithTheirThread() {
        SiteFile site;
        FileOriginals originals(site.path());
        // firstTask and sameSettings both see epoch 1; afterReconnect sees epoch 2, which counts
        // as changed originals.
        WorkerConnections firstTask(originals);
        WorkerConnections sameSettings(originals);
        originals.epoch_ = 2;
        WorkerConnections afterReconnect(originals);
        QString first, reused, replacement;
        bool firstGone = false;
        // All three requests run on one new thread, so reuse is checked per thread.
        QThread* thread = QThread::create([&] {
            first = firstTask.connection(DbConnection::Data).connectionName();
            reused = sameSettings.connection(DbConnection::Data).connectionName();
            replacement = afterReconnect.connection(DbConnection::Data).connectionName();
            // After the replacement the first clone must no longer be registered.
            firstGone = !QSqlDatabase::contains(first);
            announceHandOver(&firstGone);
        });
        thread->start();
        QVERIFY(thread->wait(kEndWaitMs));
        receiveHandOver(&firstGone); // QThread::wait is invisible to ThreadSanitizer
        delete thread;
        QCOMPARE(reused, first);
        QVERIFY(replacement != first);
        QVERIFY(firstGone);
        // Once the thread has ended, its replacement clone is gone as well.
        QVERIFY(!QSqlDatabase::contains(replacement));
    }

    void closedOriginalFailsTheTaskWithoutOpeningAnything() {
        SiteFile site;
        FileOriginals originals(site.path());
        // With the original closed, the task is expected to fail with the runner's fixed message,
        // and an unchanged list of connection names shows that no clone was opened.
        originals.original(DbConnection::Data).close();
        const QStringList before = QSqlDatabase::connectionNames();
        TaskRunner runner(QStringLiteral("자료 검색"));
        QList<TaskError> errors;
        connect(&runner, &TaskRunner::failed, [&](const TaskError& e) { errors << e; });
        runner.run([connections =
                        WorkerConnections(originals)](TaskControl&) { return readFirstValue(connections); },
                   [](double) {});
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors[0].text, QStringLiteral("시스템 데이터 베이스에 연결 되어 있지 않습니다."));
        QCOMPARE(QSqlDatabase::connectionNames(), before);
    }

    // Counting to 10^12 never ends by itself; only the cancel can stop it, whether it comes while the
    // statement runs or just before it starts.
    void cancelStopsALongSqliteStatement_data() {
        QTest::addColumn<bool>("whileRunning");
        QTest::newRow("while it runs") << true;
        QTest::newRow("before it starts") << false;
    }
    void cancelStopsALongSqliteStatement() {
        QFETCH(bool, whileRunning);
        SiteFile site;
        FileOriginals originals(site.path());
        TaskRunner runner(QStringLiteral("자료 검색"));
        QList<Ending> endings;
        recordEndings(runner, &endings);
        auto prepared = std::make_shared<QSemaphore>();
        auto mayStart = std::make_shared<QSemaphore>();
        auto starts = std::make_shared<StatementStarts>();
        const quint64 generation = runner.run(
            [=, connections = WorkerConnections(originals)](TaskControl&) {
                const QSqlDatabase db = connections.connection(DbConnection::Data);
                // The trace goes in before the statement exists, so its first step is caught.
                const auto watching = starts->watch(db);
                QSqlQuery query(db);
                prepared->release();
                // The statement is held back until the test has chosen the order of start and
                // cancel.
                mayStart->acquire();
                RunningStatement running(query);
                runGuarded(query, running,
                           QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                          "WHERE x < 1000000000000) SELECT count(*) FROM c"));
                // Not reached when cancelled, because runGuarded throws first.
                return query.next() ? query.value(0).toLongLong() : -1;
            },
            [](qint64) {});
        prepared->acquire();
        if (whileRunning) {
            mayStart->release();
            // The cancel waits until SQLite reports the statement stepping, so it truly lands
            // mid-run.
            QVERIFY(starts->begun());
            runner.cancel();
        } else {
            // Cancelling before the release means the statement starts with the cancel already
            // requested.
            runner.cancel();
            mayStart->release();
        }
        QTRY_VERIFY_WITH_TIMEOUT(endedAs(endings, generation, TaskOutcome::Cancelled), kEndWaitMs);

        // The connection stays fit for the next request.
        std::optional<double> value;
        // A fresh task on the same originals must still read the stored 1.5 after the cancel.
        runner.run([connections =
                        WorkerConnections(originals)](TaskControl&) { return readFirstValue(connections); },
                   [&](double v) { value = v; });
        QTRY_VERIFY(value.has_value());
        QCOMPARE(*value, 1.5);
    }

    // Another connection holds the file exclusively. The read waits as long as the busy timeout says and
    // then fails; a cancel ends the wait at once even with a timeout far beyond the test's patience, also
    // when a statement nested in the read's guard has come and gone before.
    void waitOnALockedDatabase_data() {
        QTest::addColumn<int>("busyTimeoutMs");
        QTest::addColumn<bool>("nestedStatement");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<TaskOutcome>("outcome");
        // A timeout of 3600000 ms (one hour) means only the cancel can end the wait, while 100 ms
        // lets the timeout end it as a failure.
        QTest::newRow("cancelled while waiting") << 3600000 << false << true << TaskOutcome::Cancelled;
        QTest::newRow("cancelled after a nested statement")
            << 3600000 << true << true << TaskOutcome::Cancelled;
        QTest::newRow("busy timeout runs out") << 100 << false << false << TaskOutcome::Failed;
    }
    void waitOnALockedDatabase() {
        QFETCH(int, busyTimeoutMs);
        QFETCH(bool, nestedStatement);
        QFETCH(bool, cancel);
        QFETCH(TaskOutcome, outcome);
        SiteFile site;
        FileOriginals originals(site.path(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        TaskRunner runner(QStringLiteral("상태판"));
        QList<Ending> endings;
        recordEndings(runner, &endings);
        QList<TaskError> errors;
        connect(&runner, &TaskRunner::failed, [&](const TaskError& e) { errors << e; });
        auto ready = std::make_shared<QSemaphore>();
        auto locked = std::make_shared<QSemaphore>();
        auto starts = std::make_shared<StatementStarts>();
        const quint64 generation = runner.run(
            [=, connections = WorkerConnections(originals)](TaskControl&) {
                QSqlDatabase db = connections.connection(DbConnection::Data);
                QSqlQuery query(db);
                // The outer guard exists before the nested one, so the nested guard comes and goes
                // within its lifetime.
                RunningStatement running(query);
                if (nestedStatement) {
                    QSqlQuery count(db);
                    RunningStatement counting(count);
                    runGuarded(count, counting, QStringLiteral("SELECT count(*) FROM Area_A"));
                }
                // Watching starts after the nested count, so begun() reports only the guarded
                // read.
                const auto watching = starts->watch(db);
                ready->release();
                // The read waits until the test thread holds the exclusive lock.
                locked->acquire();
                runGuarded(query, running, QStringLiteral("SELECT A0511011 FROM Area_A"));
                return query.next();
            },
            [](bool) {});
        ready->acquire();
        const QString lockName = QStringLiteral("lock-holder");
        // The named connection keeps the exclusive transaction open after the inner scope drops
        // its handles; this guard ends it, even when a QVERIFY returns early.
        const auto dropLock = qScopeGuard([&] {
            QSqlDatabase::database(lockName, false).close();
            QSqlDatabase::removeDatabase(lockName);
        });
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
            holder.setDatabaseName(site.path());
            QVERIFY(holder.open());
            QSqlQuery lock(holder);
            // BEGIN EXCLUSIVE takes the file lock at once, so the worker's read must wait on it.
            QVERIFY2(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(lock.lastError().text()));
        }
        locked->release();
        if (cancel) {
            // The read has begun, so the cancel lands while it waits on the lock.
            QVERIFY(starts->begun());
            runner.cancel();
        }
        QTRY_VERIFY_WITH_TIMEOUT(endedAs(endings, generation, outcome), kEndWaitMs);
        // Only the busy-timeout row fails; its error must name the lock.
        if (outcome == TaskOutcome::Failed) {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].text.contains(QStringLiteral("locked")), qPrintable(errors[0].text));
        }
    }

    // The reads of the data layer make their own queries, and a cancel still reaches them: the wait on a
    // file another connection holds (with a busy timeout far beyond the test's patience) ends, and so does
    // a statement that would run for ever, whether its rows come through Qt or straight from SQLite.
    void cancelReachesTheDataLayersReads_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("columnReader");
        QTest::addColumn<QString>("statement");
        const QString plain = QStringLiteral("SELECT 날짜, A0511011 FROM Area_A");
        // The recursive count to 10^12 never finishes within the test, so only the cancel ends it.
        const QString endless =
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                           "WHERE x < 1000000000000) SELECT '2026-01-01', count(*) FROM c");
        QTest::newRow("rows, locked file") << true << false << plain;
        QTest::newRow("column reader, locked file") << true << true << plain;
        QTest::newRow("rows, endless statement") << false << false << endless;
        QTest::newRow("column reader, endless statement") << false << true << endless;
    }
    void cancelReachesTheDataLayersReads() {
        QFETCH(bool, locked);
        QFETCH(bool, columnReader);
        QFETCH(QString, statement);
        SiteFile site;
        FileOriginals originals(site.path(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=3600000"));
        TaskRunner runner(QStringLiteral("상태판"));
        QList<Ending> endings;
        recordEndings(runner, &endings);
        QList<TaskError> errors;
        connect(&runner, &TaskRunner::failed, [&](const TaskError& e) { errors << e; });
        auto connected = std::make_shared<QSemaphore>();
        auto mayRead = std::make_shared<QSemaphore>();
        auto starts = std::make_shared<StatementStarts>();
        const quint64 generation = runner.run(
            [=, connections = WorkerConnections(originals)](TaskControl&) {
                const QSqlDatabase db = connections.connection(DbConnection::Data);
                const auto watching = starts->watch(db);
                connected->release();
                mayRead->acquire();
                if (columnReader)
                    return readReadingColumns(db, statement).rowCount();
                std::size_t rows = 0;
                forEachRow(
                    db, statement, {}, [&rows](const QSqlQuery&) { ++rows; }, statement);
                return rows;
            },
            [](std::size_t) {});
        connected->acquire();
        const QString lockName = QStringLiteral("lock-holder");
        const auto dropLock = qScopeGuard([&] {
            QSqlDatabase::database(lockName, false).close();
            QSqlDatabase::removeDatabase(lockName);
        });
        // Rows without the lock leave the file free, so the endless statement actually runs.
        if (locked) {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
            holder.setDatabaseName(site.path());
            QVERIFY(holder.open());
            QSqlQuery lock(holder);
            QVERIFY2(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(lock.lastError().text()));
        }
        mayRead->release();
        // Data-layer reads make their own queries, so the trace is the only sign that one has
        // begun.
        QVERIFY(starts->begun());
        runner.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(endedAs(endings, generation, TaskOutcome::Cancelled), kEndWaitMs);
        // A cancel must not also be reported as a failure.
        QVERIFY(errors.isEmpty());
    }
};

// No widgets are needed here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(DatabaseTasksTest)
#include "test_database_tasks.moc"
