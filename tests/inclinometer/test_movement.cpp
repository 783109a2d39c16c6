#include "inclinometer/MovementComputation.h"
#include "profiles/MovementPage.h"
#include "profiles/MovementSeries.h"
#include "profiles/MovementTables.h"
#include "support/RecordingDialogs.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

namespace {
const double kNaN = std::nan("");
constexpr double kDay = 86'400'000.0;
// 2026-03-01 00:00 as wall-clock milliseconds: rates must hold at real dates, not only near zero.
constexpr double kStart = 1'772'323'200'000.0;

std::vector<double> timesEvery(double minutes, int count) {
    std::vector<double> times(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        times[std::size_t(i)] = kStart + i * minutes * 60'000.0;
    return times;
}

std::vector<double> line(const std::vector<double>& times, double mmPerDay, double offset) {
    std::vector<double> values;
    for (double t : times)
        values.push_back(offset + mmPerDay * (t - kStart) / kDay);
    return values;
}

// Two levels (top, bottom) over the given rows; readings[sensor][row].
DisplacementTable twoLevels(const std::vector<std::vector<double>>& readings, DisplacementMode mode) {
    std::vector<double> times(readings[0].size());
    std::iota(times.begin(), times.end(), 0.0);
    return computeDisplacements(times, readings, std::vector<double>(readings.size(), 0.0), mode);
}
} // namespace

class MovementTest : public QObject {
    Q_OBJECT
private slots:
    // Straight-line creep gives its slope at every reading whose window is covered, whatever the window,
    // the spacing of the readings or the direction; the first half window has no rate yet.
    void straightCreepGivesItsSlope_data() {
        QTest::addColumn<double>("mmPerDay");
        QTest::addColumn<double>("windowDays");
        QTest::addColumn<double>("everyMinutes");
        QTest::newRow("1 day, every 10 minutes") << 0.05 << 1.0 << 10.0;
        QTest::newRow("7 days, every 10 minutes") << 0.05 << 7.0 << 10.0;
        QTest::newRow("30 days, hourly, moving back") << -0.2 << 30.0 << 60.0;
        QTest::newRow("7 days, weekly readings") << 1.5 << 7.0 << 7 * 1440.0;
        QTest::newRow("standing still") << 0.0 << 7.0 << 10.0;
    }
    void straightCreepGivesItsSlope() {
        QFETCH(double, mmPerDay);
        QFETCH(double, windowDays);
        QFETCH(double, everyMinutes);
        const auto times = timesEvery(everyMinutes, int(90 * 1440 / everyMinutes));
        const auto rates = Movement::rollingRate(times, line(times, mmPerDay, 12.5), windowDays);
        QCOMPARE(rates.size(), times.size());
        int defined = 0;
        for (std::size_t i = 0; i < times.size(); ++i) {
            const bool covered = times[i] - kStart >= windowDays * kDay / 2;
            QCOMPARE(std::isfinite(rates[i]), covered);
            if (covered) {
                QVERIFY2(std::fabs(rates[i] - mmPerDay) < 1e-6, qPrintable(QString::number(rates[i])));
                ++defined;
            }
        }
        QVERIFY(defined > 0);
        QVERIFY(std::fabs(Movement::latestRate(times, line(times, mmPerDay, 12.5), windowDays) - mmPerDay) <
                1e-9);
        QVERIFY(
            std::fabs(Movement::slopePerDay(times, line(times, mmPerDay, 3), times.front(), times.back()) -
                      mmPerDay) < 1e-9);
    }

