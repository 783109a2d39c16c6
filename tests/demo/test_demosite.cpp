/*
 * Checks the demo site that writeDemoSite produces: three SQLite files in one folder, holding a
 * sensor catalogue and converted and raw reading tables per area. These are compared against an
 * expected status board built here from area, type, point and channel digit. initTestCase writes
 * one reference site with a fixed seed, end time and span, and most tests only open those files
 * through Db, which gives each open database its own connection name. Qt Test runs the slots in
 * declaration order, so sameSeedSameSite rewrites that site in place and stoppedRunKeepsTheOldSite
 * then expects it unchanged byte for byte. Tests that need other options write to sibling folders
 * of the same temporary directory or to a fresh one.
 */
#include "demo/DemoSite.h"

#include <algorithm>
#include <cmath>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Format of every timestamp text in the reading tables; fromString with it parses, and toString
// with it rebuilds the 19-character text.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Order matters: sameSeedSameSite and stoppedRunKeepsTheOldSite index saved bytes by position, so
// index 1 is ST_Data.sqlite.
const QStringList kSiteFiles{QStringLiteral("Sensor_ID.sqlite"), QStringLiteral("ST_Data.sqlite"),
                             QStringLiteral("ST_DataRaw.sqlite")};

// One group of value cells on the status board: the points of a type and the channel digits of each.
struct BoardGroup {
    QString area;
    int type;
    QList<int> points;
    QList<int> digits;
};

// Inclusive at both ends: range(1, 35) gives 35 points, and a first value above the last gives an
// empty list.
QList<int> range(int first, int last) {
    QList<int> out;
    for (int i = first; i <= last; ++i) {
        out << i;
    }
    return out;
}

// Pads to two decimal digits with a leading zero, so 8 gives "08" and 35 stays "35"; a number
// above 99 keeps all its digits and would lengthen the code.
QString twoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// A channel's sensor code: area, type, position, point, channel digit.
QString code(const QString& area, int type, int point, int digit, int position = 11) {
    // Example: code("C", 8, 1, 0) joins C, 08, 11, 01 and 0 into C0811010, the load-cell total
    // checked in readingsFitTheirTypeSettings; the first seven characters leave out the channel
    // digit.
    return area + twoDigits(type) + twoDigits(position) + twoDigits(point) + QString::number(digit);
}

// Every cell of the status board, page by page.
QStringList boardCells(const QString& area) {
    // Digits per point: an inclinometer has an X channel 1 and a Y channel 2, a single sensor has
    // only channel 1, and a load cell has gauges 1 to 3 and their total 0, listed last.
    const QList<int> inclinometer{1, 2};
    const QList<int> single{1};
    const QList<int> loadCell{1, 2, 3, 0};
    // Per area this yields 35 × 2 = 70 cells each for A, B, D and E, 6 + 3 + 4 × 4 = 25 for C, 5 +
    // 1 + 6 × 4 = 30 for F and 2 for G, so 337 in all, the count everyBoardCellHasAColumnAndAName
    // expects per reading file.
    const QList<BoardGroup> board{
        {"A", 20, range(1, 35), inclinometer},
        {"B", 20, range(1, 35), inclinometer},
        {"C", 3, range(1, 6), single},
        {"C", 5, range(1, 3), single},
        {"C", 8, range(1, 4), loadCell},
        {"D", 20, range(1, 35), inclinometer},
        {"E", 20, range(1, 35), inclinometer},
        {"F", 3, range(1, 5), single},
        {"F", 5, {3}, single},
        {"F", 8, range(1, 6), loadCell},
        {"G", 5, range(1, 2), single},
    };
    QStringList cells;
    // Cells come out in board order, grouped by type, then point, then digit, so callers comparing
    // with a stored column order sort both lists first. An area absent from the board gives an
    // empty list.
    for (const BoardGroup& group : board) {
        for (int point : group.points) {
            for (int digit : group.digits) {
                if (group.area == area) {
                    cells << code(group.area, group.type, point, digit);
                }
            }
        }
    }
    return cells;
}

