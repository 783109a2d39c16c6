#include "client/ServerSession.h"
#include "core/DateTimeText.h"
#include "data/ColumnReader.h"
#include "data/DatabaseError.h"
#include "data/QueryRunner.h"
#include "data/ReadingQueries.h"
#include "data/RunningStatement.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "demo/DemoSite.h"
#include "search/DataSearch.h"
#include "support/TdsTestServer.h"
#include "support/WindowStallMeter.h"
#include "work/TaskRunner.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The ways a task reads from the server: a statement of its own, or the data layer's reads, which make
// their own queries.
enum class TaskRead { OwnStatement, RowsWithValues, RowsWithoutValues, LatestRowsBatch };

const QString kStatementWithValues = QStringLiteral("SELECT 날짜 FROM Area_C WHERE 날짜 >= :since");
const QString kStatementWithoutValues = QStringLiteral("SELECT 날짜 FROM Area_C");

void readInTask(TaskRead read, TaskControl& task, const WorkerConnections& connections,
                const SqlDialect& dialect) {
    const QSqlDatabase db = connections.connection(DbConnection::Data);
    const QDateTime since(QDate(2026, 3, 1), QTime(0, 0));
    const auto ignoreRow = [](const QSqlQuery&) {};
    switch (read) {
    case TaskRead::OwnStatement: {
        QSqlQuery query(db);
        RunningStatement running(query);
        prepareStatement(query, db, kStatementWithValues);
        running.prepared();
        query.bindValue(QStringLiteral(":since"), since);
        const bool ran = query.exec();
        task.throwIfCancelled();
        if (!ran)
            throw DatabaseError(kStatementWithValues, query.lastError());
        while (query.next()) {
        }
        return;
    }
    case TaskRead::RowsWithValues:
        forEachRow(db, kStatementWithValues, {{QStringLiteral("since"), since}}, ignoreRow,
                   kStatementWithValues);
        return;
    case TaskRead::RowsWithoutValues:
        forEachRow(db, kStatementWithoutValues, {}, ignoreRow, kStatementWithoutValues);
        return;
    case TaskRead::LatestRowsBatch:
        ReadingQueries::latestRows(db, dialect, {QStringLiteral("Area_B"), QStringLiteral("Area_C")},
                                   [](int, const ReadingColumns&) {});
        return;
    }
}

void addTaskReadRows() {
    QTest::addColumn<TaskRead>("read");
    QTest::newRow("own statement") << TaskRead::OwnStatement;
    QTest::newRow("rows with values") << TaskRead::RowsWithValues;
    QTest::newRow("rows without values") << TaskRead::RowsWithoutValues;
    QTest::newRow("latest rows in one batch") << TaskRead::LatestRowsBatch;
}

constexpr int kTaskEndWaitMs = 20000;

} // namespace

// The session and the data layer through QODBC and FreeTDS against our TDS test server, which behaves as
// SQL Server documents where it matters.
class SqlServerSessionTest : public QObject {
    Q_OBJECT
    QTemporaryDir site_;
    std::unique_ptr<TdsTestServer> server_;

    LoginSettings login(int timeoutSeconds = 30) const {
        LoginSettings settings = server_->login();
        settings.queryTimeoutSeconds = timeoutSeconds;
        return settings;
    }

    static QStringList connect(ServerSession& session, const LoginSettings& login) {
        QStringList messages;
        session.connectServer(login, [&](const QString& text) { messages << text; });
        // The catalogue comes in on a task of its own after the login.
        if (!QTest::qWaitFor([&] { return !session.catalogueReading(); }, 30000))
            messages << QStringLiteral("the catalogue read did not end");
        return messages;
    }

private slots:
    void initTestCase() {
        if (TdsTestServer::python().isEmpty())
            QSKIP("python3 is not installed: the TDS test server cannot run");
        DemoSiteOptions options;
        options.folder = site_.path();
        options.days = 1;
        options.end = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
        QString error;
        QVERIFY2(writeDemoSite(options, &error), qPrintable(error));
        server_ = std::make_unique<TdsTestServer>(site_.path());
        QVERIFY2(server_->isRunning(), qPrintable(server_->error()));
    }
    void init() { server_->reset(); }

