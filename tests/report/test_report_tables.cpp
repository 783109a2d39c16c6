/*
 * Data-driven Qt tests pin down the report's table arithmetic: stretches over alert and alarm
 * levels, data completeness and gaps, the median reading interval, which rows a profile samples,
 * how blocks fall onto pages, and the days a period shortcut covers. Each *_data slot fills a
 * table and its twin slot fetches one row at a time. Expected values are written in minutes or
 * indexes and scaled to milliseconds just before the call. Results are compared whole, so a change
 * in any field breaks the row.
 */
#include "report/Completeness.h"
#include "report/LevelEvents.h"
#include "report/Pagination.h"
#include "report/ProfileDates.h"
#include "report/ReportPeriod.h"

#include <cmath>
#include <QtTest>

namespace {

// Marks an empty reading in the value columns.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Times are milliseconds; rows are written in minutes and multiplied by this, so minute 3 becomes
// 180000.
constexpr double kMinute = 60'000.0;

// Readings one minute apart from minute 0.
std::vector<double> minutes(std::size_t count) {
    // For a count of 3 this yields 0, 60000 and 120000, so a reading's index equals its minute in
    // the expected events.
    std::vector<double> times;
    for (std::size_t i = 0; i < count; ++i)
        times.push_back(double(i) * kMinute);
    return times;
}

using Events = std::vector<LevelEvent>;

// Builds an expected event from minute indexes; an empty back means the channel was still over its
// level at the last reading. The code must match the one passed to levelEventsOf, or no comparison
// can succeed.
LevelEvent stretch(LevelState level, int first, std::optional<int> back, double extreme, int extremeAt) {
    return {QStringLiteral("C0311011"),
            level,
            first * kMinute,
            back ? std::optional<double>(*back * kMinute) : std::nullopt,
            extreme,
            extremeAt * kMinute};
}

} // namespace

// QTest::addColumn and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(Events)
Q_DECLARE_METATYPE(ChannelLevels)
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<DataGap>)
Q_DECLARE_METATYPE(std::vector<std::size_t>)

class ReportTablesTest : public QObject {
    Q_OBJECT

private slots:
    // Stretches over a level as the board judges a reading: by its distance from zero, the level itself
    // included; empty readings neither start nor end one; the alarm level wins over the alert level.
    void levelEvents_data() {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<ChannelLevels>("levels");
        QTest::addColumn<double>("offset");
        QTest::addColumn<Events>("expected");
        // The rows read the first value as the alert level and the second as the alarm level, so 8
        // marks an alert and 10 an alarm.
        const ChannelLevels both{8, 10};
        QTest::newRow("never over") << std::vector<double>{1, 2, 7.9, -7.9} << both << 0.0 << Events{};
        QTest::newRow("alert and back") << std::vector<double>{1, 8, 9, 2} << both << 0.0
                                        << Events{stretch(LevelState::Alert, 1, 3, 9, 2)};
        // Trace: minute 1 reaches 8 and opens the alert; -12 lies 12 from zero, so minute 2 opens
        // the alarm and is the extreme of both; 10 equals the alarm level and keeps it; 9 at
        // minute 4 ends the alarm while the alert runs past the end. The extreme keeps its sign.
        QTest::newRow("alarm inside alert, still over at the end")
            << std::vector<double>{0, 8, -12, 10, 9} << both << 0.0
            << Events{stretch(LevelState::Alarm, 2, 4, -12, 2),
                      stretch(LevelState::Alert, 1, std::nullopt, -12, 2)};
        QTest::newRow("empty readings do not end a stretch")
            << std::vector<double>{9, kNaN, 9.5, kNaN, 1} << both << 0.0
            << Events{stretch(LevelState::Alert, 0, 4, 9.5, 2)};
        // With offset 100 the displacements are 0, 4, 9, 11, 0, so the alert opens at minute 2 and
        // the alarm at minute 3, and the extreme is reported as 11, not 111.
        QTest::newRow("offset judges the displacement")
            << std::vector<double>{100, 104, 109, 111, 100} << both << 100.0
            << Events{stretch(LevelState::Alarm, 3, 4, 11, 3), stretch(LevelState::Alert, 2, 4, 11, 3)};
        // Nothing reaches 12, while 10 and 11 count as alarm from minute 0 until the 0 at minute
        // 2.
        QTest::newRow("alert level at the alarm level marks nothing of its own")
            << std::vector<double>{10, 11, 0} << ChannelLevels{12, 10} << 0.0
            << Events{stretch(LevelState::Alarm, 0, 2, 11, 1)};
        // Without levels no value is judged, however large.
        QTest::newRow("no levels") << std::vector<double>{100, 200} << ChannelLevels{} << 0.0 << Events{};
    }
    void levelEvents() {
        QFETCH(std::vector<double>, values);
        QFETCH(ChannelLevels, levels);
        QFETCH(double, offset);
        QFETCH(Events, expected);
        const std::vector<double> times = minutes(values.size());
        Events found = levelEventsOf(QStringLiteral("C0311011"), times, values, levels, offset);
        // Both lists go through the same sort, so a row need not list its events in the order
        // levelEventsOf returns them.
        sortLevelEvents(found);
        Events sortedExpected = expected;
        sortLevelEvents(sortedExpected);
        QCOMPARE(found, sortedExpected);
    }

