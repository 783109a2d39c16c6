/*
 * Table-driven QtTest checks of two export helpers: nextSheetName, which turns a wanted sheet
 * title and the titles already in use into a usable, unique sheet name, and workbookFormatForPath,
 * which picks the workbook format from a file name. Each test slot fetches one row of its _data
 * table at a time, so every row runs as its own case and is reported under the row's name.
 */
#include "export/SheetNames.h"
#include "export/WorkbookExport.h"

#include <QtTest>

class SheetNameTest : public QObject {
    Q_OBJECT
private slots:
    void nextSheetName_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        const QString area = QStringLiteral("단순 변위");
        QTest::newRow("free name kept") << area << QStringList{} << area;
        QTest::newRow("second sheet") << area << QStringList{area} << QStringLiteral("단순 변위 (2)");
        QTest::newRow("third sheet") << area << QStringList{area, QStringLiteral("단순 변위 (2)")}
                                     << QStringLiteral("단순 변위 (3)");
        QTest::newRow("taken ignoring case") << "Data" << QStringList{"DATA"} << "Data (2)";
        QTest::newRow("all types, trailing All")
            << "출입구1 INC_1 All" << QStringList{} << "출입구1 INC_1 All";
        QTest::newRow("forbidden characters") << "A/B:C*D?[E]\\F" << QStringList{} << "A_B_C_D__E__F";
        QTest::newRow("control character") << "a\tb" << QStringList{} << "a_b";
        QTest::newRow("apostrophes at the ends") << "'quoted'" << QStringList{} << "_quoted_";
        QTest::newRow("apostrophe inside kept") << "it's" << QStringList{} << "it's";
        QTest::newRow("empty") << "" << QStringList{} << "Sheet";
        QTest::newRow("blank") << "   " << QStringList{} << "Sheet";
        QTest::newRow("reserved History") << "history" << QStringList{} << "history (2)";
        const QString latin40 = QString("abcdefghij").repeated(4);
        // The length is capped at 31 UTF-16 units. When a suffix is needed, the base is cut first:
        // 27 units plus the four of " (2)" give 31.
        QTest::newRow("cut to 31") << latin40 << QStringList{} << latin40.left(31);
        QTest::newRow("cut before the suffix")
            << latin40 << QStringList{latin40.left(31)} << latin40.left(27) + " (2)";
        const QString hangul35 = QStringLiteral("가").repeated(35);
        QTest::newRow("Hangul counts characters") << hangul35 << QStringList{} << hangul35.left(31);
        // The emoji is one surrogate pair in units 30 and 31, so a plain cut at 31 would split it.
        // The expected name drops the whole pair and keeps 30 units.
        const QString emoji = QString("a").repeated(30) + QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("surrogate pair not split") << emoji << QStringList{} << QString("a").repeated(30);
        // Cutting to 31 leaves 30 a's and an apostrophe at the new end, which is then replaced, so
        // the end-apostrophe rule applies after the cut.
        QTest::newRow("ending apostrophe after cut")
            << QString("a").repeated(30) + "'b" << QStringList{} << QString("a").repeated(30) + "_";
    }
    void nextSheetName() {
        QFETCH(QString, base);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        QCOMPARE(::nextSheetName(base, taken), expected);
    }

    // Only the final suffix counts, compared without case. Any other ending, or xlsx followed by
    // .bak, must not give Xlsx.
    void formatFollowsName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("xlsx");
        QTest::newRow("xlsx") << "Data.xlsx" << true;
        QTest::newRow("upper case XLSX") << "DATA.XLSX" << true;
        QTest::newRow("xls") << "Data.xls" << false;
        QTest::newRow("upper case XLS") << "변위.XLS" << false;
        QTest::newRow("other ending") << "Data.txt" << false;
        QTest::newRow("xlsx inside the name") << "a.xlsx.bak" << false;
    }
    void formatFollowsName() {
        QFETCH(QString, path);
        QFETCH(bool, xlsx);
        QCOMPARE(workbookFormatForPath(path) == WorkbookFormat::Xlsx, xlsx);
    }
};

QTEST_GUILESS_MAIN(SheetNameTest)
#include "test_sheetnames.moc"