// An open QSQLITE connection for the life of the object.
class Db {
public:
    // The static counter makes each connection name unique, so a test can hold the catalogue and a
    // readings file, or two sites, open at once without one connection replacing the other.
    explicit Db(const QString& path) : name_(QStringLiteral("demo%1").arg(++counter_)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        // A failed open is recorded as a test failure with the driver's error text.
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    }
    // Removes the named connection when the wrapper goes out of scope; the methods keep their
    // database handles and queries as locals only.
    ~Db() { QSqlDatabase::removeDatabase(name_); }
    // Runs a statement with positional values and returns its rows.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {}) const {
        // Forward-only mode is enough because rows are read once in order; values bind
        // positionally to the ? marks in the order given.
        QSqlQuery query(QSqlDatabase::database(name_));
        query.setForwardOnly(true);
        query.prepare(sql);
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        // On a prepare or exec error the statement is logged and an empty list is returned, so
        // value() then gives an invalid QVariant.
        if (!query.exec()) {
            qWarning() << query.lastError().text() << sql;
            return {};
        }
        QList<QVariantList> out;
        while (query.next()) {
            QVariantList row;
            // Each row keeps every result column in select order; for select * the first entry is
            // the table's first column.
            for (int i = 0; i < query.record().count(); ++i) {
                row << query.value(i);
            }
            out << row;
        }
        return out;
    }
    QVariant value(const QString& sql, const QVariantList& values = {}) const {
        const QList<QVariantList> result = rows(sql, values);
        // First column of the first row, or an invalid QVariant when there are no rows; with
        // select * that is the table's first column, which treeLeafResolvesToItsChannels takes as
        // the ID.
        return result.isEmpty() ? QVariant() : result.first().value(0);
    }
    QStringList columns(const QString& table) const {
        QStringList names;
        // Field names in table order from the driver's schema; an unknown table gives an empty
        // list.
        const QSqlRecord record = QSqlDatabase::database(name_).record(table);
        for (int i = 0; i < record.count(); ++i) {
            names << record.fieldName(i);
        }
        return names;
    }

private:
    // Shared by all Db objects and only ever incremented, so names do not repeat within one run.
    inline static int counter_ = 0;
    QString name_;
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives empty bytes, which compare equal only to another empty
    // result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DemoSiteTest : public QObject {
    Q_OBJECT