    void eventsSortByTimeThenAlarmFirst() {
        Events events{{QStringLiteral("B"), LevelState::Alert, 5, {}, 0, 0},
                      {QStringLiteral("A"), LevelState::Alert, 5, {}, 0, 0},
                      {QStringLiteral("Z"), LevelState::Alarm, 5, {}, 0, 0},
                      {QStringLiteral("Y"), LevelState::Alert, 1, {}, 0, 0}};
        sortLevelEvents(events);
        QStringList order;
        for (const LevelEvent& e : events)
            order << e.code;
        // Y leads by its earlier time; at the same time the alarm Z comes before the alerts, and
        // these follow by code, A before B.
        QCOMPARE(order, (QStringList{"Y", "Z", "A", "B"}));
    }

    // Gaps are pauses longer than three usual intervals, the period's edges included; empty readings are
    // not received; the expected count is the period over the median interval.
    void completeness_data() {
        QTest::addColumn<std::vector<double>>("times"); // minutes
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<double>("endMinute");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<std::vector<DataGap>>("gaps"); // minutes
        // Four readings ten minutes apart over 40 minutes: the median interval 10 gives 40 / 10 =
        // 4 expected, all received.
        QTest::newRow("whole") << std::vector<double>{0, 10, 20, 30} << std::vector<double>{1, 1, 1, 1}
                               << 40.0 << qint64(4) << qint64(4) << std::vector<DataGap>{};
        // Intervals 10, 10, 30, 10, 40, 10 have median 10; the pause of 30 equals three intervals
        // and is kept, while the pause of 40 from minute 60 to 100 is a gap; 120 / 10 = 12
        // expected.
        QTest::newRow("three intervals is no gap, more is")
            << std::vector<double>{0, 10, 20, 50, 60, 100, 110} << std::vector<double>(7, 1.0) << 120.0
            << qint64(7) << qint64(12) << std::vector<DataGap>{{60, 100}};
        // The pauses from the start to the first reading and from the last reading to the end are
        // 50 each, above 30, so both edges are gaps; 130 / 10 = 13.
        QTest::newRow("stopped before the end and late at the start")
            << std::vector<double>{50, 60, 70, 80} << std::vector<double>(4, 1.0) << 130.0 << qint64(4)
            << qint64(13) << std::vector<DataGap>{{0, 50}, {80, 130}};
        // The three empty readings leave 5 received and a 40-minute pause from minute 10 to 50.
        QTest::newRow("empty readings are missing")
            << std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70}
            << std::vector<double>{1, 1, kNaN, kNaN, kNaN, 1, 1, 1} << 80.0 << qint64(5) << qint64(8)
            << std::vector<DataGap>{{10, 50}};
        // The reading at -10 lies before the start and the one at 30 on the end, so only 0, 10 and
        // 20 are received: the end bound is exclusive.
        QTest::newRow("readings outside the period are left out")
            << std::vector<double>{-10, 0, 10, 20, 30} << std::vector<double>(5, 1.0) << 30.0 << qint64(3)
            << qint64(3) << std::vector<DataGap>{};
        // With no readings there is no median, so the 60-minute fallback passed to
        // channelCompleteness sets the count: 240 / 60 = 4.
        QTest::newRow("nothing: one gap, the fallback interval")
            << std::vector<double>{} << std::vector<double>{} << 240.0 << qint64(0) << qint64(4)
            << std::vector<DataGap>{{0, 240}};
    }
    void completeness() {
        QFETCH(std::vector<double>, times);
        QFETCH(std::vector<double>, values);
        QFETCH(double, endMinute);
        QFETCH(qint64, received);
        QFETCH(qint64, expected);
        QFETCH(std::vector<DataGap>, gaps);
        // Scales times and expected gaps from minutes to milliseconds in place, before the call.
        for (double& t : times)
            t *= kMinute;
        for (DataGap& gap : gaps)
            gap = {gap.startMs * kMinute, gap.endMs * kMinute};
        // The period starts at 0, and the last argument is the fallback interval.
        const ChannelCompleteness found = channelCompleteness(QStringLiteral("C0311011"), times, values, 0,
                                                              endMinute * kMinute, 60 * kMinute);
        QCOMPARE(found.received, received);
        QCOMPARE(found.expected, expected);
        QCOMPARE(found.gaps, gaps);
        QVERIFY(found.share() <= 1.0);
    }

    void medianInterval() {
        // With no times there is no interval, and the result is 0.
        QCOMPARE(medianIntervalMs(std::vector<double>{}), 0.0);
        // Intervals 10, 10 and 480: the median 10 ignores the one long pause.
        QCOMPARE(medianIntervalMs(std::vector<double>{0, 10, 20, 500}), 10.0);
        // Intervals 10, 20 and 30 give 20.
        QCOMPARE(medianIntervalMs(std::vector<double>{0, 10, 30, 60}), 20.0);
        // Repeated times are no interval.
        QCOMPARE(medianIntervalMs(std::vector<double>{0, 0, 0, 10}), 10.0);
    }

    void profileRows_data() {
        QTest::addColumn<std::vector<double>>("times");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::vector<std::size_t>>("rows");
        // Eleven times 0 to 10 and six dates: the targets fall on every second time.
        QTest::newRow("even spread") << std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 6
                                     << std::vector<std::size_t>{0, 2, 4, 6, 8, 10};
        // With fewer readings than dates, each row is taken once.
        QTest::newRow("fewer readings than dates")
            << std::vector<double>{0, 5, 10} << 6 << std::vector<std::size_t>{0, 1, 2};
        // Targets at 0, 5 and 10; time 2 is 3 away from 5 and time 9 is 4 away, so row 2 is
        // chosen.
        QTest::newRow("nearest to each share")
            << std::vector<double>{0, 1, 2, 9, 10} << 3 << std::vector<std::size_t>{0, 2, 4};
        QTest::newRow("one date is the latest")
            << std::vector<double>{0, 1, 2} << 1 << std::vector<std::size_t>{2};
        QTest::newRow("none") << std::vector<double>{} << 6 << std::vector<std::size_t>{};
    }
    void profileRows() {
        QFETCH(std::vector<double>, times);
        QFETCH(int, count);
        QFETCH(std::vector<std::size_t>, rows);
        QCOMPARE(spreadProfileRows(times, count), rows);
    }

    // Blocks fill pages in order; a section's page is where its first block lands; a row opening a page
    // goes below its repeated table header; a heading does not stay alone at the foot of a page.
    void pagination() {
        // Against a page of 100, blocks 0 to 2 fill 30 + 15 + 40 = 85 on page 1; block 3 would
        // reach 125, so it opens page 2 at 15. Block 4 would fit at 55, but the 50-tall block
        // after it would not, so both move to page 3. That is why the section of block 4 starts on
        // page 3. Block 6 would reach 110 and opens page 4.
        std::vector<PageBlock> blocks{{30, true, 0, 0, true},     {15, false, -1, 0, true},
                                      {40, false, -1, 15, false}, {40, false, -1, 15, false},
                                      {30, true, 1, 0, true},     {50, false, -1, 0, false},
                                      {30, false, -1, 0, true},   {60, false, -1, 0, false}};
        const Pagination pages = paginate(blocks, 100, 2, 1);
        QCOMPARE(pages.pageOfBlock, (std::vector<int>{1, 1, 1, 2, 3, 3, 4, 4}));
        QCOMPARE(pages.topOfBlock, (std::vector<double>{0, 30, 45, 15, 0, 30, 0, 30}));
        QCOMPARE(pages.repeatsHeader,
                 (std::vector<bool>{false, false, false, true, false, false, false, false}));
        QCOMPARE(pages.firstPageOfSection, (std::vector<int>{1, 3}));
        QCOMPARE(pages.pageCount, 5);
        // A block taller than a page takes a page of its own and the next goes on.
        const Pagination tall = paginate(
            {{10, false, -1, 0, false}, {250, false, -1, 0, false}, {10, false, -1, 0, false}}, 100, 0);
        QCOMPARE(tall.pageOfBlock, (std::vector<int>{0, 1, 2}));
    }

    void periodShortcuts() {
        const QDate today(2026, 3, 5);
        // The last seven days count today as the seventh, and the last thirty days work the same
        // way.
        QCOMPARE(periodOf(PeriodShortcut::Last7Days, today), (ReportPeriod{QDate(2026, 2, 27), today}));
        QCOMPARE(periodOf(PeriodShortcut::Last30Days, today), (ReportPeriod{QDate(2026, 2, 4), today}));
        QCOMPARE(periodOf(PeriodShortcut::ThisMonth, today), (ReportPeriod{QDate(2026, 3, 1), today}));
        // Last month ends on its final day, the 28th in a year without a leap day.
        QCOMPARE(periodOf(PeriodShortcut::LastMonth, today),
                 (ReportPeriod{QDate(2026, 2, 1), QDate(2026, 2, 28)}));
        // Late in January, last month is December of the year before.
        QCOMPARE(periodOf(PeriodShortcut::LastMonth, QDate(2026, 1, 31)),
                 (ReportPeriod{QDate(2025, 12, 1), QDate(2025, 12, 31)}));
        const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
        // The period covers whole days, so its end lies one full day past the start of its last
        // day: 31 days of milliseconds.
        QCOMPARE(march.endMs() - march.startMs(), 31 * 86'400'000.0);
        QCOMPARE(march.text(), QStringLiteral("2026-03-01 ~ 2026-03-31"));
    }
};

// A GUI-less main suffices because no widget is created; the .moc include compiles the Q_OBJECT
// class declared in this file.
QTEST_GUILESS_MAIN(ReportTablesTest)
#include "test_report_tables.moc"
