/*
 * Tests the inclinometer displacement computation and the profile display rules.
 * computeDisplacements takes one column per sensor, ordered X then Y for each level from the top
 * down, with one value per time; it also takes a base value per sensor, and it returns a
 * DisplacementTable whose columns keep that sensor order. profilePoints turns one time and one
 * direction of that table into depth and displacement points from the bottom up, starting with a
 * zero point at the casing bottom. ProfileRules supplies the text format and the fitted axis
 * range.
 */
#include "inclinometer/ProfileComputation.h"
#include "profiles/ProfileRules.h"

#include <cmath>
#include <QtTest>

namespace {
// NaN stands for an empty reading or a missing base value in the tests below.
const double kNull = std::nan("");

// One reading of a string of levels: X and Y of each level from the top down.
std::vector<std::vector<double>> oneReading(const std::vector<double>& sensors) {
    std::vector<std::vector<double>> columns;
    for (double v : sensors)
        columns.push_back({v});
    return columns;
}
} // namespace

class ComputationTest : public QObject {
    Q_OBJECT
private slots:
    void workedExample_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<double>>("profile"); // bottom point, bottom level, top level
        // Simple keeps each level's own difference, giving 0.5 at the bottom and 1.0 at the top;
        // cumulative adds upward, giving 0.5 then 0.5 + 1.0 = 1.5; the leading 0.0 is the bottom
        // point.
        QTest::newRow("simple") << int(DisplacementMode::Simple) << QList<double>{0.0, 0.5, 1.0};
        QTest::newRow("cumulative") << int(DisplacementMode::Cumulative) << QList<double>{0.0, 0.5, 1.5};
    }
    void workedExample() {
        QFETCH(int, mode);
        QFETCH(QList<double>, profile);
        // Two levels; X exceeds its base by 1.0 at the top and by 0.5 at the bottom.
        const std::vector<double> base{10.0, 3.0, 20.0, 4.0};
        // The sensor order is X0, Y0, X1, Y1, so top X is 11 - 10 = 1.0 and bottom X is 20.5 - 20
        // = 0.5; both Y readings equal their base.
        const DisplacementTable table =
            computeDisplacements({0.0}, oneReading({11.0, 3.0, 20.5, 4.0}), base, DisplacementMode(mode));
        InclinometerGeometry geometry;
        // With two levels the expected depths -4, -2 and 0 imply 2 m between levels, with the top
        // level at 0.
        geometry.levelCount = 2;
        const ProfilePoints points = profilePoints(table, 0, 0, geometry);
        QCOMPARE(QList<double>(points.displacement.begin(), points.displacement.end()), profile);
        QCOMPARE(QList<double>(points.depth.begin(), points.depth.end()), (QList<double>{-4.0, -2.0, 0.0}));
        const ProfilePoints y = profilePoints(table, 0, 1, geometry);
        QCOMPARE(QList<double>(y.displacement.begin(), y.displacement.end()), (QList<double>{0, 0, 0}));
    }

    void cumulativeIsTheSumOfSimpleFromTheBottomUp() {
        std::vector<std::vector<double>> readings(70);
        std::vector<double> base(70);
        for (int s = 0; s < 70; ++s) {
            // There are 70 sensors, so 35 levels, each sensor with two times; sensor 2k +
            // direction is level k.
            readings[s] = {std::sin(s * 0.7) * 3.0, s * 0.01};
            base[s] = std::cos(s * 0.3);
        }
        const auto simple = computeDisplacements({0.0, 1.0}, readings, base, DisplacementMode::Simple);
        const auto cumulative =
            computeDisplacements({0.0, 1.0}, readings, base, DisplacementMode::Cumulative);
        for (std::size_t r = 0; r < 2; ++r) {
            for (int direction = 0; direction < 2; ++direction) {
                double sum = 0.0;
                // Walking from level 34 (the bottom) up, the cumulative value at level k must
                // equal the simple values summed from the bottom through k.
                for (int k = 34; k >= 0; --k) {
                    sum += simple.columns[std::size_t(2 * k + direction)][r];
                    QVERIFY(std::fabs(cumulative.columns[std::size_t(2 * k + direction)][r] - sum) < 1e-9);
                }
            }
        }
    }

    void geometryOfThe35Levels() {
        const InclinometerGeometry geometry;
        // 35 levels spaced 2 m apart put the bottom point at -70.
        QCOMPARE(geometry.bottomDepth(), -70.0);
        DisplacementTable table =
            computeDisplacements({0.0}, std::vector<std::vector<double>>(70, {1.0}),
                                 std::vector<double>(70, 0.0), DisplacementMode::Cumulative);
        const ProfilePoints points = profilePoints(table, 0, 0, geometry);
        QCOMPARE(points.depth.size(), std::size_t(36));
        QCOMPARE(points.depth.front(), -70.0);
        QCOMPARE(points.displacement.front(), 0.0);
        QCOMPARE(points.depth[1], -68.0);
        QCOMPARE(points.depth.back(), 0.0);
        // Every level moves 1.0 - 0.0 = 1.0, so the cumulative top is 35 × 1.0 = 35.
        QCOMPARE(points.displacement.back(), 35.0);
    }

    void emptyReadingsAndMissingBaseCountAsZero() {
        // Level 0 X is empty, level 1 has no base reading: displacements equal the readings there.
        const auto table = computeDisplacements({0.0}, oneReading({kNull, 2.0, 5.0, 7.0}),
                                                {1.0, 1.0, kNull, kNull}, DisplacementMode::Simple);
        // The empty X0 counts as 0, so 0 - 1 = -1; sensors 2 and 3 have no base, so they keep
        // their raw readings 5 and 7.
        QCOMPARE(table.columns[0][0], -1.0);
        QCOMPARE(table.columns[1][0], 1.0);
        QCOMPARE(table.columns[2][0], 5.0);
        QCOMPARE(table.columns[3][0], 7.0);
        // Counted as 0, but known: the empty reading and the missing base make gaps of their levels.
        QVERIFY(table.isEmptyReading(0, 0) && !table.isEmptyReading(1, 0));
        QVERIFY(table.isBaseMissing(2) && table.isBaseMissing(3) && !table.isBaseMissing(0));
        QVERIFY(table.isGap(1, 0) && table.isGap(3, 0));
        QCOMPARE(table.emptyReadingsOf(0), 1);
        QCOMPARE(table.emptyReadingCount(), std::size_t(1));
    }

    void failingLevelIsZeroAndRestartsTheSum() {
        const double inf = std::numeric_limits<double>::infinity();
        // Three levels from the top; the middle one cannot be computed.
        const auto table = computeDisplacements({0.0}, oneReading({1.0, 1.0, inf, 0.0, 2.0, 2.0}),
                                                std::vector<double>(6, 0.0), DisplacementMode::Cumulative);
        QCOMPARE(table.columns[4][0], 2.0); // bottom
        QCOMPARE(table.columns[2][0], 0.0); // failing, both directions
        QCOMPARE(table.columns[3][0], 0.0);
        // Without the restart the top would read 1 + 0 + 2 = 3; the failed level cuts the sum off,
        // so the top keeps only its own 1.
        QCOMPARE(table.columns[0][0], 1.0); // sum restarted
        QCOMPARE(table.columns[1][0], 1.0);
    }

    void unpairedSensorIsZero() {
        const auto table =
            computeDisplacements({0.0}, oneReading({1.0, 2.0, 3.0}), {}, DisplacementMode::Simple);
        QCOMPARE(table.columns.size(), std::size_t(3));
        QCOMPARE(table.columns[2][0], 0.0);
        QCOMPARE(table.columns[0][0], 1.0);
    }

    void displayFormat_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 2.0 << "2";
        QTest::newRow("rounded") << 1.23456 << "1.235";
        QTest::newRow("trailing zeros") << -0.5 << "-0.5";
        // -0.0001 rounds to zero at three decimals and is shown without a minus sign.
        QTest::newRow("negative zero") << -0.0001 << "0";
    }
    void displayFormat() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ProfileRules::displacementText(value), text);
    }

    // A flat profile still gets a range to be drawn in, never an empty one.
    void fittedRange_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // The range is padded by a tenth of its span on each side: a span of 3 gives ±0.3, and a
        // span of 20 gives ±2; a zero span is widened by 1 on each side.
        QTest::newRow("a tenth to spare") << 0.0 << 3.0 << -0.3 << 3.3;
        QTest::newRow("all negative") << -40.0 << -20.0 << -42.0 << -18.0;
        QTest::newRow("all zero") << 0.0 << 0.0 << -1.0 << 1.0;
        QTest::newRow("one value") << -2.5 << -2.5 << -3.5 << -1.5;
    }
    void fittedRange() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        const AxisRules::Range range = ProfileRules::fittedRange({low, high});
        QVERIFY2(qFuzzyCompare(range.minimum, minimum) && qFuzzyCompare(range.maximum, maximum),
                 qPrintable(QStringLiteral("%1 .. %2").arg(range.minimum).arg(range.maximum)));
    }
};

// The test runs without a GUI because only computation and text are tested.
QTEST_GUILESS_MAIN(ComputationTest)
#include "test_computation.moc"