private:
    // Holds every folder the tests write except the one eventsStopAnAreaAndCrossLevels makes for
    // itself.
    QTemporaryDir dir_;
    // Options of the reference site; every test copies them into a local value before changing
    // anything.
    DemoSiteOptions options_;
    QString path(const QString& file) const { return QDir(options_.folder).filePath(file); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // A two-level folder that does not exist yet inside the fresh temporary directory, so the
        // write has to create it.
        options_.folder = dir_.filePath(QStringLiteral("site/nested"));
        options_.days = 2;
        options_.seed = 7;
        // With two days ending at this time, each area gets 2 × 144 rows at ten-minute steps.
        options_.end = QDateTime::fromString(QStringLiteral("2024-03-01 00:00:00"), kDateFormat);
        QString error;
        QVERIFY2(writeDemoSite(options_, &error), qPrintable(error));
    }

    void writesExactlyTheThreeSiteFiles() {
        // QDir::Name without IgnoreCase sorts case-sensitively, so upper-case T puts both ST_
        // files before Sensor_ID, and '.' sorting before 'R' puts ST_Data before ST_DataRaw.
        QCOMPARE(QDir(options_.folder).entryList(QDir::Files, QDir::Name),
                 QStringList({QStringLiteral("ST_Data.sqlite"), QStringLiteral("ST_DataRaw.sqlite"),
                              QStringLiteral("Sensor_ID.sqlite")}));
    }

    // Both reading databases have one column per board cell and no other channel; every channel is named.
    void everyBoardCellHasAColumnAndAName() {
        Db catalogue(path(QStringLiteral("Sensor_ID.sqlite")));
        int cells = 0;
        // Both reading files are held to the same board, so cells ends at 2 × 337 = 674.
        for (const QString& file : {QStringLiteral("ST_Data.sqlite"), QStringLiteral("ST_DataRaw.sqlite")}) {
            Db readings(path(file));
            for (const QString& area : demoAreaIds()) {
                QStringList expected = boardCells(area);
                QStringList columns = readings.columns(QStringLiteral("Area_") + area);
                QCOMPARE(columns.value(0), QStringLiteral("날짜"));
                columns.removeFirst();
                // The stored column order after the date must equal demoChannelCodes exactly,
                // while the sorted comparison below checks only that the set matches the board.
                QCOMPARE(columns, demoChannelCodes(area));
                columns.sort();
                expected.sort();
                QCOMPARE(columns, expected);
                cells += static_cast<int>(columns.size());
            }
        }
        QCOMPARE(cells, 2 * 337);
        // Only catalogue codes with a non-empty name are selected; ordered by code, they must
        // equal all board cells sorted, so no cell lacks a name and no named code lies outside the
        // board.
        const QList<QVariantList> named = catalogue.rows(
            QStringLiteral("select 센서코드 from Sensor_Info where 센서명 <> '' order by 센서코드"));
        QStringList namedCodes;
        for (const QVariantList& row : named) {
            namedCodes << row.value(0).toString();
        }
        QStringList allCells;
        for (const QString& area : demoAreaIds()) {
            allCells << boardCells(area);
        }
        allCells.sort();
        QCOMPARE(namedCodes, allCells);
    }

    // The sensor tree resolves a leaf through Area, Position_Name, Sensor_Type and Sensor_Name, by texts.
    void treeLeafResolvesToItsChannels_data() {
        QTest::addColumn<QString>("areaCaption");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<QStringList>("channels");
        const auto add = [](const QString& caption, const QString& type, const QString& leaf,
                            const QStringList& codes) {
            // Each data row is named after its leaf text.
            QTest::newRow(qPrintable(leaf)) << caption << type << leaf << codes;
        };
        const auto loadCell = [](const QString& area, int point) {
            // A load-cell leaf maps to its four channels, total digit 0 first, then gauges 1 to 3.
            return QStringList{code(area, 8, point, 0), code(area, 8, point, 1), code(area, 8, point, 2),
                               code(area, 8, point, 3)};
        };
        for (int i = 1; i <= 6; ++i) {
            add("출입구1", "변형률계", QStringLiteral("변형률_C0%1").arg(i), {code("C", 3, i, 1)});
        }
        add("출입구1", "지하수위계", "W1_C01", {code("C", 5, 1, 1)});
        add("출입구1", "지하수위계", "W1_1_C02", {code("C", 5, 2, 1)});
        add("출입구1", "지하수위계", "W2_C03", {code("C", 5, 3, 1)});
        for (int i = 1; i <= 4; ++i) {
            add("출입구1", "하중계", QStringLiteral("하중_C0%1").arg(i), loadCell("C", i));
        }
        for (int i = 1; i <= 5; ++i) {
            add("출입구2", "변형률계", QStringLiteral("변형률_F0%1").arg(i), {code("F", 3, i, 1)});
        }
        add("출입구2", "지하수위계", "W2_F03", {code("F", 5, 3, 1)});
        for (int i = 1; i <= 6; ++i) {
            add("출입구2", "하중계", QStringLiteral("하중_F0%1").arg(i), loadCell("F", i));
        }
        // G's water-level points sit under a caption of their own, distinct from F's.
        add("출입구2 지하수위", "지하수위계", "W1_G01", {code("G", 5, 1, 1)});
        add("출입구2 지하수위", "지하수위계", "W1_1_G02", {code("G", 5, 2, 1)});
    }

    void treeLeafResolvesToItsChannels() {
        QFETCH(QString, areaCaption);
        QFETCH(QString, typeName);
        QFETCH(QString, leaf);
        QFETCH(QStringList, channels);
        Db catalogue(path(QStringLiteral("Sensor_ID.sqlite")));
        // Each lookup takes the first column of the matching row as its ID: the area's ID text,
        // the position of Point_A, the type number, and the leaf's point number within that area
        // and type.
        const QString area = catalogue.value("Select * from Area where 지역=?;", {areaCaption}).toString();
        const QVariant position = catalogue.value("Select * from Position_Name where Name=?;", {"Point_A"});
        const QVariant type = catalogue.value("Select * from Sensor_Type where Type=?;", {typeName});
        const QVariant point =
            catalogue.value("Select * from Sensor_Name where 지역_ID=? AND 센서명=? AND 센서타입_ID=?;",
                            {area, leaf, type.toInt()});
        // An invalid QVariant means a lookup found no row or its query failed.
        QVERIFY(position.isValid() && type.isValid() && point.isValid());
        // The resolved IDs must rebuild the channel code up to its digit; for example, area C,
        // type 8, position 11 and point 1 give C081101, which begins every channel of leaf 하중_C01.
        QCOMPARE(code(area, type.toInt(), point.toInt(), 1, position.toInt()).left(7),
                 channels.first().left(7));
        Db readings(path(QStringLiteral("ST_Data.sqlite")));
        const QStringList columns = readings.columns(QStringLiteral("Area_") + area);
        for (const QString& channel : channels) {
            // Each expected channel must also be a column of that area's converted table.
            QVERIFY2(columns.contains(channel), qPrintable(channel));
        }
    }

    // Depth profiles pair the rows of an inclinometer X, Y from the top; the data search makes a Y heading
    // from the X name, so it must give the stored Y name, and headings must be distinct.
    void inclinometerNamesPairXWithY() {
        Db catalogue(path(QStringLiteral("Sensor_ID.sqlite")));
        // Each prefix is an area letter, inclinometer type 20 and position 11, so the like pattern
        // selects that area's 35 levels of X and Y.
        for (const char* prefix : {"A2011", "B2011", "D2011", "E2011"}) {
            const QList<QVariantList> rows = catalogue.rows(
                QStringLiteral(
                    "select 센서코드, 센서명 from Sensor_Info where 센서코드 like '%1%' order by 센서코드;")
                    .arg(prefix));
            // 35 levels × 2 channels; ordered by code, level n's X (digit 1) sits at row 2n and
            // its Y (digit 2) at 2n + 1.
            QCOMPARE(rows.size(), 70);
            QSet<QString> names;
            for (qsizetype level = 0; level < 35; ++level) {
                const QString xName = rows[2 * level].value(1).toString();
                const QString yName = rows[2 * level + 1].value(1).toString();
                QVERIFY(rows[2 * level].value(0).toString().endsWith('1'));
                QVERIFY(rows[2 * level + 1].value(0).toString().endsWith('2'));
                // Replacing every X in the X name must give the Y name while the two differ, so
                // each X name holds at least one X.
                QCOMPARE(QString(xName).replace('X', 'Y'), yName);
                QVERIFY(xName != yName);
                names << xName << yName;
            }
            // 70 distinct names across the area means no two levels share a heading.
            QCOMPARE(names.size(), 70);
        }
    }

    // Text order must be time order: full 19-character texts, 10 minutes apart, midnight included.
    void readingsEveryTenMinutesAsFullText() {
        Db readings(path(QStringLiteral("ST_Data.sqlite")));
        for (const QString& area : demoAreaIds()) {
            const QList<QVariantList> rows = readings.rows(
                QStringLiteral("select 날짜, typeof(날짜) from \"Area_%1\" order by 날짜").arg(area));
            QCOMPARE(rows.size(), 2 * 144);
            // The first row lies ten minutes after the window's start and the last lands on the
            // end time itself.
            QCOMPARE(rows.first().value(0).toString(), QStringLiteral("2024-02-28 00:10:00"));
            QCOMPARE(rows.last().value(0).toString(), QStringLiteral("2024-03-01 00:00:00"));
            QDateTime previous;
            for (const QVariantList& row : rows) {
                const QString text = row.value(0).toString();
                QCOMPARE(row.value(1).toString(), QStringLiteral("text"));
                const QDateTime time = QDateTime::fromString(text, kDateFormat);
                // Parsing and re-formatting must give back the same text, which rules out missing
                // zero padding or a shortened time part.
                QCOMPARE(time.toString(kDateFormat), text);
                // Every step after the first must be exactly 600 seconds, so no row is missing or
                // repeated.
                QVERIFY(!previous.isValid() || previous.secsTo(time) == 600);
                previous = time;
            }
        }
        // The half-open range over the day before the end holds its midnight row through 23:50,
        // which is 144 rows.
        const QVariant inRange = readings.value("select count(*) from Area_C where 날짜 >= ? and 날짜 < ?",
                                                {"2024-02-29 00:00:00", "2024-03-01 00:00:00"});
        QCOMPARE(inRange.toInt(), 144);
    }

    // Each type's chart settings hold its readings; a load cell's R is the sum of its gauges a, b, c.
    void readingsFitTheirTypeSettings() {
        Db catalogue(path(QStringLiteral("Sensor_ID.sqlite")));
        Db readings(path(QStringLiteral("ST_Data.sqlite")));
        for (const QString& area : demoAreaIds()) {
            for (const QString& channel : demoChannelCodes(area)) {
                const QList<QVariantList> type = catalogue.rows(
                    "select VMin, VMax, MTime, \"Limit\", ETC, Count from Sensor_Type where ID=?",
                    {channel.mid(1, 2).toInt()});
                QCOMPARE(type.size(), 1);
                // Indices follow the select list: MTime, Limit, ETC and Count sit at 2 to 5, and
                // ETC must stay below 256. Limit is quoted because it is an SQL keyword.
                QVERIFY(type[0][2].toInt() > 0 && type[0][3].toDouble() > 0 && type[0][4].toInt() < 256 &&
                        type[0][5].toInt() > 0);
                const QList<QVariantList> span = readings.rows(
                    QStringLiteral("select min(\"%1\"), max(\"%1\") from Area_%2").arg(channel, area));
                QVERIFY2(span[0][0].toDouble() > type[0][0].toDouble() &&
                             span[0][1].toDouble() < type[0][1].toDouble(),
                         qPrintable(channel));
            }
        }
        const QVariant worstMismatch =
            readings.value("select max(abs(C0811010 - (C0811011 + C0811012 + C0811013))) from Area_C");
        QVERIFY(worstMismatch.toDouble() < 1e-9);
    }

    // A few empty readings, at the same places in raw and converted, none in the latest row; raw units
    // differ.
    void rawMatchesConvertedWithFewGaps() {
        Db converted(path(QStringLiteral("ST_Data.sqlite")));
        Db raw(path(QStringLiteral("ST_DataRaw.sqlite")));
        int gaps = 0;
        int cells = 0;
        for (const QString& area : demoAreaIds()) {
            const QString select = QStringLiteral("select * from Area_%1 order by 날짜").arg(area);
            // Same statement on both files; the cell-by-cell comparison relies on both tables
            // having the same columns, as everyBoardCellHasAColumnAndAName checks.
            const QList<QVariantList> a = converted.rows(select);
            const QList<QVariantList> b = raw.rows(select);
            QCOMPARE(a.size(), b.size());
            for (qsizetype row = 0; row < a.size(); ++row) {
                // Column 0 is the date and is skipped.
                for (qsizetype column = 1; column < a[row].size(); ++column) {
                    ++cells;
                    QCOMPARE(a[row][column].isNull(), b[row][column].isNull());
                    gaps += a[row][column].isNull() ? 1 : 0;
                    // A NULL may appear anywhere except in an area's latest row.
                    QVERIFY(row + 1 < a.size() || !a[row][column].isNull());
                    // Any present value must differ from its raw counterpart, which catches a raw
                    // file that simply copies the converted one.
                    QVERIFY(a[row][column].isNull() ||
                            a[row][column].toDouble() != b[row][column].toDouble());
                }
            }
        }
        QVERIFY(gaps > 0);
        // With 288 rows × 337 channels = 97,056 cells, integer division gives 97, so at most 96
        // gaps pass.
        QVERIFY(gaps < cells / 1000);
    }

    // The same options give the same files, also when an old site is overwritten; another seed differs.
    void sameSeedSameSite() {
        QList<QByteArray> before;
        for (const QString& file : kSiteFiles) {
            before << fileBytes(path(file));
        }
        QList<int> percents;
        DemoSiteOptions again = options_;
        // Returning true lets the run go on, and the callback records every reported percentage.
        again.progress = [&percents](int percent) {
            percents << percent;
            return true;
        };
        QString error;
        QVERIFY2(writeDemoSite(again, &error), qPrintable(error));
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        // value() on an empty list gives 0, so this check also fails when progress was never
        // reported.
        QCOMPARE(percents.value(percents.size() - 1), 100);
        for (qsizetype i = 0; i < kSiteFiles.size(); ++i) {
            // Rewriting over the existing site must reproduce each file byte for byte.
            QVERIFY2(fileBytes(path(kSiteFiles[i])) == before[i], qPrintable(kSiteFiles[i]));
        }
        DemoSiteOptions other = options_;
        other.seed = 8;
        other.folder = dir_.filePath(QStringLiteral("other"));
        QVERIFY2(writeDemoSite(other, &error), qPrintable(error));
        // before[1] is ST_Data.sqlite, following the order of kSiteFiles; the other seed writes to
        // its own folder and leaves the reference site alone.
        QVERIFY(fileBytes(QDir(other.folder).filePath(QStringLiteral("ST_Data.sqlite"))) != before[1]);
    }

    // A run stopped half-way fails and leaves the old site as it was, with no partial files beside it.
    void stoppedRunKeepsTheOldSite() {
        QList<QByteArray> before;
        for (const QString& file : kSiteFiles) {
            before << fileBytes(path(file));
        }
        DemoSiteOptions longer = options_;
        longer.days = 60;
        // Returns false to every report, after which the run must fail with an error message.
        longer.progress = [](int) { return false; };
        QString error;
        QVERIFY(!writeDemoSite(longer, &error));
        QVERIFY(!error.isEmpty());
        // Counting the entries catches any partial or temporary file left beside the three.
        QCOMPARE(QDir(options_.folder).entryList(QDir::Files).size(), kSiteFiles.size());
        for (qsizetype i = 0; i < kSiteFiles.size(); ++i) {
            QVERIFY2(fileBytes(path(kSiteFiles[i])) == before[i], qPrintable(kSiteFiles[i]));
        }
    }

    // Over a month an inclinometer's top has moved: its readings summed over all levels grow.
    void inclinometerCreeps() {
        DemoSiteOptions month = options_;
        // A separate folder, so the reference site the other tests read stays untouched.
        month.folder = dir_.filePath(QStringLiteral("month"));
        month.days = 30;
        QString error;
        QVERIFY2(writeDemoSite(month, &error), qPrintable(error));
        Db readings(QDir(month.folder).filePath(QStringLiteral("ST_Data.sqlite")));
        QStringList xSum, ySum;
        // Area D holds only inclinometers, so digit-1 channels go to the X sum and the rest to Y;
        // ifnull counts a gap as 0 instead of turning the whole sum NULL.
        for (const QString& channel : demoChannelCodes(QStringLiteral("D"))) {
            (channel.endsWith('1') ? xSum : ySum) << QStringLiteral("ifnull(\"%1\", 0)").arg(channel);
        }
        // Averaged over the first and the last day, so reading noise does not matter.
        const QString dayMean =
            QStringLiteral("select avg(%1), avg(%2) from Area_D where 날짜 >= ? and 날짜 < ?")
                .arg(xSum.join('+'), ySum.join('+'));
        const QVariantList first =
            readings.rows(dayMean, {"2024-01-31 00:00:00", "2024-02-01 00:00:00"}).value(0);
        const QVariantList last =
            readings.rows(dayMean, {"2024-02-29 00:00:00", "2024-03-01 00:00:00"}).value(0);
        // Length of the change in the (X sum, Y sum) pair between the two day means; it must be
        // above 0.1 yet below 5.
        const double moved =
            std::hypot(last[0].toDouble() - first[0].toDouble(), last[1].toDouble() - first[1].toDouble());
        QVERIFY2(moved > 0.1 && moved < 5.0, qPrintable(QString::number(moved)));
    }

    // The board's marks are tried on a site with an area that stopped and channels over their levels;
    // everything else reads as on the plain site of the same seed.
    void eventsStopAnAreaAndCrossLevels() {
        // A directory of its own, removed when this test ends.
        QTemporaryDir dir;
        DemoSiteOptions marked = options_;
        marked.folder = dir.filePath(QStringLiteral("marked"));
        // Area C stops 5 hours before the end, so its latest row is at 19:00 of the day before,
        // while D still reaches the end time.
        marked.stoppedArea = QStringLiteral("C");
        marked.stoppedHours = 5;
        marked.alarmChannels = QStringList{QStringLiteral("A2011011")};
        // One alarm channel, an inclinometer X in A, and two alert channels, strain points in F
        // and in C, the stopped area.
        marked.alertChannels = QStringList{QStringLiteral("F0311011"), QStringLiteral("C0311021")};
        QString error;
        QVERIFY2(writeDemoSite(marked, &error), qPrintable(error));
        // The reference site has the same seed and days, so it is the unmarked twin of this one.
        Db plain(path(QStringLiteral("ST_Data.sqlite")));
        Db events(QDir(marked.folder).filePath(QStringLiteral("ST_Data.sqlite")));

        const QString last = QStringLiteral("select max(날짜) from Area_%1");
        QCOMPARE(events.value(last.arg("C")).toString(), QStringLiteral("2024-02-29 19:00:00"));
        QCOMPARE(events.value(last.arg("D")).toString(), QStringLiteral("2024-03-01 00:00:00"));
        // The stopped area's last row is complete, as every area's last row is.
        QVERIFY(!events.value("select C0311011 from Area_C order by 날짜 desc limit 1").isNull());

        struct Crossing {
            QString area;
            QString code;
            double level; // |last reading|
        };
        // Limits of the demo types: inclinometer 25, strain 200.
        for (const Crossing& c : {Crossing{"A", "A2011011", 1.25 * 25}, Crossing{"F", "F0311011", 0.9 * 200},
                                  Crossing{"C", "C0311021", 0.9 * 200}}) {
            const QString lastValue = QStringLiteral("select \"%1\" from Area_%2 order by 날짜 desc limit 1");
            // The absolute last reading must equal the level whatever its sign: 1.25 × 25 = 31.25
            // for the alarm and 0.9 × 200 = 180 for each alert. For C, that last reading is the
            // row at 19:00.
            QVERIFY2(std::abs(std::abs(events.value(lastValue.arg(c.code, c.area)).toDouble()) - c.level) <
                         1e-9,
                     qPrintable(c.code));
            // Six hours before the area's end the channel still follows its model.
            const QString early =
                QStringLiteral("select \"%1\" from Area_%2 where 날짜 = '2024-02-29 12:00:00'");
            // At this fixed time the marked channel must still read exactly as on the plain site,
            // so the crossing is confined to later rows.
            QCOMPARE(events.value(early.arg(c.code, c.area)), plain.value(early.arg(c.code, c.area)));
        }
        const QString untouched = QStringLiteral("select sum(\"%1\") from Area_%2");
        // Sums over all rows of neighbouring channels, A's Y at the same level and F's strain
        // point 2, must match the plain site, so marking one channel leaves the others' values
        // alone.
        QCOMPARE(events.value(untouched.arg("A2011012", "A")), plain.value(untouched.arg("A2011012", "A")));
        QCOMPARE(events.value(untouched.arg("F0311021", "F")), plain.value(untouched.arg("F0311021", "F")));
    }

    void refusesBadOptions_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("days");
        // One row per bad option: an empty folder, zero days, and a folder path that names an
        // existing regular file.
        QTest::newRow("no folder") << QString() << 2;
        QTest::newRow("no days") << QStringLiteral("x") << 0;
        QTest::newRow("folder is a file") << QStringLiteral("file") << 2;
    }

    void refusesBadOptions() {
        QFETCH(QString, folder);
        QFETCH(int, days);
        // Creating the regular file on each run gives the "folder is a file" row something to
        // collide with; the other rows do not use it.
        QFile file(dir_.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        DemoSiteOptions bad = options_;
        // An empty folder stays empty instead of becoming the temporary directory itself, while
        // other names are placed inside that directory.
        bad.folder = folder.isEmpty() ? folder : dir_.filePath(folder);
        bad.days = days;
        QString error;
        // Every rejected option set must also report itself through a non-empty error.
        QVERIFY(!writeDemoSite(bad, &error));
        QVERIFY(!error.isEmpty());
    }
};

// Runs the slots under a QCoreApplication with no GUI; the moc include supplies the Q_OBJECT code
// for this class, which is declared in this file.
QTEST_GUILESS_MAIN(DemoSiteTest)
#include "test_demosite.moc"
