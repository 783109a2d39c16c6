// The SQL Server path through the real QODBC and FreeTDS drivers, against our TDS test server: what the
// server does (logins, databases, parameters, code pages, cancel, a cut link) as the client will see it.
#include "data/SiteBackend.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "demo/DemoSite.h"
#include "support/TdsTestServer.h"
#include "support/TestSite.h"

#include <algorithm>
#include <memory>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QtTest>
#include <string>

#ifdef Q_OS_WIN
// sql.h takes its basic types from here on Windows.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace {

// Every test opens its connection under this one name, and cleanup() closes and removes it after
// each test.
const QString kConnection = QStringLiteral("tds-test");

// Hours of one fixed day, the same the rows written to Area_A in initTestCase use.
QDateTime at(int hour) {
    return QDateTime(QDate(2026, 3, 1), QTime(hour, 0));
}

// Runs a prepared statement (or, when given, a statement directly) with its one '?' bound as NVARCHAR
// through ODBC itself; the first value of the first row, or "error: ..." with the driver's message.
QString firstValueWithUnicodeParameter(QSqlQuery& query, const QString& value, const QString& direct = {}) {
    // The QODBC result holds the ODBC statement handle; binding goes straight to it so the
    // parameter is sent as NVARCHAR.
    const SQLHANDLE statement = *static_cast<const SQLHANDLE*>(query.result()->handle().constData());
    std::u16string text = value.toStdU16String();
    // The length is in bytes, not characters; the same variable serves as the indicator read when
    // the statement runs, so it must live until then.
    SQLLEN length = SQLLEN(text.size() * sizeof(char16_t));
    SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, text.size(), 0, text.data(),
                     length, &length);
    QString result;
    std::u16string directText = direct.toStdU16String();
    // With direct text the statement runs through SQLExecDirectW; otherwise the one the QSqlQuery
    // already prepared runs.
    const SQLRETURN executed =
        direct.isEmpty() ? SQLExecute(statement)
                         : SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(directText.data()), SQL_NTS);
    if (SQL_SUCCEEDED(executed) && SQL_SUCCEEDED(SQLFetch(statement))) {
        SQLWCHAR buffer[64] = {};
        SQLLEN bytes = 0;
        // bytes/2 turns the byte count into UTF-16 units; a negative count such as SQL_NULL_DATA
        // leaves the result empty.
        if (SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_WCHAR, buffer, sizeof buffer, &bytes)) && bytes >= 0)
            result = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), bytes / 2);
    } else {
        SQLWCHAR state[6] = {};
        SQLWCHAR message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT size = 0;
        // Only the first diagnostic record is read; size returns the message's length in
        // characters.
        SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state, &native, message, 511, &size);
        result =
            QStringLiteral("error: ") + QString::fromUtf16(reinterpret_cast<const char16_t*>(message), size);
    }
    // Closing the cursor and resetting the parameters detach the handle from text, which goes out
    // of scope on return, and leave the query reusable.
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
    return result;
}

// One value of a one-row, one-column statement, or an invalid QVariant with the error in *error.
QVariant scalar(const QSqlDatabase& db, const QString& sql, QString* error = nullptr) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Failure and an empty result both give an invalid QVariant; error is written in both cases,
    // empty when the statement ran but gave no row.
    if (!query.exec(sql) || !query.next()) {
        if (error)
            *error = query.lastError().text();
        return QVariant();
    }
    return query.value(0);
}

// One statement of the program's catalogue with its parameters, in both dialects.
struct CatalogueCase {
    // The database to USE before running either text; it also names the .sqlite file of the
    // embedded site.
    QString database;
    QString sqlServer;
    QString sqlite;
    QVariantMap values; // placeholder -> date-time or text
    // False where the row order is not fixed; rows are then sorted on both sides before comparing.
    bool ordered = true;
};

