/*
 * Checks the chart window's helper functions in ChartLogic and its two INI-backed stores,
 * ChartRange and SeriesColors. Each test makes its own file in a QTemporaryDir, so no run shares
 * state. The code-string helpers get their rows through QFETCH and QTEST. The INI tests write,
 * reload, edit the file by hand with IniFile and reload again. That shows values survive a round
 * trip and that a hand edit wins over what was stored.
 */
#include "charts/ChartLogic.h"
#include "charts/ChartSettings.h"
#include "platform/IniFile.h"
#include "plot/PlotTime.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ChartLogic;

class ChartLogicTest : public QObject {
    Q_OBJECT
private slots:
    void leafChannels_data();
    void leafChannels();
    void lookupAndDigit_data();
    void lookupAndDigit();
    void seriesTypes();
    void timeAxisSteps();
    void pointOptionsFromEtc_data();
    void pointOptionsFromEtc();
    void colorNumbers();
    void chartRangeFirstRunAndReread();
    void seriesColorsKeptAndHandEdited();
    void newColourUnlikeTheAreasStoredOnes();
};

void ChartLogicTest::leafChannels_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("codes");
    // A load-cell first channel expands to four codes whose last digit runs 0 to 3. Types 2, 15,
    // 22 and 28 give two codes, and the strain gauge and water level give only the code itself.
    QTest::newRow("load cell: four") << "C0801011" << 8
                                     << QStringList{"C0801010", "C0801011", "C0801012", "C0801013"};
    QTest::newRow("type 2: two") << "C0201011" << 2 << QStringList{"C0201011", "C0201012"};
    QTest::newRow("type 15: two") << "C1501011" << 15 << QStringList{"C1501011", "C1501012"};
    QTest::newRow("type 22: two") << "C2201013" << 22 << QStringList{"C2201013", "C2201012"};
    QTest::newRow("type 28: two") << "C2801011" << 28 << QStringList{"C2801011", "C2801012"};
    QTest::newRow("strain gauge: one") << "C0301011" << 3 << QStringList{"C0301011"};
    QTest::newRow("water level: one") << "G0501021" << 5 << QStringList{"G0501021"};
}

void ChartLogicTest::leafChannels() {
    QFETCH(QString, first);
    QFETCH(int, type);
    QFETCH(QStringList, codes);
    QCOMPARE(leafChannelCodes(first, type), codes);
}

void ChartLogicTest::lookupAndDigit_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<int>("digit");
    // For types 9 and 12 a trailing X, Y or Z is cut from the lookup name and becomes digit 1, 2
    // or 3.
    QTest::newRow("9 Y") << "T1Y" << 9 << "T1" << 2;
    QTest::newRow("12 Z") << "T1Z" << 12 << "T1" << 3;
    QTest::newRow("12 X") << "T1X" << 12 << "T1" << 1;
    // Types 2 and 22 keep the full name but still take their digit from the letter. Type 3 ignores
    // the letter and gets digit 1, as does an empty name.
    QTest::newRow("2 Y keeps name") << "S1Y" << 2 << "S1Y" << 2;
    QTest::newRow("22 Z") << "S1Z" << 22 << "S1Z" << 3;
    QTest::newRow("3 Y is no axis") << "S1Y" << 3 << "S1Y" << 1;
    QTest::newRow("9 empty name") << "" << 9 << "" << 1;
}

void ChartLogicTest::lookupAndDigit() {
    QFETCH(QString, name);
    QFETCH(int, type);
    QTEST(lookupName(name, type), "lookup");
    QTEST(channelDigit(name, type), "digit");
}

void ChartLogicTest::seriesTypes() {
    QVERIFY(!hasSeries(12) && !hasSeries(20) && !hasSeries(22));
    QVERIFY(hasSeries(3) && hasSeries(8) && hasSeries(9));
    QVERIFY(isExcludedTypeName(QStringLiteral("지중경사계")) &&
            isExcludedTypeName(QStringLiteral("내공변위계")) &&
            isExcludedTypeName(QStringLiteral("도상침하계")));
    QVERIFY(!isExcludedTypeName(QStringLiteral("하중계")));
}

void ChartLogicTest::timeAxisSteps() {
    const double t0 = 1'700'000'000'000.0;
    // A 100-minute span widened by one step covers 105 minutes, and narrowed it covers 95.
    // spanMinutes turns a 90.4-minute span into 90.
    const Range r = AxisRules::widened({t0, t0 + 100 * kMsPerMinute});
    QCOMPARE(spanMinutes(r), 105);
    QCOMPARE(spanMinutes(AxisRules::narrowed({t0, t0 + 100 * kMsPerMinute})), 95);
    QCOMPARE(spanMinutes({t0, t0 + 90.4 * kMsPerMinute}), 90);
}

void ChartLogicTest::pointOptionsFromEtc_data() {
    QTest::addColumn<int>("etc");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("size");
    // The rows expect bit 128 to switch the points on and the low bits to give the size. 133 is
    // 128 + 5, 6 has no 128 bit, and in 256 + 128 + 16 + 3 neither 256 nor 16 reaches the size.
    QTest::newRow("133") << 133 << true << 5;
    QTest::newRow("6") << 6 << false << 6;
    QTest::newRow("high bits ignored") << (256 + 128 + 16 + 3) << true << 3;
}

