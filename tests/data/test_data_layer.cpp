/*
 * Tests the data layer's pure helpers (driver choice, sensor codes, identifier quoting, statement
 * batching, connection strings and date text) against fixed rows, and its readers against SQLite
 * databases made in memory or in a temporary folder. Each database test registers its own named Qt
 * connection, runs its queries in an inner scope, then closes the connection, drops the handle and
 * removes the name, so removeDatabase finds nothing still using it.
 */
#include "core/DateTimeText.h"
#include "data/ColumnReader.h"
#include "data/DatabaseError.h"
#include "data/QueryRunner.h"
#include "data/SensorCode.h"
#include "data/SiteBackend.h"
#include "data/SiteCatalogue.h"
#include "data/SqlDialect.h"
#include "data/SqlServerDriver.h"
#include "data/Statements.h"

#include <cmath>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is one test; a slot with a _data partner runs once per row added there,
// reading the row through QFETCH.
class DataLayerTest : public QObject {
    Q_OBJECT
private slots:
    void sqlServerDriverChoice_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("attributes");
        const QString odbc17 = QStringLiteral("ODBC Driver 17 for SQL Server");
        const QString odbc18 = QStringLiteral("ODBC Driver 18 for SQL Server");
        const QString native11 = QStringLiteral("SQL Server Native Client 11.0");
        const QString native10 = QStringLiteral("SQL Server Native Client 10.0");
        const QString legacy = QStringLiteral("SQL Server");
        // With no SQL Server driver among the names, the choice still names ODBC Driver 17 rather
        // than failing or returning empty.
        QTest::newRow("nothing known") << QStringList{"Microsoft Access Driver (*.mdb)"} << odbc17 << "";
        // FreeTDS ranks above the driver named just "SQL Server", but below Microsoft's native
        // client, as the next row shows.
        QTest::newRow("FreeTDS over the old one") << QStringList{legacy, "FreeTDS"} << "FreeTDS"
                                                  << "";
        QTest::newRow("Microsoft's over FreeTDS") << QStringList{"FreeTDS", native11} << native11 << "";
        QTest::newRow("none at all") << QStringList{} << odbc17 << "";
        QTest::newRow("only the old one") << QStringList{legacy, "SQL Server Express"} << legacy << "";
        QTest::newRow("native clients") << QStringList{native10, legacy, native11} << native11 << "";
        QTest::newRow("17 over native") << QStringList{native11, odbc17, legacy} << odbc17 << "";
        // Only version 18 gets Encrypt=no among these; the row with version 19 shows the attribute
        // also goes to later versions.
        QTest::newRow("18 encrypts") << QStringList{odbc17, odbc18, native11} << odbc18 << "Encrypt=no;";
        // Versions compare as numbers: 13.1 beats 9, where comparing the text would put "9" first.
        QTest::newRow("numbers, not text")
            << QStringList{"ODBC Driver 9 for SQL Server", "ODBC Driver 13.1 for SQL Server"}
            << "ODBC Driver 13.1 for SQL Server"
            << "";
        QTest::newRow("a later one") << QStringList{odbc18, "ODBC Driver 19 for SQL Server"}
                                     << "ODBC Driver 19 for SQL Server"
                                     << "Encrypt=no;";
        // A missing or non-numeric version, or text after the name, matches no known pattern, so
        // none of these is taken and the plain legacy driver wins.
        QTest::newRow("odd names") << QStringList{"ODBC Driver for SQL Server",
                                                  "ODBC Driver x18 for SQL Server",
                                                  "SQL Server Native Client",
                                                  "ODBC Driver 18 for SQL Server 2", legacy}
                                   << legacy << "";
    }
    void sqlServerDriverChoice() {
        QFETCH(QStringList, installed);
        QFETCH(QString, driver);
        QFETCH(QString, attributes);
        std::vector<std::string> names;
        for (const QString& name : installed)
            names.push_back(name.toStdString());
        const SqlServerDriver chosen = chooseSqlServerDriver(names);
        QCOMPARE(QString::fromStdString(chosen.name), driver);
        QCOMPARE(QString::fromStdString(chosen.attributes), attributes);
        // freeTds must be set exactly when FreeTDS is the chosen name.
        QCOMPARE(chosen.freeTds, driver == QLatin1String("FreeTDS"));
    }

    void sensorCodes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("channel");
        // The two digits after the area letter give the type (20) and the last digit gives the
        // channel (1); the two digits before it give the point.
        QTest::newRow("inclinometer X") << "A2011011" << true << 20 << 1 << 1;
        QTest::newRow("load cell R") << "C0811040" << true << 8 << 4 << 0;
        QTest::newRow("too short") << "A20110" << false << 0 << 0 << 0;
        QTest::newRow("too long") << "A20110110" << false << 0 << 0 << 0;
        QTest::newRow("type not digits") << "AX011011" << false << 0 << 0 << 0;
        // A Korean header such as the date column's name is not a sensor code.
        QTest::newRow("date column") << "날짜" << false << 0 << 0 << 0;
        QTest::newRow("channel not digit") << "A201101X" << false << 0 << 0 << 0;
        QTest::newRow("no area letter") << "12011011" << false << 0 << 0 << 0;
    }
    void sensorCodes() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto code = SensorCode::parse(text);
        QCOMPARE(code.has_value(), valid);
        // An invalid row has only zeros for the parts, so it stops before they are fetched.
        if (!valid)
            return;
        QFETCH(int, type);
        QFETCH(int, point);
        QFETCH(int, channel);
        QCOMPARE(code->type, type);
        QCOMPARE(code->point, point);
        QCOMPARE(code->channel, channel);
        // Parsing then toString must give back the exact text, so leading zeros in the type and
        // point are restored.
        QCOMPARE(code->toString(), text);
    }

    void identifierQuoting_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sqlServer");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("plain") << "A2011011"
                               << "[A2011011]"
                               << "\"A2011011\"";
        QTest::newRow("blank") << "INC 1"
                               << "[INC 1]"
                               << "\"INC 1\"";
        // SQL Server doubles a closing bracket inside brackets; SQLite leaves it, since its quote
        // is the double quote.
        QTest::newRow("closing bracket") << "a]b"
                                         << "[a]]b]"
                                         << "\"a]b\"";
        // SQLite doubles an embedded double quote; inside SQL Server brackets it needs no change.
        QTest::newRow("quote") << "a\"b"
                               << "[a\"b]"
                               << "\"a\"\"b\"";
        // Doubling the bracket keeps the whole text, semicolon and comment marker included, inside
        // one identifier.
        QTest::newRow("injection") << "x]; DROP TABLE Area;--"
                                   << "[x]]; DROP TABLE Area;--]"
                                   << "\"x]; DROP TABLE Area;--\"";
    }
    void identifierQuoting() {
        QFETCH(QString, name);
        QFETCH(QString, sqlServer);
        QFETCH(QString, sqlite);
        QCOMPARE(SqlServerDialect().quoteIdentifier(name), sqlServer);
        QCOMPARE(SqliteDialect().quoteIdentifier(name), sqlite);
    }

    // A batch renames each statement's placeholders apart, and only real placeholders: not text in quotes
    // or brackets (a channel titled like a placeholder), not a longer name that starts the same.
    void batchKeepsEachStatementsValuesApart_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("second");
        // Each placeholder gets the suffix of its statement's index: the first statement's :STDate
        // becomes :STDate_0 and the second's :STDate_1.
        QTest::newRow("plain") << "SELECT a FROM t WHERE d >= :STDate AND d <= :EDDate;"
                               << "SELECT a FROM t WHERE d >= :STDate_1 AND d <= :EDDate_1;";
        QTest::newRow("quoted text") << "SELECT ':STDate', \":STDate\" FROM t WHERE d >= :STDate;"
                                     << "SELECT ':STDate', \":STDate\" FROM t WHERE d >= :STDate_1;";
        // A doubled quote or bracket does not end the quoted span, so :STDate inside 'it''s ...'
        // and [a]]:STDate] is left as text.
        QTest::newRow("doubled quotes") << "SELECT 'it''s :STDate', [a]]:STDate] FROM t WHERE d = :STDate;"
                                        << "SELECT 'it''s :STDate', [a]]:STDate] FROM t WHERE d = :STDate_1;";
        // :STDateX is a different name that only starts the same, so it keeps its text while the
        // exact :STDate is renamed.
        QTest::newRow("longer name") << "SELECT a FROM t WHERE d >= :STDateX AND e = :STDate"
                                     << "SELECT a FROM t WHERE d >= :STDateX AND e = :STDate_1";
        // An unclosed quote runs to the end of the statement, so the trailing :STDate inside it is
        // text and stays.
        QTest::newRow("unclosed quote") << "SELECT a FROM t WHERE d >= :STDate AND e = ':STDate"
                                        << "SELECT a FROM t WHERE d >= :STDate_1 AND e = ':STDate";
    }
    void batchKeepsEachStatementsValuesApart() {
        QFETCH(QString, statement);
        QFETCH(QString, second);
        const QDateTime first(QDate(2026, 3, 1), QTime(0, 0));
        // Value names are given both with and without the leading colon (":STDate" and "STDate");
        // both must bind to the placeholder.
        const BoundStatement batch = batchOf(
            {{QStringLiteral("SELECT 1 WHERE :STDate IS NOT NULL;"), {{QStringLiteral(":STDate"), first}}},
             {statement, {{QStringLiteral("STDate"), 7}, {QStringLiteral(":EDDate"), 8}}}});
        // Statements are joined with a newline, in the order given.
        QCOMPARE(batch.text, QStringLiteral("SELECT 1 WHERE :STDate_0 IS NOT NULL;\n") + second);
        // Three values: one from the first statement and two from the second, each renamed without
        // its colon; the first keeps its QDateTime.
        QCOMPARE(batch.values.size(), 3);
        QCOMPARE(batch.values[0].name, QStringLiteral("STDate_0"));
        QCOMPARE(batch.values[0].value, QVariant(first));
        QCOMPARE(batch.values[1].name, QStringLiteral("STDate_1"));
        QCOMPARE(batch.values[1].value, QVariant(7));
        QCOMPARE(batch.values[2].name, QStringLiteral("EDDate_1"));
    }

    // No value of a login can add attributes to the connection string or turn it into a file DSN; what
    // the driver cannot carry is refused with a reason.
    void odbcValuesCannotAddAttributes() {
        // The user name holds a closing brace and the password holds a ";Database=" pair; both
        // must stay inside braces so the database stays ST_Data.
        LoginSettings login{.serverAddress = QStringLiteral("db.example"),
                            .user = QStringLiteral("us}er"),
                            .password = QStringLiteral("a;Database=master"),
                            .database = QStringLiteral("ST_Data")};
        QVERIFY(sqlServerLoginProblem(login).isEmpty());
        const SqlServerConnectionParts parts = sqlServerConnectionParts(login);
        // Microsoft's drivers take the port after the instance; FreeTDS (on Linux, and on Windows where
        // it is the driver there is) takes it as an attribute.
        const bool freeTds = parts.connectionString.startsWith(QStringLiteral("Driver={FreeTDS}"));
        // An address without a port gets 1564, written in the form the chosen driver reads.
        const QString defaultPort = freeTds ? QStringLiteral("Port=1564") : QStringLiteral(",1564}");
        const QString port1433 = freeTds ? QStringLiteral("Port=1433") : QStringLiteral(",1433}");
        QVERIFY2(parts.connectionString.contains(defaultPort), qPrintable(parts.connectionString));
        QVERIFY(parts.connectionString.endsWith(QStringLiteral("Database={ST_Data}")));
        QVERIFY(!parts.connectionString.contains(QStringLiteral("master")));
        // FreeTDS keeps the '}' as is because it does not turn "}}" back into "}"; Microsoft's
        // drivers get it doubled.
        QCOMPARE(parts.userName, freeTds ? QStringLiteral("{us}er}") : QStringLiteral("{us}}er}"));
        // The password is braced and ends with ';', so ";Database=master" stays part of its value.
        QCOMPARE(parts.password, QStringLiteral("{a;Database=master};"));
        // A port after the comma in the address replaces the default.
        QVERIFY(
            sqlServerConnectionString({.serverAddress = QStringLiteral("10.0.0.1,1433")}).contains(port1433));

        // Each password closes the brace itself and goes on, which FreeTDS would read as the end
        // of the value.
        const QStringList bracesClosed{"x};Database={ST_Data", "};"};
        for (const QString& password : bracesClosed) {
            login.password = password;
            if (freeTds) {
                QVERIFY2(!sqlServerLoginProblem(login).isEmpty(), qPrintable(password));
                continue;
            }
            // Microsoft's drivers read "}}" inside braces as one '}': such a value is carried whole.
            QVERIFY2(sqlServerLoginProblem(login).isEmpty(), qPrintable(password));
            QCOMPARE(sqlServerConnectionParts(login).password,
                     QLatin1Char('{') + QString(password).replace(QLatin1Char('}'), QStringLiteral("}}")) +
                         QStringLiteral("};"));
        }
        login.password = QStringLiteral("fine");
        // Any address with ".dsn" in it is refused, since QODBC takes such a string for a file
        // DSN.
        for (const char* server : {"files.DSN", "a.dsn.example"}) {
            login.serverAddress = QString::fromLatin1(server);
            QVERIFY(sqlServerLoginProblem(login).contains(QStringLiteral(".dsn")));
        }
        // A port that is no port is refused, not replaced by the site's own; so is an address the driver
        // cannot carry.
        for (const char* server : {"127.0.0.1,99999", "127.0.0.1,0", "127.0.0.1,", "127.0.0.1,x"}) {
            login.serverAddress = QString::fromLatin1(server);
            QVERIFY2(sqlServerLoginProblem(login).contains(QStringLiteral("포트")), server);
        }
        // Under FreeTDS an address that closes its brace cannot be carried either; an address with
        // nothing before the comma is refused with either driver.
        const QStringList unusableAddresses =
            freeTds ? QStringList{"db};Database={master", ",1433"} : QStringList{",1433"};
        for (const QString& server : unusableAddresses) {
            login.serverAddress = server;
            QVERIFY2(sqlServerLoginProblem(login).startsWith(QStringLiteral("서버 주소")),
                     qPrintable(server));
        }
        // The edges 65535 and 1 are accepted, as is an address with no port at all.
        for (const char* server : {"127.0.0.1,65535", "db.example,1", "db.example"}) {
            login.serverAddress = QString::fromLatin1(server);
            QVERIFY2(sqlServerLoginProblem(login).isEmpty(), server);
        }
    }

    void dateTimeText_data() {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        // Midnight shows the date alone, and that shorter text must still parse back to the same
        // QDateTime.
        QTest::newRow("midnight shows date alone")
            << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << "2026-03-01";
        QTest::newRow("time") << QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)) << "2026-03-01 23:59:59";
    }
    void dateTimeText() {
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        // Three round trips per row: value to text, text to value, and value to wall-clock
        // milliseconds and back.
        QCOMPARE(::dateTimeText(value), text);
        QCOMPARE(parseDateTimeText(text), value);
        QCOMPARE(fromWallClockMilliseconds(wallClockMilliseconds(value)), value);
    }

    // The fast parser is checked against wallClockMilliseconds of the same QDateTime, so both
    // agree on origin and unit.
    void fastDateParseMatchesQt() {
        const QDateTime value(QDate(2024, 2, 29), QTime(13, 7, 5));
        const auto ms = parseWallClockMilliseconds(QStringView(u"2024-02-29 13:07:05"));
        QVERIFY(ms);
        QCOMPARE(*ms, wallClockMilliseconds(value));
        // Month 13 is refused before any day check.
        QVERIFY(!parseWallClockMilliseconds(QStringView(u"2024-13-01 00:00:00")));
        // A day past the end of its month is no date (it must not roll into the next month).
        for (const char16_t* text :
             {u"2024-02-30", u"2023-02-29", u"2024-04-31 10:00:00", u"2024-01-01 00:00:60"})
            QVERIFY2(!parseWallClockMilliseconds(QStringView(text)), qPrintable(QString::fromUtf16(text)));
        // 2000 is a leap year (divisible by 400), so its 29 February parses, while 2023's above
        // does not.
        QVERIFY(parseWallClockMilliseconds(QStringView(u"2000-02-29")));
        // The QDateTime parser must refuse a day past the month's end as well.
        QVERIFY(!parseDateTimeText(QStringLiteral("2024-02-31")).isValid());
        QVERIFY(!parseWallClockMilliseconds(QStringView(u"yesterday")));
    }

    // A channel titled "날짜" (a legal catalogue name) must not change the order of the rows.
    void aChannelTitledLikeTheDateColumnDoesNotReorderRows() {
        // In memory, under its own connection name, so it cannot clash with the other tests'
        // connections.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alias"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE Area_A (날짜 TEXT, A0511011 REAL)"));
            QVERIFY(
                q.exec("INSERT INTO Area_A VALUES ('2026-01-01 00:10:00', 3), ('2026-01-01 00:20:00', 1), "
                       "('2026-01-01 00:30:00', 2)"));
            const SqliteDialect dialect;
            // The channel is titled with the date column's own name; the values must still come
            // back 3, 1, 2, the order of their times.
            const ReadingColumns read = readReadingColumns(
                db, Statements::baseReadings(dialect, "Area_A", {{"A0511011", QString::fromUtf8("날짜")}}),
                {{":BaseDate", QStringLiteral("2026-01-01 00:00:00")}});
            QCOMPARE(read.values.at(0), (std::vector<double>{3, 1, 2}));
            // The times read back must ascend, whatever column the title collides with.
            QVERIFY(std::is_sorted(read.times.begin(), read.times.end()));
        }
        // The query's scope has ended; dropping the handle next leaves removeDatabase no user of
        // the connection.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("alias"));
    }

    void readerLoadsColumnsWithGapsAndBoundRange() {
        // The folder and file go when dir leaves scope, after the connection has been removed.
        QTemporaryDir dir;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(dir.filePath(QStringLiteral("ST_Data.sqlite")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // A code with a blank and a closing bracket, titled "x]", checks quoting of both the
            // column and its title.
            QVERIFY(q.exec("CREATE TABLE Area_A (날짜 TEXT, \"A0511011\" REAL, \"A05 1]\" REAL)"));
            // The third row, at midnight of the next day, lies outside the range and must be left
            // out; the NULL in the second row must become NaN.
            QVERIFY(q.exec("INSERT INTO Area_A VALUES ('2026-01-01 00:00:00', 1.5, 2), "
                           "('2026-01-01 23:59:59', NULL, 3), ('2026-01-02 00:00:00', 9, 9)"));
            const SqliteDialect dialect;
            const QString statement =
                Statements::searchReadings(dialect, QStringLiteral("Area_A"),
                                           {{QStringLiteral("A0511011"), QStringLiteral("W 1")},
                                            {QStringLiteral("A05 1]"), QStringLiteral("x]")}});
            // Range ends are bound in the dialect's date-time form.
            const QList<QueryParameter> range{
                {QStringLiteral(":STDate"),
                 dialect.dateTimeParameter(QDateTime(QDate(2026, 1, 1), QTime(0, 0)))},
                {QStringLiteral(":ENDate"),
                 dialect.dateTimeParameter(QDateTime(QDate(2026, 1, 1), QTime(23, 59, 59)))}};
            const ReadingColumns columns = readReadingColumns(db, statement, range);
            // Names are the date column followed by the titles, not the codes.
            QCOMPARE(columns.names, (QStringList{"날짜", "W 1", "x]"}));
            QCOMPARE(columns.rowCount(), size_t(2));
            QCOMPARE(columns.values[0][0], 1.5);
            QVERIFY(std::isnan(columns.values[0][1]));
            QCOMPARE(columns.values[1][1], 3.0);
            // The second time, 23:59:59, equals the range end, so the end is inclusive.
            QCOMPARE(fromWallClockMilliseconds(columns.times[1]),
                     QDateTime(QDate(2026, 1, 1), QTime(23, 59, 59)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    }

    // The catalogue reads each table once, in one statement, and answers as the first matching row of a
    // one-row query would; a missing table fails only the lookups that need it.
    void catalogueReadsEachTableOnceAndLooksUpFirstRows() {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("catalogue"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Area has two rows with ID 'A'; a lookup by ID must return the one inserted first.
        for (const char* statement :
             {"CREATE TABLE Area (ID TEXT, 지역 TEXT)",
              "INSERT INTO Area VALUES ('B', '출입구2'), ('A', '출입구1'), ('A', '둘째')",
              "CREATE TABLE Sensor_Type (ID INTEGER, Type TEXT, Count INTEGER, VMin REAL, VMax REAL, MTime "
              "INTEGER, "
              "\"Limit\" REAL, ETC INTEGER, Unit TEXT)",
              "INSERT INTO Sensor_Type VALUES (20, '지중경사계', 4, -50, 50, 60, 5, 0, 'mm'), (3, "
              "'변형률계', 0, 0, 1, 1, 1, "
              "132, 'με'), (8, '하중계', 2, 0, 100, 120, 10, 0, 't')",
              "CREATE TABLE Sensor_Info (센서코드 TEXT, 센서명 TEXT)",
              "INSERT INTO Sensor_Info VALUES ('A2011012', 'INC 2'), ('A2011011', 'INC 1'), ('A2012011', "
              "'other'), "
              "('B0811010', 'LC')"}) {
            QVERIFY2(q.exec(QString::fromUtf8(statement)), qPrintable(q.lastError().text()));
        }
        {
            // One read fills a snapshot shared through the pointer; every lookup below answers
            // from it.
            const std::shared_ptr<const SiteCatalogue> read = SiteCatalogue::read(db);
            const SiteCatalogue& catalogue = *read;
            QCOMPARE(catalogue.areaById("A")->name, QStringLiteral("출입구1"));
            QCOMPARE(catalogue.areaByName("출입구2")->id, QStringLiteral("B"));
            QVERIFY(!catalogue.areaById("Z"));
            QCOMPARE(catalogue.areasInIdOrder().front().id, QStringLiteral("A"));
            QCOMPARE(catalogue.sensorTypeByName("하중계")->limit, 10.0);
            // Of the three types, the one with Count 0 is dropped, and 8 comes before 20 though 20
            // was inserted first.
            QCOMPARE(catalogue.installedSensorTypes().size(), 2); // Count 0 left out
            QCOMPARE(catalogue.installedSensorTypes().front().id, 8);
            // The prefix finds both A2011 channels and not A2012011; A2011011 comes first though
            // A2011012 was inserted before it.
            const QList<ChannelInfoRow> inclinometer = catalogue.channelsWithPrefix("A2011");
            QCOMPARE(inclinometer.size(), 2);
            QCOMPARE(inclinometer.front().code, QStringLiteral("A2011011"));
            QCOMPARE(catalogue.channel("B0811010")->name, QStringLiteral("LC"));
            QVERIFY(!catalogue.channel("B0811011"));
            // Position_Name and Sensor_Name do not exist: only their lookups fail, with the read's error.
            QVERIFY(!catalogue.isComplete());
            // The stored error names the missing table, so the user sees what is absent.
            QVERIFY(catalogue.unreadError().text.contains(QStringLiteral("Position_Name")));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, catalogue.positionById(1));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, catalogue.sensorName("A", "INC1", 20));
            // A failed lookup leaves the snapshot usable for the tables it did read.
            QCOMPARE(catalogue.areaById("B")->name, QStringLiteral("출입구2"));
            // A snapshot never goes back to the database: with the file gone it answers as before.
            db.close();
            // The same answer after close() shows no lookup touches the connection.
            QCOMPARE(catalogue.sensorTypeByName("하중계")->limit, 10.0);
            QVERIFY_THROWS_EXCEPTION(DatabaseError, catalogue.positionById(1));
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("catalogue"));
    }

    // What the user reads first says in Korean what happened and what to do, the same line whichever back
    // end's words it came from; the driver's words stay below it.
    void errorsReadTheSameOnBothBackEnds_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("firstLine");
        // Where the first line goes on past these words, only its start is listed; the test checks
        // with startsWith.
        const QString missingTable = QStringLiteral("읽을 표가 데이터 베이스에 없습니다.");
        const QString locked = QStringLiteral("다른 프로그램이 데이터 파일을 쓰고 있어");
        const QString damaged = QStringLiteral("데이터 파일이 손상되었거나");
        QTest::newRow("missing table, SQL Server")
            << "[FreeTDS][SQL Server]Invalid object name 'Area_F'." << missingTable;
        QTest::newRow("missing table, embedded site") << "no such table: Area_F" << missingTable;
        QTest::newRow("locked file") << "database is locked" << locked;
        QTest::newRow("not a database") << "file is not a database" << damaged;
        QTest::newRow("damaged file") << "database disk image is malformed" << damaged;
        QTest::newRow("file gone") << "unable to open database file"
                                   << QStringLiteral("데이터 파일을 열 수 없습니다.");
        QTest::newRow("timeout") << "[FreeTDS][SQL Server]Timeout expired"
                                 << QStringLiteral("서버가 제한 시간 안에 응답하지 않아");
        QTest::newRow("anything else") << "[FreeTDS][SQL Server]Arithmetic overflow"
                                       << QStringLiteral("데이터 베이스에서 자료를 읽지 못했습니다.");
    }
    void errorsReadTheSameOnBothBackEnds() {
        QFETCH(QString, words);
        QFETCH(QString, firstLine);
        // Built from a QSqlError as QtSql reports a failed statement, with the driver's words as
        // its database text.
        const DatabaseError throughQt(QStringLiteral("SELECT 1"),
                                      QSqlError(QString(), words, QSqlError::StatementError));
        QVERIFY2(throughQt.text.startsWith(firstLine), qPrintable(throughQt.text));
        // The driver's own words stay in the text, below the Korean line.
        QVERIFY(throughQt.text.contains(words));
        // A task reports what() of what it caught: the same words.
        QCOMPARE(QString::fromUtf8(throughQt.what()), throughQt.text);
        // ofSqlite takes the raw SQLite message; only the first line must match the one built from
        // QSqlError.
        const DatabaseError throughSqlite = DatabaseError::ofSqlite(QStringLiteral("SELECT 1"), words);
        QCOMPARE(throughSqlite.text.section(QLatin1Char('\n'), 0, 0),
                 throughQt.text.section(QLatin1Char('\n'), 0, 0));
    }

    void queryRunnerReportsAFailedStatementWithItsContext() {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("runner"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        // forEachRow throws DatabaseError when the statement fails; reaching QFAIL means it
        // returned normally instead.
        try {
            forEachRow(
                db, QStringLiteral("select * from Area_Q"), {}, [](const QSqlQuery&) {}, "Area_Q");
            QFAIL("no error");
        } catch (const DatabaseError& error) {
            // What failed in Korean first, the statement's context and the driver's words below it.
            QVERIFY2(error.text.startsWith(QStringLiteral("읽을 표가 데이터 베이스에 없습니다.")),
                     qPrintable(error.text));
            // The context argument, here the table name, stands on its own line after a blank one.
            QVERIFY(error.text.contains(QStringLiteral("\n\nArea_Q\n")));
        }
        int rows = 0;
        // Values bound by name give two rows, so the row callback runs twice; an empty context is
        // allowed.
        forEachRow(db, QStringLiteral("select :a union all select :b"),
                   {{QStringLiteral(":a"), 1}, {QStringLiteral(":b"), 2}}, [&](const QSqlQuery&) { ++rows; },
                   {});
        QCOMPARE(rows, 2);
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("runner"));
    }
};

QTEST_MAIN(DataLayerTest)
#include "test_data_layer.moc"