// Every row of a result as text (date-times in the stored form), in the order read.
QStringList rowsAsText(QSqlQuery& query) {
    QStringList rows;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i) {
            const QVariant value = query.value(i);
            // NULL is spelled out so it differs from empty text, and date-times get one format so
            // a QDateTime from the server equals what SQLite returns.
            cells << (value.isNull() ? QStringLiteral("NULL")
                      : value.metaType().id() == QMetaType::QDateTime
                          ? value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : value.toString());
        }
        // Each row starts with its first column's name, so a different name or title for that
        // column also fails the comparison.
        rows << query.record().fieldName(0) + QLatin1Char('=') + cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Runs every slot against one server started in initTestCase and reset before each test; the
// code-page and catalogue tests start servers of their own for their scope.
class TestTdsServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSite> site_;
    // Serves the files of site_ for the whole run and is stopped in cleanupTestCase.
    std::unique_ptr<TdsTestServer> server_;

    // A connection; user and password, when given, go to QODBC apart from the connection string.
    QSqlDatabase connection(const QString& connectionString, const QString& user = QString(),
                            const QString& password = QString()) {
        // Registered under kConnection, which cleanup() removes after each test, so each test
        // starts with a fresh connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), kConnection);
        // For QODBC the database name is the whole connection string.
        db.setDatabaseName(connectionString);
        db.setUserName(user);
        db.setPassword(password);
        return db;
    }

    // The program's own way in: its back end for the address "127.0.0.1,<port>".
    QSqlDatabase openAsProgram(TdsTestServer& server) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), kConnection);
        QString error;
        // A failed open is only logged; callers check isOpen() or see their first query fail.
        if (!siteBackendFor(server.login().serverAddress)->open(db, server.login(), &error))
            qWarning("open failed: %s", qPrintable(error));
        return db;
    }

    static void use(QSqlDatabase& db, const QString& database) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // The database name is quoted the way the program quotes identifiers.
        QVERIFY2(query.exec(QStringLiteral("USE %1;").arg(SqlServerDialect().quoteIdentifier(database))),
                 qPrintable(query.lastError().text()));
    }