void ChartLogicTest::pointOptionsFromEtc() {
    QFETCH(int, etc);
    const PointOptions options = pointOptions(etc);
    QTEST(options.visible, "visible");
    QTEST(options.size, "size");
}

void ChartLogicTest::colorNumbers() {
    // A colour number packs red + green·256 + blue·65536. So 16119543 is 0xF5F6F7, whose low byte
    // 0xF7 is the red.
    QCOMPARE(colorNumber(QColor(1, 2, 3)), qint64(1 + 2 * 256 + 3 * 65536));
    QCOMPARE(colorFromNumber(16119543), QColor(0xF7, 0xF6, 0xF5));
    QCOMPARE(decimalText(-24), QStringLiteral("-24"));
    QCOMPARE(decimalText(2.5), QStringLiteral("2.5"));
    QCOMPARE(readDecimal(QStringLiteral("x"), 7.5), 7.5);
}

void ChartLogicTest::chartRangeFirstRunAndReread() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("client.INI"));
    // With no file yet, the load returns -24, 24 and 60 minutes rather than the -25 and 25 passed
    // in. It also writes them into a [ChartRange] section that the lines below read back.
    ChartRange first = loadChartRange(path, -25, 25);
    QCOMPARE(first.vMin, -24.0);
    QCOMPARE(first.vMax, 24.0);
    QCOMPARE(first.mTime, 60);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close(); // Windows replaces no file that is open
    QVERIFY(text.contains(QStringLiteral("[ChartRange]")));
    QVERIFY(text.contains(QStringLiteral("VMin=-24")) || text.contains(QStringLiteral("VMin = -24")));
    QString error;
    // Non-whole values saved and reloaded with the same defaults come back unchanged, so stored
    // values win over the defaults.
    QVERIFY2(saveChartRange(path, {-3.5, 7.25, 90}, &error), qPrintable(error));
    const ChartRange again = loadChartRange(path, -25, 25);
    QCOMPARE(again.vMin, -3.5);
    QCOMPARE(again.vMax, 7.25);
    QCOMPARE(again.mTime, 90);
}

void ChartLogicTest::seriesColorsKeptAndHandEdited() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("client.INI"));
    QColor firstColor;
    {
        // The first instance picks a colour for the channel and saves it. The second instance,
        // reading the same file, must return that very colour.
        SeriesColors colors(path);
        firstColor = colors.colorFor(QStringLiteral("C"), QStringLiteral("C0301011"));
        QVERIFY(colors.save());
    }
    {
        SeriesColors colors(path);
        QCOMPARE(colors.colorFor(QStringLiteral("C"), QStringLiteral("C0301011")), firstColor);
    }
    {
        // The section is the area letter followed by "Series Color", with one key per channel
        // code. Writing 255 by hand, which is red alone in the packed number, must change what
        // colorFor returns.
        IniFile ini(path);
        QCOMPARE(ini.keys(QStringLiteral("CSeries Color")), QStringList{QStringLiteral("C0301011")});
        ini.setValue(QStringLiteral("CSeries Color"), QStringLiteral("C0301011"), QStringLiteral("255"));
        QVERIFY(ini.save(QStringLiteral("설정")));
    }
    SeriesColors colors(path);
    QCOMPARE(colors.colorFor(QStringLiteral("C"), QStringLiteral("C0301011")), QColor(Qt::red));
}

void ChartLogicTest::newColourUnlikeTheAreasStoredOnes() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("client.INI"));
    QColor firstNew;
    {
        SeriesColors colors(path);
        // No save here. This is the first pick for an area with no stored colours, and area D must
        // get it below.
        firstNew = colors.colorFor(QStringLiteral("C"), QStringLiteral("C0301011"));
    }
    // A colour stored by hand (close to the first new one) in area C, none in area D.
    const QColor handPicked(firstNew.red() + 8, firstNew.green(), firstNew.blue());
    {
        // The stored colour sits 8 red steps from firstNew, so a new pick for C0301011 has to move
        // well away from it.
        IniFile ini(path);
        ini.setValue(QStringLiteral("CSeries Color"), QStringLiteral("C0501011"),
                     QString::number(colorNumber(handPicked)));
        QVERIFY(ini.save(QStringLiteral("설정")));
    }
    SeriesColors colors(path);
    const QColor inC = colors.colorFor(QStringLiteral("C"), QStringLiteral("C0301011"));
    const auto apart = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // The summed red, green and blue gap must exceed 60. Meanwhile the hand-picked colour itself
    // comes back unchanged, and area D, with nothing stored, still gets firstNew.
    QVERIFY2(apart(inC, handPicked) > 60, qPrintable(inC.name() + handPicked.name()));
    QCOMPARE(colors.colorFor(QStringLiteral("C"), QStringLiteral("C0501011")), handPicked);
    QCOMPARE(colors.colorFor(QStringLiteral("D"), QStringLiteral("D0301011")), firstNew);
}

QTEST_GUILESS_MAIN(ChartLogicTest)
#include "test_chart_logic.moc"