    // A step of 10 mm: no rate before it or once the window has passed it, a rate while the window
    // holds it, largest with the step in the middle of the window.
    void aStepMovesTheRateOnlyWhileTheWindowHoldsIt() {
        const auto times = timesEvery(60, 40 * 24);
        std::vector<double> values(times.size(), 0.0);
        const std::size_t step = 20 * 24;
        std::fill(values.begin() + std::ptrdiff_t(step), values.end(), 10.0);
        const auto rates = Movement::rollingRate(times, values, 7.0);
        QCOMPARE(rates[step - 1], 0.0);
        QVERIFY(std::fabs(rates[step + 7 * 24 + 1]) < 1e-9);
        QVERIFY(rates[step] > 0);
        const auto peak = std::max_element(rates.begin() + std::ptrdiff_t(step),
                                           rates.begin() + std::ptrdiff_t(step + 7 * 24));
        QVERIFY(std::abs(int(peak - rates.begin()) - int(step + 7 * 24 / 2)) <= 1);
        // A least-squares line, not the difference of two readings: 10 mm over 7 days would be 1.43.
        QVERIFY2(*peak > 2.0 && *peak < 2.3, qPrintable(QString::number(*peak)));
    }

    // Empty and non-finite readings are skipped, never taken as zero: the creep still shows its slope,
    // and the skipped readings themselves have no rate.
    void gapsAndNonFiniteReadingsAreSkipped_data() {
        QTest::addColumn<double>("bad");
        QTest::addColumn<int>("every");
        QTest::newRow("an empty reading") << kNaN << 1000;
        QTest::newRow("every third reading empty") << kNaN << 3;
        QTest::newRow("infinite readings") << double(INFINITY) << 7;
    }
    void gapsAndNonFiniteReadingsAreSkipped() {
        QFETCH(double, bad);
        QFETCH(int, every);
        const auto times = timesEvery(10, 30 * 144);
        auto values = line(times, 0.3, 40.0);
        for (std::size_t i = 500; i < values.size(); i += std::size_t(every))
            values[i] = bad;
        const auto rates = Movement::rollingRate(times, values, 1.0);
        // The table's latest rate is the chart's last one, worked out over the last window alone.
        QVERIFY(std::fabs(Movement::latestRate(times, values, 1.0) - Movement::latestFinite(rates).value) <
                1e-9);
        for (std::size_t i = 144; i < values.size(); ++i) {
            if (!std::isfinite(values[i]))
                QVERIFY(std::isnan(rates[i]));
            else
                QVERIFY2(std::fabs(rates[i] - 0.3) < 1e-6, qPrintable(QString::number(i)));
        }
        QVERIFY(std::fabs(Movement::slopePerDay(times, values, times.front(), times.back()) - 0.3) < 1e-9);
    }

    // A window without two readings has no rate: a long gap in the readings leaves a gap in the rate.
    void aLongGapHasNoRate() {
        auto times = timesEvery(60, 24 * 20);
        auto values = line(times, 1.0, 0.0);
        for (std::size_t i = 24 * 5; i < 24 * 10; ++i)
            values[i] = kNaN;
        const auto rates = Movement::rollingRate(times, values, 1.0);
        QVERIFY(std::isnan(rates[24 * 10])); // the first reading after 5 empty days stands alone
        // A period shorter than half the window has no latest rate; a last reading standing alone after a
        // long gap has none either, so the latest rate is that of the last reading before the gap.
        QVERIFY(std::isnan(Movement::latestRate(times, values, 60.0)));
        auto ending = values;
        std::fill(ending.begin() + 24 * 12, ending.end() - 1, kNaN);
        const Movement::Latest last = Movement::latestFinite(Movement::rollingRate(times, ending, 3.0));
        QCOMPARE(last.index, 24 * 12 - 1);
        QVERIFY(std::fabs(Movement::latestRate(times, ending, 3.0) - last.value) < 1e-9);
        QVERIFY(std::isnan(Movement::slopePerDay(times, values, times[24 * 6], times[24 * 9])));
    }