private slots:
    void initTestCase() {
        // Without python3 every test is skipped here and server_ stays null, which init() allows
        // for.
        if (TdsTestServer::python().isEmpty())
            QSKIP("python3 is not installed: the TDS test server cannot run");
        site_ = std::make_unique<TestSite>();
        site_->exec(QStringLiteral("Sensor_ID"),
                    {QStringLiteral("CREATE TABLE Area (ID TEXT, 지역 TEXT)"),
                     QStringLiteral("INSERT INTO Area VALUES ('A', '출입구1 INC_1'), ('B', 'Main gate')")});
        QStringList readings{
            QStringLiteral("CREATE TABLE Area_A (\"날짜\" TEXT NOT NULL, A2011011 REAL, A2011012 REAL)")};
        // Six rows an hour apart: the first channel is hour*1.5 and the second is -hour, NULL at
        // hour 2; so hour 5 gives 7.5 and hour 1 gives -1.
        for (int hour = 0; hour < 6; ++hour)
            readings << QStringLiteral("INSERT INTO Area_A VALUES ('%1', %2, %3)")
                            .arg(at(hour).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                            .arg(hour * 1.5)
                            .arg(hour == 2 ? QStringLiteral("NULL") : QString::number(-hour));
        site_->exec(QStringLiteral("ST_Data"), readings);
        site_->exec(QStringLiteral("ST_DataRaw"), {QStringLiteral("PRAGMA user_version = 1")});
        server_ = std::make_unique<TdsTestServer>(site_->folder());
        // The server must be running before any test uses it; its error says why it is not.
        QVERIFY2(server_->isRunning(), qPrintable(server_->error()));
    }

    void init() {
        // Reset before each test so a refusal, stall or cut link set by one test does not reach
        // the next.
        if (server_)
            server_->reset();
    }

    void cleanup() {
        // false fetches the connection without opening it, only to close it before removal.
        QSqlDatabase::database(kConnection, false).close();
        QSqlDatabase::removeDatabase(kConnection);
    }

    void programConnectsAndListsDatabases() {
        QSqlDatabase db = openAsProgram(*server_);
        QVERIFY(db.isOpen());
        const auto backend = siteBackendFor(server_->login().serverAddress);
        QStringList names;
        QString error;
        QVERIFY2(backend->databaseNames(db, &names, &error), qPrintable(error));
        // All three site files are listed as databases, in this order.
        QCOMPARE(names, QStringList({"ST_Data", "ST_DataRaw", "Sensor_ID"}));

        use(db, QStringLiteral("Sensor_ID"));
        QSqlQuery query(db);
        QVERIFY2(query.exec(Statements::allAreas), qPrintable(query.lastError().text()));
        // The Korean column name survives the trip, checked on the field name before any value is
        // read.
        QCOMPARE(query.record().fieldName(1), QStringLiteral("지역"));
        QVERIFY(query.next());
        QCOMPARE(query.value(1).toString(), QStringLiteral("출입구1 INC_1"));
        QVERIFY(query.next());
        QVERIFY(!query.next());
    }

    // Forward-only statements with parameters go as sp_prepexec, the others as server cursors.
    void readingsWithDateParameters_data() {
        QTest::addColumn<bool>("forwardOnly");
        QTest::newRow("forward only") << true;
        QTest::newRow("cursor") << false;
    }
    void readingsWithDateParameters() {
        QFETCH(bool, forwardOnly);
        QSqlDatabase db = openAsProgram(*server_);
        use(db, QStringLiteral("ST_Data"));
        const SqlServerDialect dialect;
        QSqlQuery query(db);
        query.setForwardOnly(forwardOnly);
        // Named placeholders are bound by name, each date-time in the dialect's form.
        QVERIFY(query.prepare(Statements::channelPeriod(
            dialect, QStringLiteral("Area_A"), {QStringLiteral("A2011011"), QStringLiteral("A2011012")})));
        query.bindValue(QStringLiteral(":STDate"), dialect.dateTimeParameter(at(1)));
        query.bindValue(QStringLiteral(":EDDate"), dialect.dateTimeParameter(at(3)));
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        QCOMPARE(query.record().fieldName(0), QStringLiteral("날짜"));
        QList<QDateTime> times;
        QVariantList second;
        while (query.next()) {
            // The date column must arrive as a date-time, not text, so it compares with QDateTime
            // values.
            QCOMPARE(query.value(0).metaType().id(), QMetaType::QDateTime);
            times << query.value(0).toDateTime();
            second << query.value(2);
        }
        // No error after the loop means the rows ended normally rather than through a failure.
        QVERIFY2(!query.lastError().isValid(), qPrintable(query.lastError().text()));
        // The range 01:00 to 03:00 includes both ends: three rows.
        QCOMPARE(times, QList<QDateTime>({at(1), at(2), at(3)}));
        QCOMPARE(second.at(0).toDouble(), -1.0);
        // Hour 2 holds NULL in A2011012, and it must stay NULL rather than become zero.
        QVERIFY(second.at(1).isNull());

        QSqlQuery latest(db);
        latest.setForwardOnly(forwardOnly);
        QVERIFY2(latest.exec(dialect.latestRowStatement(QStringLiteral("Area_A"))),
                 qPrintable(latest.lastError().text()));
        QVERIFY(latest.next());
        QCOMPARE(latest.value(0).toDateTime(), at(5));
        // The latest row is hour 5, whose first channel is 5*1.5 = 7.5.
        QCOMPARE(latest.value(1).toDouble(), 7.5);
        QVERIFY(!latest.next());
    }

    void loginRefused_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "nope"
                                        << "" << false << "Login failed for user 'geo'.";
        QTest::newRow("unknown database")
            << "geo"
            << "Database={NoSuchDb};" << false << "Cannot open database \"NoSuchDb\" requested by the login.";
        QTest::newRow("logins refused") << "geo"
                                        << "" << true << "Login failed for user 'geo'.";
    }
    void loginRefused() {
        QFETCH(QString, password);
        QFETCH(QString, extra);
        QFETCH(bool, refuse);
        QFETCH(QString, message);
        // With refusal on, even the right password fails, with the same message a wrong one gives.
        server_->refuseLogins(refuse);
        LoginSettings login = server_->login();
        login.password = password;
        // extra is appended after the program's own string; its Database attribute names a
        // database the server lacks.
        QSqlDatabase db = connection(sqlServerConnectionString(login) + extra);
        QVERIFY(!db.open());
        QVERIFY2(db.lastError().text().contains(message), qPrintable(db.lastError().text()));

        // Lifting the refusal and reusing the same handle with a valid string shows a failed open
        // leaves it usable.
        server_->refuseLogins(false);
        db.setDatabaseName(server_->connectionString(QStringLiteral("Database={ST_Data};")));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QCOMPARE(scalar(db, QStringLiteral("SELECT DB_NAME()")).toString(), QStringLiteral("ST_Data"));
    }

    // A USE inside a procedure call ends with the call; a batch's USE stays. FreeTDS sends a forward-only
    // prepared statement as sp_prepexec, any other QSqlQuery as a server cursor (sp_cursoropen), and a
    // statement run directly with a bound parameter as sp_executesql.
    void useLastsOnlyOutsideProcedureCalls_data() {
        QTest::addColumn<bool>("forwardOnly");
        QTest::addColumn<bool>("direct");
        QTest::newRow("sp_prepexec") << true << false;
        QTest::newRow("sp_cursoropen") << false << false;
        QTest::newRow("sp_executesql") << true << true;
    }
    void useLastsOnlyOutsideProcedureCalls() {
        QFETCH(bool, forwardOnly);
        QFETCH(bool, direct);
        QSqlDatabase db = openAsProgram(*server_);
        use(db, QStringLiteral("ST_Data"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT DB_NAME()")).toString(), QStringLiteral("ST_Data"));

        // The USE in front of the SELECT switches database for this statement, and ID = ? picks
        // row B.
        const QString statement =
            QStringLiteral("USE [Sensor_ID]; SELECT DB_NAME() AS name, ID FROM Area WHERE ID = ?");
        QSqlQuery inside(db);
        inside.setForwardOnly(forwardOnly);
        QVERIFY(inside.prepare(statement));
        if (direct) {
            // Given the text, the helper runs it through SQLExecDirectW with the bound parameter,
            // the sp_executesql path.
            QCOMPARE(firstValueWithUnicodeParameter(inside, QStringLiteral("B"), statement),
                     QStringLiteral("Sensor_ID"));
        } else {
            inside.addBindValue(QStringLiteral("B"));
            QVERIFY2(inside.exec(), qPrintable(inside.lastError().text()));
            QVERIFY2(inside.next(), qPrintable(inside.lastError().text()));
            QCOMPARE(inside.value(0).toString(), QStringLiteral("Sensor_ID"));
        }
        // finish() releases the result so the next statement on the connection can run.
        inside.finish();

        // After the call the connection is back on ST_Data, where Area does not exist, so the next
        // query must fail.
        QCOMPARE(scalar(db, QStringLiteral("SELECT DB_NAME()")).toString(), QStringLiteral("ST_Data"));
        QString error;
        QVERIFY(!scalar(db, QStringLiteral("SELECT ID FROM Area"), &error).isValid());
        QVERIFY2(error.contains(QStringLiteral("Invalid object name 'Area'.")), qPrintable(error));
    }

    // A VARCHAR parameter travels in the collation's code page: FreeTDS cannot put Korean into code page
    // 1252, while the same text as Unicode (an NVARCHAR parameter, N'...') works. A literal without N loses
    // what 1252 lacks. QODBC binds a QString as VARCHAR here; the NVARCHAR rows bind through ODBC itself.
    void codePages_data() {
        QTest::addColumn<QString>("collation");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("unicodeParameter");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("error");
        const QString korean = QStringLiteral("Korean_Wansung_CI_AS");
        const QString latin = QStringLiteral("SQL_Latin1_General_CP1_CI_AS");
        const QString byName = QStringLiteral("SELECT ID, 지역 FROM Area WHERE 지역 = :name");
        const QString byPosition = QStringLiteral("SELECT ID, 지역 FROM Area WHERE 지역 = ?");
        const QString name = QStringLiteral("출입구1 INC_1");
        QTest::newRow("cp949 varchar parameter") << korean << byName << name << false << "A"
                                                 << "";
        // Korean bound as VARCHAR under the Latin collation fails in the driver instead of
        // arriving changed.
        QTest::newRow("cp1252 varchar parameter, Korean")
            << latin << byName << name << false << ""
            << "Error converting characters into server's character set";
        QTest::newRow("cp1252 varchar parameter, Latin") << latin << byName << "Main gate" << false << "B"
                                                         << "";
        QTest::newRow("cp1252 nvarchar parameter") << latin << byPosition << name << true << "A"
                                                   << "";
        QTest::newRow("cp1252 unicode literal")
            << latin << "SELECT ID, 지역 FROM Area WHERE 지역 = N'출입구1 INC_1'"
            << "" << false << "A"
            << "";
        // No error and no row: the Korean in the literal turns into '?' and matches nothing.
        QTest::newRow("cp1252 plain literal turns to '?'")
            << latin << "SELECT ID, 지역 FROM Area WHERE 지역 = '출입구1 INC_1'"
            << "" << false << ""
            << "";
        QTest::newRow("cp949 plain literal")
            << korean << "SELECT ID, 지역 FROM Area WHERE 지역 = '출입구1 INC_1'"
            << "" << false << "A"
            << "";
    }
    void codePages() {
        QFETCH(QString, collation);
        QFETCH(QString, statement);
        QFETCH(QString, parameter);
        QFETCH(bool, unicodeParameter);
        QFETCH(QString, found);
        QFETCH(QString, error);
        // Options go to this server alone; the shared one keeps its own.
        TdsTestServer::Options options;
        options.collation = collation;
        options.textType = QStringLiteral("nvarchar");
        TdsTestServer server(site_->folder(), options);
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        QSqlDatabase db = openAsProgram(server);
        QVERIFY(db.isOpen());
        use(db, QStringLiteral("Sensor_ID"));
        QSqlQuery query(db);
        query.setForwardOnly(true);
        QVERIFY(query.prepare(statement));
        // Unicode rows bind through ODBC and return early; the expected first value is the ID.
        if (unicodeParameter) {
            QCOMPARE(firstValueWithUnicodeParameter(query, parameter), found);
            return;
        }
        // Rows built on a literal bind nothing.
        if (!parameter.isEmpty())
            query.bindValue(QStringLiteral(":name"), parameter);
        const bool ran = query.exec();
        if (!error.isEmpty()) {
            QVERIFY(!ran);
            QVERIFY2(query.lastError().text().contains(error), qPrintable(query.lastError().text()));
            return;
        }
        QVERIFY2(ran, qPrintable(query.lastError().text()));
        QCOMPARE(query.next(), !found.isEmpty());
        if (!found.isEmpty()) {
            QCOMPARE(query.value(0).toString(), found);
            // The name read back must be the real text, not the '?' a lost character becomes.
            QVERIFY(query.value(1).toString() != QStringLiteral("?"));
        }
    }

    // VARCHAR result columns carry the collation's code page: what it lacks arrives as '?'.
    void varcharResultsUseTheCodePage_data() {
        QTest::addColumn<QString>("collation");
        QTest::addColumn<QString>("name");
        QTest::newRow("cp949") << "Korean_Wansung_CI_AS"
                               << "출입구1 INC_1";
        // Each of the three Korean characters arrives as its own '?'; the rest passes unchanged.
        QTest::newRow("cp1252") << "SQL_Latin1_General_CP1_CI_AS"
                                << "???1 INC_1";
    }
    void varcharResultsUseTheCodePage() {
        QFETCH(QString, collation);
        QFETCH(QString, name);
        TdsTestServer::Options options;
        options.collation = collation;
        TdsTestServer server(site_->folder(), options);
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        QSqlDatabase db = openAsProgram(server);
        use(db, QStringLiteral("Sensor_ID"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT 지역 FROM Area WHERE ID = 'A'")).toString(), name);
    }

    // The query timeout makes FreeTDS send an attention; the server ends the stalled request and the
    // connection goes on.
    void stalledStatementIsCancelled() {
        QSqlDatabase db = openAsProgram(*server_);
        use(db, QStringLiteral("Sensor_ID"));
        // Requests whose text contains the marker stall; the call with 0 below lifts it.
        server_->stallMatching(QStringLiteral("stall-here"), -1);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // The marker sits in a comment, so it reaches the server without changing what the query
        // does.
        QVERIFY(query.prepare(QStringLiteral("SELECT ID FROM Area WHERE ID = :id /* stall-here */")));
        query.bindValue(QStringLiteral(":id"), QStringLiteral("A"));
        const QVariant handle = query.result()->handle();
        QVERIFY(handle.isValid());
        const SQLHANDLE statement = *static_cast<const SQLHANDLE*>(handle.constData());
        // The timeout is set on the prepared ODBC handle itself: one second, ODBC's unit for it.
        QCOMPARE(SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0),
                 SQLRETURN(SQL_SUCCESS));
        QVERIFY(!query.exec());
        QVERIFY2(query.lastError().text().contains(QStringLiteral("timeout"), Qt::CaseInsensitive),
                 qPrintable(query.lastError().text()));
        // finish() drops the failed result before the connection is reused.
        query.finish();

        server_->stallMatching(QStringLiteral("stall-here"), 0);
        // The same connection answers a new query once the stall is lifted.
        QCOMPARE(scalar(db, QStringLiteral("SELECT ID FROM Area WHERE ID = 'B'")).toString(),
                 QStringLiteral("B"));
    }

    // A link cut in the middle of a result is an error, never a shorter result.
    void droppedLinkIsAnError_data() {
        QTest::addColumn<bool>("forwardOnly");
        QTest::newRow("forward only") << true;
        QTest::newRow("cursor") << false;
    }
    void droppedLinkIsAnError() {
        QFETCH(bool, forwardOnly);
        QSqlDatabase db = openAsProgram(*server_);
        use(db, QStringLiteral("ST_Data"));
        // The server cuts the link after two rows of Area_A, which holds six.
        server_->dropAfterRows(QStringLiteral("Area_A"), 2);
        QSqlQuery query(db);
        query.setForwardOnly(forwardOnly);
        int rows = 0;
        // Either exec or a later next() may fail; the test only needs at most two rows and an
        // error set.
        if (query.exec(QStringLiteral("SELECT * FROM Area_A ORDER BY 날짜"))) {
            while (query.next())
                ++rows;
        }
        QVERIFY(rows <= 2);
        QVERIFY(query.lastError().isValid());
    }

    void requestsAreCounted() {
        QSqlDatabase db = openAsProgram(*server_);
        use(db, QStringLiteral("Sensor_ID"));
        // Counted from here, so the login and the USE are left out.
        const int before = server_->requestCount();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        QVERIFY(query.prepare(QStringLiteral("SELECT ID FROM Area WHERE ID = :id")));
        query.bindValue(QStringLiteral(":id"), QStringLiteral("A"));
        QVERIFY(query.exec());
        query.finish();
        QVERIFY(scalar(db, QStringLiteral("SELECT 1")).isValid());
        // One request for the prepared statement with its parameter, one for SELECT 1.
        QCOMPARE(server_->requestCount() - before, 2);
    }

    // What FreeTDS makes of a password: a braced value ends at the first "}" before ";" or the end, and
    // "}}" is not turned back into "}". Qt's QODBC takes any string with ".dsn" in it for a file DSN; a
    // password given to setPassword() stays out of that test.
    void passwordCharacters_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("separately");
        QTest::addColumn<bool>("opens");
        QTest::newRow(";") << "a;b"
                           << "{a;b}" << false << true;
        QTest::newRow("{") << "a{b"
                           << "{a{b}" << false << true;
        QTest::newRow("=") << "a=b"
                           << "{a=b}" << false << true;
        QTest::newRow("Korean") << "암호"
                                << "{암호}" << false << true;
        QTest::newRow("} as is") << "a}b"
                                 << "{a}b}" << false << true;
        // FreeTDS does not turn "}}" back into "}", so the doubled form sends a password the
        // server rejects.
        QTest::newRow("} doubled") << "a}b"
                                   << "{a}}b}" << false << false;
        QTest::newRow("}; cannot be carried") << "a};b"
                                              << "{a};b}" << false << false;
        QTest::newRow(".dsn in the string") << "a.dsn"
                                            << "{a.dsn}" << false << false;
        // Given apart, the braced value ends with ';' because QODBC appends it after the string as
        // given.
        QTest::newRow(".dsn given apart") << "a.dsn"
                                          << "{a.dsn};" << true << true;
        QTest::newRow("; given apart") << "a;b=c"
                                       << "{a;b=c};" << true << true;
    }
    void passwordCharacters() {
        QFETCH(QString, password);
        QFETCH(QString, written);
        QFETCH(bool, separately);
        QFETCH(bool, opens);
        // The server takes the raw password for this row; it is restored before the check, so a
        // failing row leaves later tests their usual login.
        server_->setPassword(password);
        const QString base =
            QStringLiteral("Driver={FreeTDS};Server=127.0.0.1;Port=%1;TDS_Version=7.3;ClientCharset=UTF-8")
                .arg(server_->port());
        // Apart, QODBC appends ";UID=<user>;PWD=<password>" to the string as given.
        QSqlDatabase db = separately ? connection(base, QStringLiteral("{geo}"), written)
                                     : connection(base + QStringLiteral(";UID={geo};PWD=") + written + ";");
        const bool opened = db.open();
        // Restored before QVERIFY2 can end the test.
        server_->setPassword(QStringLiteral("geo"));
        QVERIFY2(opened == opens, qPrintable(db.lastError().text()));
    }

    // Each statement of the catalogue gives through the server what it gives on the embedded site files.
    void catalogueMatchesEmbeddedSite() {
        QTemporaryDir demoDir;
        DemoSiteOptions options;
        options.folder = demoDir.path();
        // One day of demo data ending at noon on 2 March, so the 01:00 to 05:30 range below holds
        // rows.
        options.days = 1;
        options.end = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
        QString error;
        QVERIFY2(writeDemoSite(options, &error), qPrintable(error));
        TdsTestServer server(demoDir.path());
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        QSqlDatabase db = openAsProgram(server);
        QVERIFY(db.isOpen());

        const SqlServerDialect mssql;
        const SqliteDialect lite;
        const QDateTime from(QDate(2026, 3, 2), QTime(1, 0));
        const QDateTime to(QDate(2026, 3, 2), QTime(5, 30));
        // Titles that need quoting: parentheses and a blank, a closing bracket, and the date
        // column's own name.
        const QList<Statements::ChannelColumn> titled{{QStringLiteral("A2011011"), QStringLiteral("첫 (X)")},
                                                      {QStringLiteral("A2011012"), QStringLiteral("둘]")},
                                                      {QStringLiteral("A2011021"), QStringLiteral("날짜")}};
        const QStringList codes{QStringLiteral("B2011011"), QStringLiteral("B2011022")};
        const QString sensorId = QStringLiteral("Sensor_ID");
        const QString data = QStringLiteral("ST_Data");
        // For statements with one text in both dialects; only the database and bound values vary.
        auto same = [](const QString& db, const QString& sql, const QVariantMap& values = {}) {
            return CatalogueCase{db, sql, sql, values};
        };
        QList<CatalogueCase> cases{
            same(sensorId, Statements::allAreas),
            same(sensorId, Statements::allSensorTypes),
            same(sensorId, Statements::allPositions),
            same(sensorId, Statements::allSensorNames),
            same(sensorId, Statements::allChannels),
            same(data, Statements::wholeAreaInTimeOrder(QStringLiteral("C"))),
            same(data, Statements::inclinometerDates(QStringLiteral("A"))),
            {data, Statements::readingFields(mssql, "Area_A"), Statements::readingFields(lite, "Area_A"), {}},
            {data,
             Statements::searchReadings(mssql, "Area_A", titled),
             Statements::searchReadings(lite, "Area_A", titled),
             {{":STDate", from}, {":ENDate", to}}},
            {data,
             Statements::baseReadings(mssql, "Area_A", titled),
             Statements::baseReadings(lite, "Area_A", titled),
             {{":BaseDate", to}}},
            {data,
             Statements::periodReadings(mssql, "Area_A", titled),
             Statements::periodReadings(lite, "Area_A", titled),
             {{":StDateA", from}, {":EdDateA", to}}},
            {data,
             Statements::channelPeriod(mssql, "Area_B", codes),
             Statements::channelPeriod(lite, "Area_B", codes),
             {{":STDate", from}, {":EDDate", to}}},
            {data,
             Statements::channelHistory(mssql, "Area_B", codes),
             Statements::channelHistory(lite, "Area_B", codes),
             {},
             false},
            {data, mssql.latestRowStatement("Area_D"), lite.latestRowStatement("Area_D"), {}},
        };

        for (const CatalogueCase& item : cases) {
            use(db, item.database);
            QSqlQuery tds(db);
            QVERIFY2(tds.prepare(item.sqlServer), qPrintable(item.sqlServer));
            // The SQLite file of the same database, opened fresh for each case and removed before
            // the server's statement runs.
            QSqlDatabase file =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tds-test-file"));
            file.setDatabaseName(QDir(demoDir.path()).filePath(item.database + QStringLiteral(".sqlite")));
            QVERIFY(file.open());
            QStringList expected;
            {
                QSqlQuery lite_(file);
                QVERIFY(lite_.prepare(item.sqlite));
                for (auto it = item.values.cbegin(); it != item.values.cend(); ++it) {
                    const QVariant value = it.value();
                    // Date-times are converted by each side's dialect; other values are bound
                    // unchanged.
                    tds.bindValue(it.key(), value.metaType().id() == QMetaType::QDateTime
                                                ? mssql.dateTimeParameter(value.toDateTime())
                                                : value);
                    lite_.bindValue(it.key(), value.metaType().id() == QMetaType::QDateTime
                                                  ? lite.dateTimeParameter(value.toDateTime())
                                                  : value);
                }
                QVERIFY2(lite_.exec(), qPrintable(lite_.lastError().text()));
                expected = rowsAsText(lite_);
            }
            file.close();
            file = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("tds-test-file"));

            // The server's statement runs after the SQLite side is closed and removed, with the
            // bindings made in the same loop.
            QVERIFY2(tds.exec(), qPrintable(item.sqlServer + QLatin1Char('\n') + tds.lastError().text()));
            QStringList actual = rowsAsText(tds);
            QVERIFY2(!tds.lastError().isValid(), qPrintable(tds.lastError().text()));
            if (!item.ordered) {
                std::sort(expected.begin(), expected.end());
                std::sort(actual.begin(), actual.end());
            }
            // Row text, the first column's name included, must match exactly.
            QVERIFY2(actual == expected, qPrintable(item.sqlServer));
            // An empty result would match trivially; it is allowed only for statements whose text
            // holds "1 = 0".
            QVERIFY2(!expected.isEmpty() || item.sqlServer.contains(QStringLiteral("1 = 0")),
                     qPrintable(item.sqlServer));
        }
    }

    // Stops the server at the end of the run, while the site files it serves still exist.
    void cleanupTestCase() { server_.reset(); }
};

QTEST_MAIN(TestTdsServer)
#include "test_tds_server.moc"
