/*
 * Tests the pure search helpers: choosing and titling sensor channels from a table's column names
 * against a code-to-title catalogue, the text for a channel within a sensor type, the workbook
 * file name taken from a save-dialog filter, and the text of a reading. Each check is data driven,
 * with a _data slot that fills rows and a matching slot that fetches one row and compares the
 * result.
 */
#include "search/SearchChannels.h"
#include "search/SensorPanelText.h"
#include "search/WorkbookFileName.h"

#include <cmath>
#include <QtTest>

namespace {

using Columns = QList<Statements::ChannelColumn>;

// Turns each chosen column into "code=title", so a failing comparison prints both the order and
// the titles in readable form.
QStringList describe(const Columns& columns) {
    QStringList out;
    for (const auto& column : columns)
        out << column.code + QLatin1Char('=') + column.title;
    return out;
}

// Each test chooses from this catalogue. It holds X and Y pairs with the same title, a
// nine-character code that starts with an eight-character one, and titles with brackets and
// quotes.
const QList<CatalogueChannel> kCatalogue = {
    {"A0801010", "LC [1]"},  {"A0801013", "LC 1 \"3\""}, {"A2011011", "INC Xx-1"}, {"A2011012", "INC Xx-1"},
    {"A20110121", "longer"}, {"A2011021", "INC X-2"},    {"A2011022", "INC X-2"},
};

} // namespace

class SearchLogicTest : public QObject {
    Q_OBJECT
private slots:
    void choosesChannels_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("allTypes");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("expected");