    void azimuthInEveryQuadrantAndOnTheAxes_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("degrees");
        QTest::newRow("+X") << 2.0 << 0.0 << 0.0;
        QTest::newRow("+X, Y a negative zero") << 2.0 << -0.0 << 0.0;
        QTest::newRow("+X, Y a hair below") << 2.0 << -1e-300 << 0.0;
        QTest::newRow("first quadrant") << 1.0 << 1.0 << 45.0;
        QTest::newRow("+Y") << 0.0 << 3.0 << 90.0;
        QTest::newRow("second quadrant") << -1.0 << std::sqrt(3.0) << 120.0;
        QTest::newRow("-X") << -1.0 << 0.0 << 180.0;
        QTest::newRow("-X, Y a negative zero") << -1.0 << -0.0 << 180.0;
        QTest::newRow("third quadrant") << -1.0 << -1.0 << 225.0;
        QTest::newRow("-Y") << 0.0 << -0.5 << 270.0;
        QTest::newRow("fourth quadrant") << std::sqrt(3.0) << -1.0 << 330.0;
    }
    void azimuthInEveryQuadrantAndOnTheAxes() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, degrees);
        const double azimuth = Movement::azimuthDegrees(x, y);
        QVERIFY2(std::fabs(azimuth - degrees) < 1e-9, qPrintable(QString::number(azimuth, 'g', 17)));
        QVERIFY(azimuth >= 0.0 && azimuth < 360.0);
        QVERIFY(std::fabs(Movement::resultant(x, y) - std::hypot(x, y)) < 1e-12);
    }

    void noDirectionWithoutMovement() {
        QVERIFY(std::isnan(Movement::azimuthDegrees(0.0, 0.0)));
        QVERIFY(std::isnan(Movement::azimuthDegrees(kNaN, 1.0)));
        QVERIFY(std::isnan(Movement::resultant(1.0, kNaN)));
        QCOMPARE(Movement::resultant(3.0, -4.0), 5.0);
    }

    // An empty reading is a gap of its own level, and in cumulative mode of every level above it; the
    // grid's table keeps 0 there, the history does not.
    void emptyReadingsAreGapsInTheHistory_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("topHasGap");
        QTest::newRow("simple") << int(DisplacementMode::Simple) << false;
        QTest::newRow("cumulative") << int(DisplacementMode::Cumulative) << true;
    }
    void emptyReadingsAreGapsInTheHistory() {
        QFETCH(int, mode);
        QFETCH(bool, topHasGap);
        // Top X, top Y, bottom X, bottom Y over three readings; the bottom's Y is empty at the second.
        const DisplacementTable table =
            twoLevels({{1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {4, kNaN, 4}}, DisplacementMode(mode));
        QCOMPARE(table.columns[3][1], 0.0);
        const auto bottom = Movement::levelHistory(table, 1);
        QVERIFY(std::isnan(bottom.x[1]) && std::isnan(bottom.y[1]) && std::isnan(bottom.resultant[1]));
        QCOMPARE(bottom.resultant[2], std::hypot(1.0, 4.0));
        const auto top = Movement::levelHistory(table, 0);
        QCOMPARE(std::isnan(top.x[1]), topHasGap);
        QCOMPARE(top.x[2], mode == int(DisplacementMode::Simple) ? 3.0 : 4.0);
        // The casing top's path is the same in both modes: every level's movement summed.
        const auto casingTop = Movement::topHistory(table);
        QCOMPARE(casingTop.x[2], 4.0);
        QCOMPARE(casingTop.y[2], 4.0);
        QVERIFY(std::isnan(casingTop.x[1]));
        // The resultant profile of a reading, bottom point first: the gap leaves its level out.
        InclinometerGeometry geometry;
        geometry.levelCount = 2;
        const Movement::ResultantProfile gapRow = Movement::resultantProfile(table, 1, geometry);
        QCOMPARE(gapRow.depth, (std::vector<double>{-4.0, -2.0, 0.0}));
        QVERIFY(std::isnan(gapRow.magnitude[1]) && std::isnan(gapRow.azimuth[1]) &&
                std::isnan(gapRow.azimuth[0]));
        QCOMPARE(gapRow.magnitude[2], topHasGap ? std::nan("") : 2.0);
        const Movement::ResultantProfile full = Movement::resultantProfile(table, 2, geometry);
        QCOMPARE(full.magnitude[1], std::hypot(1.0, 4.0));
        QCOMPARE(full.azimuth[2], mode == int(DisplacementMode::Simple) ? 0.0 : 45.0);
    }

    // An azimuth profile turning across north breaks at the edge of the axis where it crosses, rather
    // than sweeping over the whole 0-360 axis; other turns and gaps stay as they are.
    void azimuthBreaksWhereItCrossesNorth_data() {
        QTest::addColumn<QList<double>>("azimuth");
        QTest::addColumn<QList<double>>("expectedAzimuth");
        QTest::addColumn<QList<double>>("expectedDepth");
        // Depths -3, -2, -1, 0 (bottom first).
        QTest::newRow("rising through north")
            << QList<double>{kNaN, 340, 20, 30} << QList<double>{kNaN, 340, 360, kNaN, 0, 20, 30}
            << QList<double>{-3, -2, -1.5, -1.5, -1.5, -1, 0};
        QTest::newRow("falling through north")
            << QList<double>{kNaN, 10, 10, 290} << QList<double>{kNaN, 10, 10, 0, kNaN, 360, 290}
            << QList<double>{-3, -2, -1, -0.875, -0.875, -0.875, 0};
        QTest::newRow("wide turn the short way")
            << QList<double>{10, 170, 340, 200} << QList<double>{10, 170, 340, 200}
            << QList<double>{-3, -2, -1, 0};
        QTest::newRow("gap between") << QList<double>{350, kNaN, 10, 10} << QList<double>{350, kNaN, 10, 10}
                                     << QList<double>{-3, -2, -1, 0};
    }
    void azimuthBreaksWhereItCrossesNorth() {
        QFETCH(QList<double>, azimuth);
        QFETCH(QList<double>, expectedAzimuth);
        QFETCH(QList<double>, expectedDepth);
        const Movement::AzimuthTrace trace =
            Movement::azimuthTrace(std::vector<double>(azimuth.begin(), azimuth.end()), {-3, -2, -1, 0});
        QCOMPARE(QList<double>(trace.depth.begin(), trace.depth.end()), expectedDepth);
        QCOMPARE(qsizetype(trace.azimuth.size()), expectedAzimuth.size());
        for (qsizetype i = 0; i < expectedAzimuth.size(); ++i)
            QVERIFY2(std::isnan(expectedAzimuth[i]) ? std::isnan(trace.azimuth[std::size_t(i)])
                                                    : trace.azimuth[std::size_t(i)] == expectedAzimuth[i],
                     qPrintable(QString::number(i)));
    }

    // A level that has hardly moved gets no direction; its magnitude stays.
    void tinyMovementHasNoDirection() {
        const DisplacementTable table =
            twoLevels({{0.3, 3}, {0.2, 0}, {0.1, 0}, {-0.1, 0}}, DisplacementMode::Simple);
        InclinometerGeometry geometry;
        geometry.levelCount = 2;
        const Movement::ResultantProfile small = Movement::resultantProfile(table, 0, geometry);
        QCOMPARE(small.magnitude[2], std::hypot(0.3, 0.2));
        QVERIFY(std::isnan(small.azimuth[1]) && std::isnan(small.azimuth[2]));
        const Movement::ResultantProfile moved = Movement::resultantProfile(table, 1, geometry);
        QCOMPARE(moved.azimuth[2], 0.0);
    }

    // The rate shown beside X and Y is the speed of the movement, sqrt(vx^2 + vy^2): a casing sliding
    // across at 1 mm/day each way moves at 1.414 mm/day. A rate that rounds to nothing reads "0.0000",
    // and a level without a rate says why.
    void latestRatesShowTheSpeedAndSayWhyOneIsMissing() {
        const std::vector<double> times = timesEvery(24 * 60, 10);
        std::vector<std::vector<double>> readings{line(times, 1, 0),
                                                  line(times, -1, 0),
                                                  line(times, -1e-6, 0),
                                                  line(times, 0, 0),
                                                  std::vector<double>(10, kNaN),
                                                  std::vector<double>(10, kNaN)};
        DisplacementTable table =
            computeDisplacements(times, readings, {0, 0, 0, 0, 0, 0}, DisplacementMode::Simple);
        InclinometerGeometry geometry;
        geometry.levelCount = 3;
        const MovementSeries series = computeMovementSeries(table, geometry, {0}, 3.0);
        QVERIFY(std::fabs(series.picked[0].rate.resultant.back() - std::sqrt(2.0)) < 1e-9);
        QVERIFY(std::fabs(series.latest[0].resultant - std::sqrt(2.0)) < 1e-9);
        LatestRateModel model;
        model.setRates(series.latest, series.windowDays);
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("속도 √(X²+Y²)(mm/일)"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("1.4142"));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("0.0000"));
        QCOMPARE(model.index(2, 3).data().toString(), QStringLiteral("측정값 없음"));
        QVERIFY(!model.index(2, 3).data(Qt::ToolTipRole).toString().isEmpty());
        // Readings too sparse for the window: a rate is missing for want of readings, and says so.
        const std::vector<double> sparse{kStart, kStart + 20 * kDay};
        table = computeDisplacements(sparse, {{0, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
                                     {0, 0, 0, 0, 0, 0}, DisplacementMode::Simple);
        model.setRates(computeMovementSeries(table, geometry, {}, 3.0).latest, 3.0);
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("3일 안의 측정 부족"));
    }

    // A level without a base value has nothing to be compared with: its history is blank, the grid's
    // table still counts the base as 0, and the page says how many levels are left blank.
    void emptyBaseLeavesTheLevelBlank() {
        auto result = std::make_shared<ProfileResult>();
        result->sensorNames = {"A00 X", "A00 Y", "A02 X", "A02 Y"};
        result->table = computeDisplacements({kStart, kStart + kDay}, {{1, 2}, {1, 2}, {5, 6}, {5, 6}},
                                             {0, 0, kNaN, 4}, DisplacementMode::Simple);
        QCOMPARE(result->table.columns[2][1], 6.0); // the grid: the reading less a base counted as 0
        const auto blank = Movement::levelHistory(result->table, 1);
        QVERIFY(std::isnan(blank.x[0]) && std::isnan(blank.x[1]) && std::isnan(blank.y[1]));
        QCOMPARE(Movement::levelHistory(result->table, 0).x[1], 2.0);
        RecordingDialogs dialogs;
        MovementPage page(dialogs, nullptr);
        InclinometerGeometry geometry;
        geometry.levelCount = 2;
        page.setResult(result, geometry);
        auto* note = page.findChild<QLabel*>(QStringLiteral("baseMissingNoteLabel"));
        QVERIFY(note && !note->isHidden());
        QVERIFY(note->text().contains(QStringLiteral("1곳")));
        auto* levels = page.findChild<QListWidget*>(QStringLiteral("levelList"));
        QVERIFY(levels->item(1)->text().endsWith(QStringLiteral("(기준값 없음)")));
        QVERIFY(!levels->item(0)->text().contains(QStringLiteral("기준값")));
        QVERIFY(dialogs.errors.isEmpty());
    }

    // The level that moved most by its latest known reading; an empty last reading does not hide it.
    void levelOfLargestMovement() {
        const DisplacementTable table =
            twoLevels({{1, 1, 1}, {0, 0, 0}, {0, 5, kNaN}, {0, 5, 1}}, DisplacementMode::Simple);
        QCOMPARE(Movement::levelOfLargestMovement(table), 1);
        QCOMPARE(Movement::levelOfLargestMovement(DisplacementTable{}), -1);
    }

    // Runs drawn as the chart joins profile points (ordered by Y, ties in time order) retrace the path.
    void runsRetraceThePathInTimeOrder_data() {
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<QList<double>>("ys");
        QTest::addColumn<int>("runs");
        QTest::newRow("one point") << QList<double>{1} << QList<double>{1} << 1;
        QTest::newRow("rising") << QList<double>{0, 1, 2, 3} << QList<double>{0, 1, 2, 3} << 1;
        QTest::newRow("falling") << QList<double>{0, 1, 2, 3} << QList<double>{3, 2, 1, 0} << 1;
        QTest::newRow("zigzag") << QList<double>{0, 1, 2, 3, 4} << QList<double>{0, 2, 1, 3, 0} << 4;
        QTest::newRow("level steps") << QList<double>{0, 1, 2, 3, 4} << QList<double>{0, 0, 1, 1, 2} << 4;
        QTest::newRow("a loop") << QList<double>{0, 1, 0, -1, 0} << QList<double>{0, 1, 2, 1, 0} << 2;
    }
    void runsRetraceThePathInTimeOrder() {
        QFETCH(QList<double>, xs);
        QFETCH(QList<double>, ys);
        QFETCH(int, runs);
        Movement::PlanPath path;
        for (int i = 0; i < xs.size(); ++i) {
            path.times.push_back(i);
            path.x.push_back(xs[i]);
            path.y.push_back(ys[i]);
        }
        const auto pieces = Movement::monotonicRuns(path);
        QCOMPARE(int(pieces.size()), runs);
        QList<double> retraced;
        for (const auto& piece : pieces) {
            std::vector<std::size_t> order(piece.y.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return piece.y[a] < piece.y[b]; });
            QList<double> drawn;
            for (std::size_t i : order)
                drawn << piece.times[i];
            // Drawn from one end to the other, the run is its stretch of time, forwards or backwards.
            if (drawn.size() > 1 && drawn.front() > drawn.back())
                std::reverse(drawn.begin(), drawn.end());
            for (int i = 1; i < drawn.size(); ++i)
                QCOMPARE(drawn[i], drawn[i - 1] + 1);
            if (!retraced.isEmpty())
                QCOMPARE(drawn.front(), retraced.back());
            retraced << (retraced.isEmpty() ? drawn : drawn.mid(1));
        }
        QCOMPARE(retraced.size(), xs.size());
    }

    // Thinning pools equal spans of time; spans of empty readings are left out; the path starts and
    // ends at the real first and last readings, which the plan marks.
    void thinningPoolsSpansOfTime() {
        const auto times = timesEvery(10, 1000);
        auto x = line(times, 1.0, 0.0);
        auto y = line(times, -2.0, 0.0);
        for (std::size_t i = 200; i < 400; ++i)
            y[i] = kNaN;
        x[999] = kNaN; // the last reading is empty: the one before it ends the path
        const auto path = Movement::thinnedPath(times, x, y, 10);
        QCOMPARE(path.x.size(), std::size_t(10));
        QVERIFY(path.averaged);
        QCOMPARE(path.times.front(), times[0]);
        QCOMPARE(path.x.front(), x[0]);
        QCOMPARE(path.times.back(), times[998]);
        QCOMPARE(path.y.back(), y[998]);
        for (std::size_t i = 0; i < path.x.size(); ++i) {
            QVERIFY(std::fabs(path.y[i] + 2.0 * path.x[i]) < 1e-9); // still on the line
            QVERIFY(i == 0 || path.times[i] > path.times[i - 1]);
        }
        const auto whole = Movement::thinnedPath(times, x, y, 5000);
        QCOMPARE(whole.x.size(), std::size_t(799));
        QVERIFY(!whole.averaged);
    }
};

QTEST_MAIN(MovementTest)
#include "test_movement.moc"