    // Each connection works on its own database for good: the catalogue and the readings are found.
    void eachConnectionLandsOnItsDatabase() {
        ServerSession session;
        const QStringList messages = connect(session, login());
        QVERIFY2(session.loggedIn(), qPrintable(messages.join('\n')));
        QCOMPARE(session.catalogue().areas().size(), 7);
        QVERIFY(readReadingColumns(session.dbConnection(), Statements::inclinometerDates("A")).rowCount() >
                100);
        QVERIFY(readReadingColumns(session.rawDbConnection(), Statements::inclinometerDates("B")).rowCount() >
                100);
    }

    // Connecting logs on once to list the databases and once per connection, to its own database; the
    // catalogue is read off the window thread, on a worker's connection of its own.
    void connectingLogsOnOncePerConnection() {
        ServerSession session;
        const QStringList messages = connect(session, login());
        QVERIFY2(session.loggedIn(), qPrintable(messages.join('\n')));
        QCOMPARE(server_->loginCount(), 5);
    }

    // What FreeTDS can carry reaches the server unchanged; what it cannot is refused before any traffic.
    void passwordsReachTheServerAsTyped_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("carried");
        QTest::newRow("braces, semicolon, equals") << "p;x}y{z=" << true;
        QTest::newRow("looks like a file DSN") << "my.DSN;x" << true;
        QTest::newRow("Korean and blanks") << "비밀 번호" << true;
        QTest::newRow("ends in a brace") << "abc}" << true;
        QTest::newRow("would add an attribute") << "x};Database={ST_Data" << false;
    }
    void passwordsReachTheServerAsTyped() {
        QFETCH(QString, password);
        QFETCH(bool, carried);
        server_->setPassword(password);
        LoginSettings settings = login();
        settings.password = password;
        ServerSession session;
        const QStringList messages = connect(session, settings);
        QCOMPARE(session.loggedIn(), carried);
        if (!carried) {
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.front().contains(QStringLiteral("비밀번호")), qPrintable(messages.front()));
            QCOMPARE(server_->requestCount(), 0);
        }
        server_->setPassword(server_->login().password);
    }

    // A stalled statement is abandoned after the query timeout with a Korean message, and the connection
    // works again afterwards.
    void aStalledStatementTimesOut() {
        ServerSession session;
        connect(session, login(1));
        QVERIFY(session.loggedIn());
        server_->stallMatching(QStringLiteral("Area_C"), -1);
        QElapsedTimer timer;
        timer.start();
        try {
            readReadingColumns(session.dbConnection(), Statements::wholeAreaInTimeOrder("C"));
            QFAIL("no timeout");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.cause, DatabaseError::Cause::Timeout);
            QVERIFY2(error.text.startsWith(QStringLiteral("서버가 제한 시간 안에 응답하지 않아")),
                     qPrintable(error.text));
        }
        QVERIFY(timer.elapsed() < 20000);
        server_->stallMatching(QStringLiteral("Area_C"), 0);
        QVERIFY(readReadingColumns(session.dbConnection(), Statements::inclinometerDates("A")).rowCount() >
                0);
    }

    // A server that takes the login and then does not answer the listing of its databases holds the
    // login no longer than the login's own timeout, and the user is told that the server did not answer.
    void aServerSilentAtLoginIsGivenUpInTime() {
        server_->stallMatching(QStringLiteral("sp_helpdb"), -1);
        LoginSettings settings = login();
        settings.loginTimeoutSeconds = 1;
        ServerSession session;
        QElapsedTimer timer;
        timer.start();
        const QStringList messages = connect(session, settings);
        QVERIFY(!session.loggedIn());
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(messages, QStringList{loginTimeoutMessage(1)});
    }

    // A server that takes the connection and never answers the login ends the login within its timeout,
    // with the message that names it, and the window thread turns its events all the while.
    void aServerThatNeverAnswersTheLoginLeavesTheWindowFree() {
        // The server takes the connection and never answers it.
        server_->muteLogins(true);
        auto unmute = qScopeGuard([this] { server_->muteLogins(false); });
        LoginSettings settings = login();
        settings.loginTimeoutSeconds = 1;
        ServerSession session;
        WindowStallMeter meter;
        meter.start();
        QStringList messages;
        session.connectServer(settings, [&](const QString& text) { messages << text; });
        const qint64 turnsDuringLogin = meter.ticks();
        meter.stop();
        QCOMPARE(messages, QStringList{loginTimeoutMessage(1)});
        QVERIFY(!session.connected());
        QVERIFY2(turnsDuringLogin > 1, "the window thread waited in the login");
        qInfo("window thread's longest stall during the login: %.1f ms", meter.longestStallMs());
    }

    // A link that drops mid-result is made again once and the read repeated whole; when it keeps
    // dropping, the user is told in Korean and no partial result is ever returned.
    void aDroppedLinkIsRecoveredOnce() {
        server_->dropAfterRows(QStringLiteral("Sensor_Info"), 10, true);
        ServerSession session;
        connect(session, login());
        QVERIFY(session.loggedIn());
        try {
            QCOMPARE(session.catalogue().channelsWithPrefix(QStringLiteral("A2011")).size(), 70);
        } catch (const DatabaseError& error) {
            QFAIL(qPrintable(error.text + QString::number(int(error.cause))));
        }

        server_->dropAfterRows(QStringLiteral("Sensor_Info"), 10);
        ServerSession again;
        connect(again, login());
        try {
            again.catalogue().channels();
            QFAIL("a partial catalogue was taken for a whole one");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.cause, DatabaseError::Cause::LostLink);
            QVERIFY2(error.text.startsWith(QStringLiteral("서버와의 연결이 끊어져")), qPrintable(error.text));
        }
        // The tables that came in whole still answer.
        QCOMPARE(again.catalogue().areas().size(), 7);
        server_->reset();
        connect(again, login());
        QCOMPARE(again.catalogue().channels().size() > 70, true);
    }

    // A cancel reaches the statement on the server however the task reads: the server holds it until the
    // client cancels and the session has no query timeout, so only the cancel can end the task. The
    // cancelled task reports nothing, and the worker's connection serves the next task.
    void cancelReachesTheServersStatement_data() { addTaskReadRows(); }
    void cancelReachesTheServersStatement() {
        QFETCH(TaskRead, read);
        ServerSession session;
        connect(session, login(0));
        QVERIFY(session.loggedIn());
        TaskRunner runner(QStringLiteral("데이터 수집 상황"));
        std::optional<TaskOutcome> outcome;
        QObject::connect(&runner, &TaskRunner::workerEnded,
                         [&](quint64, TaskOutcome ending) { outcome = ending; });
        QStringList errors;
        QObject::connect(&runner, &TaskRunner::failed, [&](const TaskError& e) { errors << e.text; });
        server_->stallMatching(QStringLiteral("Area_C"), -1);
        auto connected = std::make_shared<QSemaphore>();
        auto mayRead = std::make_shared<QSemaphore>();
        const std::shared_ptr<const SqlDialect> dialect = session.dialect().copy();
        runner.run(
            [=, connections = WorkerConnections(session)](TaskControl& task) {
                forEachRow(
                    connections.connection(DbConnection::Data), QStringLiteral("SELECT 1"), {},
                    [](const QSqlQuery&) {}, QString());
                connected->release();
                mayRead->acquire();
                readInTask(read, task, connections, *dialect);
            },
            [] {});
        connected->acquire();
        const int before = server_->requestCount();
        mayRead->release();
        QTRY_VERIFY(server_->requestCount() > before); // the statement waits at the server
        runner.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), kTaskEndWaitMs);
        QCOMPARE(*outcome, TaskOutcome::Cancelled);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));

        server_->reset();
        std::optional<int> rows;
        runner.run(
            [connections = WorkerConnections(session)](TaskControl&) {
                int count = 0;
                forEachRow(
                    connections.connection(DbConnection::Data), kStatementWithoutValues, {},
                    [&count](const QSqlQuery&) { ++count; }, kStatementWithoutValues);
                return count;
            },
            [&](int count) { rows = count; });
        QTRY_VERIFY_WITH_TIMEOUT(rows.has_value(), kTaskEndWaitMs);
        QVERIFY(*rows > 0);
    }

    // A task's read without values keeps its prepared statement on the worker's connection: each run is one
    // request (prepared and run at once, or run again), never a second one to unprepare it, and a cancel
    // still reaches a kept statement while it stalls.
    void repeatedReadsKeepTheirStatement_data() {
        QTest::addColumn<TaskRead>("read");
        QTest::newRow("rows without values") << TaskRead::RowsWithoutValues;
        QTest::newRow("latest rows in one batch") << TaskRead::LatestRowsBatch;
    }
    void repeatedReadsKeepTheirStatement() {
        QFETCH(TaskRead, read);
        ServerSession session;
        connect(session, login(0));
        QVERIFY(session.loggedIn());
        TaskRunner runner(QStringLiteral("데이터 수집 상황"));
        std::optional<TaskOutcome> outcome;
        QObject::connect(&runner, &TaskRunner::workerEnded,
                         [&](quint64, TaskOutcome ending) { outcome = ending; });
        const std::shared_ptr<const SqlDialect> dialect = session.dialect().copy();
        const auto runOnce = [&] {
            outcome.reset();
            runner.run([=, connections = WorkerConnections(session)](
                           TaskControl& task) { readInTask(read, task, connections, *dialect); },
                       [] {});
        };
        runOnce();
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), kTaskEndWaitMs);
        QCOMPARE(*outcome, TaskOutcome::Succeeded);
        for (int run = 0; run < 3; ++run) {
            const int before = server_->requestCount();
            runOnce();
            QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), kTaskEndWaitMs);
            QCOMPARE(*outcome, TaskOutcome::Succeeded);
            QCOMPARE(server_->requestCount() - before, 1);
        }

        server_->stallMatching(QStringLiteral("Area_C"), -1);
        const int before = server_->requestCount();
        runOnce();
        QTRY_VERIFY(server_->requestCount() > before);
        runner.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), kTaskEndWaitMs);
        QCOMPARE(*outcome, TaskOutcome::Cancelled);
        server_->reset();
        runOnce();
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), kTaskEndWaitMs);
        QCOMPARE(*outcome, TaskOutcome::Succeeded);
    }

    // Every statement a task runs has the session's query timeout, whatever the driver takes from its
    // connection string: here the string carries none, only the connection's own setting.
    void statementsOfATaskHaveTheQueryTimeout_data() { addTaskReadRows(); }
    void statementsOfATaskHaveTheQueryTimeout() {
        QFETCH(TaskRead, read);
        ServerSession session;
        connect(session, login(0));
        QVERIFY(session.loggedIn());
        setQueryTimeout(session.dbConnection(), 1);
        TaskRunner runner(QStringLiteral("데이터 수집 상황"));
        QStringList errors;
        QObject::connect(&runner, &TaskRunner::failed, [&](const TaskError& e) { errors << e.text; });
        server_->stallMatching(QStringLiteral("Area_C"), -1);
        const std::shared_ptr<const SqlDialect> dialect = session.dialect().copy();
        runner.run([=, connections = WorkerConnections(session)](
                       TaskControl& task) { readInTask(read, task, connections, *dialect); },
                   [] {});
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), kTaskEndWaitMs);
        QVERIFY2(errors.front().contains(QStringLiteral("timeout"), Qt::CaseInsensitive),
                 qPrintable(errors.front()));
    }

    // The board's seven latest rows and the chart's seven field lists each cost one request, and give what
    // the tables read one by one give; a missing table still lets the tables before it through.
    void readsOfAllAreasGoAsOneBatch() {
        ServerSession session;
        connect(session, login());
        QStringList tables;
        for (const char* letter : {"A", "B", "C", "D", "E", "F", "G"})
            tables << QStringLiteral("Area_%1").arg(QLatin1String(letter));
        const QSqlDatabase db = session.dbConnection();
        int before = server_->requestCount();
        QList<ReadingColumns> rows;
        ReadingQueries::latestRows(db, session.dialect(), tables,
                                   [&](int, const ReadingColumns& row) { rows << row; });
        QCOMPARE(server_->requestCount() - before, 1);
        QCOMPARE(rows.size(), 7);
        for (int i = 0; i < 7; ++i) {
            const ReadingColumns alone = ReadingQueries::latestRow(db, session.dialect(), tables[i]);
            QCOMPARE(rows[i].names, alone.names);
            QCOMPARE(rows[i].times, alone.times);
        }
        before = server_->requestCount();
        const QList<QStringList> fields = ReadingQueries::tableFieldsOfAll(db, session.dialect(), tables);
        QCOMPARE(server_->requestCount() - before, 1);
        QCOMPARE(fields.at(2), ReadingQueries::tableFields(db, session.dialect(), tables[2]));

        tables[3] = QStringLiteral("Area_Q");
        int reached = 0;
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 ReadingQueries::latestRows(db, session.dialect(), tables,
                                                            [&](int, const ReadingColumns&) { ++reached; }));
        QCOMPARE(reached, 3);
    }

    // Statements with values go as one batch as well, each with its own values under the same names, and
    // give what each gives alone; where one fails, the ones before it still come back.
    void readsWithValuesGoAsOneBatch() {
        ServerSession session;
        connect(session, login());
        const QSqlDatabase db = session.dbConnection();
        const SqlDialect& dialect = session.dialect();
        const QStringList codesA =
            ReadingQueries::tableFields(db, dialect, QStringLiteral("Area_A")).mid(1, 3);
        const QStringList codesB =
            ReadingQueries::tableFields(db, dialect, QStringLiteral("Area_B")).mid(1, 2);
        const auto at = [&](int day, int hour, int minute) {
            return dialect.dateTimeParameter(QDateTime(QDate(2026, 3, day), QTime(hour, minute)));
        };
        const QString period = Statements::channelPeriod(dialect, QStringLiteral("Area_A"), codesA);
        QList<BoundStatement> statements{
            {period, {{QStringLiteral(":STDate"), at(1, 18, 0)}, {QStringLiteral(":EDDate"), at(1, 20, 0)}}},
            {period, {{QStringLiteral(":STDate"), at(2, 0, 0)}, {QStringLiteral(":EDDate"), at(2, 1, 0)}}},
            {dialect.firstRowFromStatement(QStringLiteral("Area_B"), codesB),
             {{QStringLiteral(":BaseDate"), at(2, 6, 5)}}}};
        const int before = server_->requestCount();
        QList<ReadingColumns> results;
        QVERIFY(ReadingQueries::readingColumnsOfAll(
            db, statements, [&](int, ReadingColumns&& result) { results << std::move(result); }));
        // One request prepares and runs the batch, one more lets go of it.
        QCOMPARE(server_->requestCount() - before, 2);
        QCOMPARE(results.size(), 3);
        const QList<int> rows{13, 7, 1};
        for (int i = 0; i < 3; ++i) {
            const ReadingColumns alone = readReadingColumns(db, statements[i].text, statements[i].values);
            QCOMPARE(results[i].rowCount(), std::size_t(rows[i]));
            QCOMPARE(results[i].names, alone.names);
            QCOMPARE(results[i].times, alone.times);
            QCOMPARE(results[i].values, alone.values);
        }
        QCOMPARE(wallClockText(results[2].times.front()), QStringLiteral("2026-03-02 06:10:00"));

        statements[1].text.replace(QStringLiteral("Area_A"), QStringLiteral("Area_Q"));
        int reached = 0;
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError,
            ReadingQueries::readingColumnsOfAll(db, statements, [&](int, ReadingColumns&&) { ++reached; }));
        QCOMPARE(reached, 1);
    }

    // The catalogue is read on a task of its own: a catalogue table the server never gives holds up no
    // window; the read is abandoned when the user disconnects, and the session answers that it is not
    // connected.
    void aStalledCatalogueHoldsNothingUp() {
        server_->stallMatching(QStringLiteral("Sensor_Info"), -1);
        ServerSession session;
        session.connectServer(login(), [](const QString&) {});
        QVERIFY(session.loggedIn());
        QVERIFY(session.catalogueReading());
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        QTRY_VERIFY(turned);
        QVERIFY(session.catalogueReading());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, session.catalogue().areas());
        session.disconnectServer();
        QVERIFY(!session.catalogueReading());
        try {
            session.catalogue().areas();
            QFAIL("a disconnected session answered from a catalogue");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.text, QStringLiteral("시스템 데이터 베이스에 연결 되어 있지 않습니다."));
        }
    }

    // On a server whose collation has no Korean (code page 1252), with the texts in Unicode columns, the
    // catalogue, the search of a Korean area and its readings still work: no text travels as a narrow
    // parameter and every statement goes as Unicode.
    void koreanWorksOnAServerWithoutKoreanCodePage() {
        TdsTestServer::Options options;
        options.collation = QStringLiteral("SQL_Latin1_General_CP1_CI_AS");
        options.textType = QStringLiteral("nvarchar");
        TdsTestServer latin(site_.path(), options);
        QVERIFY2(latin.isRunning(), qPrintable(latin.error()));
        ServerSession session;
        const QStringList messages = connect(session, latin.login());
        QVERIFY2(session.loggedIn(), qPrintable(messages.join('\n')));
        const std::optional<AreaRow> area = session.catalogue().areaById(QStringLiteral("C"));
        QVERIFY(area);
        QCOMPARE(area->name, QStringLiteral("출입구1"));
        SearchRequest request;
        request.areaName = area->name;
        request.typeName = QStringLiteral("하중계");
        request.allTypes = false;
        request.start = QDate(2026, 3, 1);
        request.end = QDate(2026, 3, 2);
        const SearchResult result = DataSearch::run(
            DataSearch::plan(session.catalogue(), request, session.dialect()), session.dbConnection());
        QCOMPARE(result.outcome, SearchResult::Outcome::Found);
        QVERIFY(result.readings.rowCount() > 10);
        QVERIFY(!result.channels.isEmpty());
    }

    // The whole catalogue comes in one request when logging in; every look-up after that is answered
    // from memory.
    void theCatalogueComesInOneRequest() {
        ServerSession session;
        session.connectServer(login(), [](const QString&) {});
        const int atLogin = server_->requestCount();
        QVERIFY(QTest::qWaitFor([&] { return !session.catalogueReading(); }, 30000));
        // The worker's connection of its own announces itself once when it opens (QODBC asks for quoted
        // identifiers), then every table comes in one request.
        QCOMPARE(server_->requestCount() - atLogin, 2);
        const int before = server_->requestCount();
        const SiteCatalogue& catalogue = session.catalogue();
        QVERIFY(catalogue.isComplete());
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(catalogue.areaByName(QStringLiteral("출입구1"))->id, QStringLiteral("C"));
            QVERIFY(catalogue.sensorTypeById(20));
            QVERIFY(catalogue.channel(QStringLiteral("A2011011")));
            QVERIFY(!catalogue.positions().isEmpty());
            QVERIFY(!catalogue.sensorNames().isEmpty());
        }
        QCOMPARE(server_->requestCount(), before);
    }
};

QTEST_MAIN(SqlServerSessionTest)
#include "test_sqlserver_session.moc"