        // One table serves the first four rows. It is out of order and holds a non-code column and
        // a code that is absent from the catalogue.
        const QStringList table = {"A2011022", "날짜",     "A0801013", "A2011011",
                                   "A0801010", "A2011012", "A2011021", "Z9999990"};
        // With every type allowed, the non-code column is dropped, the rest are sorted by code, Y
        // channels keep their catalogue titles, and Z9999990 falls back to its own code as title.
        QTest::newRow("all types, code order, Y names unchanged, missing row headed by code")
            << table << true << 0
            << QStringList{"A0801010=LC [1]",   "A0801013=LC 1 \"3\"", "A2011011=INC Xx-1",
                           "A2011012=INC Xx-1", "A2011021=INC X-2",    "A2011022=INC X-2",
                           "Z9999990=Z9999990"};
        // With type 20 only the A20 columns are kept. A2011012 takes the title of A2011011, "INC
        // Xx-1", and only the capital X becomes Y, giving "INC Yx-1"; A2011022 likewise becomes
        // "INC Y-2".
        QTest::newRow("inclinometer: Y channels take X names with upper-case X turned to Y")
            << table << false << 20
            << QStringList{"A2011011=INC Xx-1", "A2011012=INC Yx-1", "A2011021=INC X-2", "A2011022=INC Y-2"};
        QTest::newRow("load cell keeps its names")
            << table << false << 8 << QStringList{"A0801010=LC [1]", "A0801013=LC 1 \"3\""};
        // No column carries type 3, so the result is empty with no error.
        QTest::newRow("type without columns") << table << false << 3 << QStringList{};
        QTest::newRow("table without sensor columns") << QStringList{"날짜"} << true << 0 << QStringList{};
        // Codes missing from the catalogue are titled by their own code, and lower-case b still
        // sorts between A and C.
        QTest::newRow("order ignores case")
            << QStringList{"b0500010", "A0500010", "C0500010"} << false << 5
            << QStringList{"A0500010=A0500010", "b0500010=b0500010", "C0500010=C0500010"};
        // "A201101" matches A2011011 and A20110121 by prefix; the earlier catalogue entry gives
        // the title, while the column keeps its own name as code.
        QTest::newRow("a column name that is a prefix of codes takes the first such code")
            << QStringList{"A201101"} << true << 0 << QStringList{"A201101=INC Xx-1"};
    }
    void choosesChannels() {
        QFETCH(QStringList, fields);
        QFETCH(bool, allTypes);
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        const ChannelSelection selection = chooseChannels(fields, kCatalogue, TypeChoice{allTypes, type});
        QVERIFY2(selection.error.isEmpty(), qPrintable(selection.error));
        QCOMPARE(describe(selection.channels), expected);
    }

    void rejectsColumnNamesWithoutNumbers_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("allTypes");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("fails");
        // The rows show which characters must be digits: positions two and three for the type, and
        // the last character for type 20, but not for type 8.
        QTest::newRow("type digits with a type chosen") << QStringList{"AX011011"} << false << 20 << true;
        QTest::newRow("channel digit with type 20") << QStringList{"A201101Y"} << false << 20 << true;
        QTest::newRow("channel digit with another type") << QStringList{"A080101Y"} << false << 8 << false;
        // With every type allowed, no name is checked, so even "ID" passes with no error.
        QTest::newRow("anything goes with All") << QStringList{"AX01101Y", "ID"} << true << 0 << false;
    }
    void rejectsColumnNamesWithoutNumbers() {
        QFETCH(QStringList, fields);
        QFETCH(bool, allTypes);
        QFETCH(int, type);
        QFETCH(bool, fails);
        const ChannelSelection selection = chooseChannels(fields, kCatalogue, TypeChoice{allTypes, type});
        QCOMPARE(!selection.error.isEmpty(), fails);
    }

    void channelTexts_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        // Channel 0 gives the combined text whatever the type.
        QTest::newRow("combined load cell") << 0 << 8 << "통합";
        QTest::newRow("combined inclinometer") << 0 << 20 << "통합";
        QTest::newRow("load cell port 3") << 3 << 8 << "3 포트";
        QTest::newRow("load cell port 1") << 1 << 8 << "1 포트";
        // For types 2, 9, 12, 20 and 28 the rows expect axis texts: channel 1 reads X, and
        // channels 2, 3 and 9 read Y.
        QTest::newRow("type 2 X") << 1 << 2 << "X축";
        QTest::newRow("type 2 digit 3") << 3 << 2 << "Y축";
        QTest::newRow("type 9 X") << 1 << 9 << "X축";
        QTest::newRow("type 12 Y") << 2 << 12 << "Y축";
        QTest::newRow("inclinometer X") << 1 << 20 << "X축";
        QTest::newRow("inclinometer Y") << 2 << 20 << "Y축";
        QTest::newRow("type 28 digit 9") << 9 << 28 << "Y축";
        // Type 15 falls back to the port text, as load cells do.
        QTest::newRow("type 15 is not two-axis here") << 2 << 15 << "2 포트";
    }
    void channelTexts() {
        QFETCH(int, channel);
        QFETCH(int, type);
        QFETCH(QString, expected);
        QCOMPARE(channelText(channel, type), expected);
    }

    // The save dialog may hand back a name without an ending; the chosen filter then decides it.
    void workbookPathsTakeTheFilterEnding_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        const QString xlsx = QStringLiteral("Excel 통합문서 (*.xlsx)");
        const QString xls = QStringLiteral("Excel 97-2003 통합 문서(*.xls)");
        QTest::newRow("no ending, xlsx chosen") << "out/Data" << xlsx << "out/Data.xlsx";
        QTest::newRow("no ending, xls chosen") << "out/Data" << xls << "out/Data.xls";
        QTest::newRow("typed xls wins over the filter") << "out/Data.xls" << xlsx << "out/Data.xls";
        QTest::newRow("typed ending in capitals") << "out/Data.XLSX" << xls << "out/Data.XLSX";
        // Only a dot after the last slash may start an ending; the dot in "v1.2" does not count.
        QTest::newRow("a dot in the folder is no ending") << "out/v1.2/Data" << xlsx << "out/v1.2/Data.xlsx";
        // Only .xls and .xlsx, matched in any case, count as typed endings; any other ending stays
        // and the filter's ending is added after it.
        QTest::newRow("another ending is no workbook ending")
            << "out/Data.2026" << xls << "out/Data.2026.xls";
        // The trailing dot is reused rather than doubled, so "Data." becomes "Data.xlsx".
        QTest::newRow("a trailing dot") << "out/Data." << xlsx << "out/Data.xlsx";
        // With no "(*.ext)" pattern in the filter, there is no ending to add.
        QTest::newRow("a filter without a pattern leaves the name") << "out/Data"
                                                                    << "Excel"
                                                                    << "out/Data";
    }
    void workbookPathsTakeTheFilterEnding() {
        QFETCH(QString, path);
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(workbookPathWithEnding(path, filter), expected);
    }

    void readingTexts() {
        // Readings are printed with three decimals and rounded, so -12.34567 becomes -12.346. NaN
        // gives an empty string, not "nan".
        QCOMPARE(readingText(1.5), QStringLiteral("1.500"));
        QCOMPARE(readingText(0.25), QStringLiteral("0.250"));
        QCOMPARE(readingText(-12.34567), QStringLiteral("-12.346"));
        QCOMPARE(readingText(std::nan("")), QString());
    }
};

// None of these helpers needs a window, so the test runs on a core application.
QTEST_GUILESS_MAIN(SearchLogicTest)
#include "test_search_logic.moc"
