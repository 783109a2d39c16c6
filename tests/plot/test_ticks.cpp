/*
 * Checks the axis tick and label helpers: numeric ticks fitted to a tick budget, ticks at a fixed
 * increment with minor ticks between them, date ticks aligned to calendar units, and the label
 * text made from tick values, including the year and sub-second parts an axis adds when its range
 * calls for them. Before any test, the bundled fonts are loaded and one of them is made the
 * application font. Each data-driven test pairs a slot ending in _data, which fills the rows, with
 * the slot of the same name, which fetches each row and checks it.
 */
#include "platform/BundledFonts.h"
#include "plot/AxisLabels.h"
#include "plot/AxisTicks.h"
#include "plot/PlotAxis.h"
#include "plot/PlotTime.h"

#include <QGuiApplication>
#include <QSet>
#include <QtTest>

class TicksTest : public QObject {
    Q_OBJECT
private slots:
    // Label widths decide how many labels fit: they are measured in the program's own font, which every
    // platform has, not in whatever the system offers.
    void initTestCase() {
        const QStringList families = loadBundledFonts();
        // An empty family list fails the whole run, and the message names the folder that was
        // searched.
        QVERIFY2(!families.isEmpty(), qPrintable(bundledFontFolder()));
        // A fixed family and point size keep the measured label widths, and so the expected label
        // counts, the same on every machine.
        QGuiApplication::setFont(QFont(families.first(), 9));
    }
    void niceTicks_data() {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("maxTicks");
        QTest::addColumn<QList<double>>("expected");
        // A span of 50 with at most 6 ticks steps by 10; the ends at ±25 are not multiples of 10,
        // so the ticks run from -20 to 20.
        QTest::newRow("symmetric") << -25.0 << 25.0 << 6 << QList<double>{-20, -10, 0, 10, 20};
        QTest::newRow("fractional") << 0.0 << 1.0 << 6 << QList<double>{0, 0.2, 0.4, 0.6, 0.8, 1.0};
        // 103 to 117 with at most 4 ticks steps by 5, so the ends are dropped and 105, 110 and 115
        // remain.
        QTest::newRow("offset") << 103.0 << 117.0 << 4 << QList<double>{105, 110, 115};
        QTest::newRow("tiny") << -0.003 << 0.003 << 4 << QList<double>{-0.002, 0, 0.002};
    }
    void niceTicks() {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, maxTicks);
        QFETCH(QList<double>, expected);
        const AxisTicks ticks = niceNumericTicks(minimum, maximum, maxTicks);
        // The counts are compared first so the loop below never indexes past the end of
        // ticks.major.
        QCOMPARE(int(ticks.major.size()), int(expected.size()));
        // A small tolerance instead of exact equality, because steps such as 0.2 are not exact in
        // binary.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(std::abs(ticks.major[std::size_t(i)] - expected[i]) < 1e-12,
                     qPrintable(QString::number(i)));
    }

    // A displacement axis (increment 1) fitted to its data keeps at least four distinct labels, however
    // short or long the fitted range.
    void fittedRangesKeepFourLabels_data() {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("hundredths") << 0.118 << 0.157;
        QTest::newRow("under one") << -0.4 << 0.35;
        QTest::newRow("two and a half") << -0.3 << 2.4;
        QTest::newRow("ten") << 0.0 << 10.2;
        QTest::newRow("far from zero") << 1000.2 << 1003.1;
        QTest::newRow("wide") << -260.0 << 740.0;
    }
    void fittedRangesKeepFourLabels() {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        for (const int maxTicks : {4, 5, 8}) {
            // In the hundredths row only 0.039 separates the ends, so four ticks inside it need a
            // step well under the increment of 1.
            const AxisTicks ticks = fixedIncrementTicks(minimum, maximum, 1, 1, maxTicks, 0.01);
            QVERIFY2(ticks.major.size() >= 4, qPrintable(QString::number(ticks.major.size())));
            QStringList labels;
            for (const double v : ticks.major) {
                // Every major tick lies within the fitted range itself.
                QVERIFY(v >= minimum && v <= maximum);
                labels << numericTickLabel(v, ticks.step);
            }
            // Equal sizes mean no two labels read the same, so the precision taken from ticks.step
            // is fine enough for the ticks it separates.
            QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
            for (std::size_t i = 1; i < ticks.major.size(); ++i)
                QVERIFY(std::abs(ticks.major[i] - ticks.major[i - 1] - ticks.step) < ticks.step * 1e-6);
        }
    }

    // The depth axis: increment 0.5 with one minor tick, thinned when the labels would crowd.
    void fixedIncrement() {
        // -3 to 0 at 0.5 needs only 7 majors, within the budget of 20, so nothing is thinned and
        // one minor falls midway between each pair.
        const AxisTicks all = fixedIncrementTicks(-3, 0, 0.5, 1, 20);
        QCOMPARE(all.major, (std::vector<double>{-3, -2.5, -2, -1.5, -1, -0.5, 0}));
        QCOMPARE(all.minor, (std::vector<double>{-2.75, -2.25, -1.75, -1.25, -0.75, -0.25}));
        // -71 to 0 at 0.5 would need 143 majors, more than 16, so the step grows to a multiple of
        // 0.5 and still ends on 0.
        const AxisTicks thinned = fixedIncrementTicks(-71, 0, 0.5, 1, 16);
        QVERIFY(thinned.major.size() <= 16);
        QCOMPARE(std::fmod(thinned.step, 0.5), 0.0);
        QCOMPARE(thinned.major.back(), 0.0);
        QVERIFY(thinned.minor.size() >= thinned.major.size()); // minors keep the finer spacing
    }

    void dateTicks_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("firstLabel"); // yyyy-MM-dd hh:mm:ss of the first tick (ms dropped)
        QTest::addColumn<double>("step");
        const QDate d(2023, 5, 17);
        // A 38 ms span steps by 10 ms; the first label reads 10:00:03 only because its
        // milliseconds are dropped.
        QTest::newRow("milliseconds") << QDateTime(d, QTime(10, 0, 3, 2)) << QDateTime(d, QTime(10, 0, 3, 40))
                                      << "2023-05-17 10:00:03" << 10.0;
        QTest::newRow("tenths") << QDateTime(d, QTime(10, 0, 3, 50)) << QDateTime(d, QTime(10, 0, 4, 700))
                                << "2023-05-17 10:00:03" << 500.0;
        QTest::newRow("seconds") << QDateTime(d, QTime(10, 0, 3)) << QDateTime(d, QTime(10, 0, 40))
                                 << "2023-05-17 10:00:10" << 10e3;
        QTest::newRow("minutes") << QDateTime(d, QTime(10, 7)) << QDateTime(d, QTime(11, 0))
                                 << "2023-05-17 10:10:00" << 10 * 60e3;
        // 01:30 to midnight is 22.5 hours; with at most 8 ticks the step is 6 hours, and the first
        // 6-hour boundary is 06:00.
        QTest::newRow("hours") << QDateTime(d, QTime(1, 30)) << QDateTime(d.addDays(1), QTime(0, 0))
                               << "2023-05-17 06:00:00" << 6 * 3600e3;
        QTest::newRow("days") << QDateTime(d, QTime(5, 0)) << QDateTime(d.addDays(7), QTime(0, 0))
                              << "2023-05-18 00:00:00" << kMsPerDay;
        // Month and year steps are compared against average lengths of 30.44 and 365.28 days.
        QTest::newRow("months") << QDateTime(d, QTime(0, 0)) << QDateTime(QDate(2024, 2, 1), QTime(0, 0))
                                << "2023-07-01 00:00:00" << 2 * 30.44 * kMsPerDay;
        QTest::newRow("years") << QDateTime(d, QTime(0, 0)) << QDateTime(QDate(2029, 1, 1), QTime(0, 0))
                               << "2024-01-01 00:00:00" << 365.28 * kMsPerDay;
    }
    void dateTicks() {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, firstLabel);
        QFETCH(double, step);
        const AxisTicks ticks = dateTimeTicks(plotTime(from), plotTime(to), 8);
        QVERIFY(!ticks.major.empty() && ticks.major.size() <= 8);
        QCOMPARE(wallClockOf(ticks.major.front()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                 firstLabel);
        // The step must match to within 1 ms.
        QVERIFY(std::abs(ticks.step - step) < 1);
        for (std::size_t i = 1; i < ticks.major.size(); ++i)
            QVERIFY(ticks.major[i] > ticks.major[i - 1]);
    }

    void labels() {
        // Negative zero prints without its sign; the decimals follow the step: one for 0.5, two
        // for 0.25, none for 10.
        QCOMPARE(numericTickLabel(-0.0, 0.5), QStringLiteral("0.0"));
        QCOMPARE(numericTickLabel(2.5, 0.25), QStringLiteral("2.50"));
        QCOMPARE(numericTickLabel(-70, 10), QStringLiteral("-70"));
        const double t = plotTime(QDateTime(QDate(2023, 5, 17), QTime(8, 30, 15)));
        // With the last argument true, the date and the time go on separate lines instead of being
        // joined by a space.
        QCOMPARE(dateTimeTickLabel(t, QStringLiteral("MM-dd hh:mm:ss"), true),
                 QStringLiteral("05-17\n08:30:15"));
        QCOMPARE(dateTimeTickLabel(t, QStringLiteral("MM-dd hh:mm:ss"), false),
                 QStringLiteral("05-17 08:30:15"));
    }

    // Time labels of a range over a year tell the years apart; shorter ranges keep their pattern.
    void yearShownOnLongRanges_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("twoLines");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("expected");
        // Over five years the four-digit year is added in front of the month and day.
        QTest::newRow("five years") << "MM-dd hh:mm:ss" << false << 5 * 365 << "2021-01-01 00:00:00";
        QTest::newRow("five years, two lines")
            << "MM-dd hh:mm:ss" << true << 5 * 365 << "2021-01-01\n00:00:00";
        QTest::newRow("a month") << "MM-dd hh:mm:ss" << false << 30 << "01-01 00:00:00";
        QTest::newRow("just under a year") << "MM-dd hh:mm" << false << 364 << "01-01 00:00";
        // A pattern that already shows the year is left as it is.
        QTest::newRow("year already there") << "yy/MM/dd" << false << 3 * 365 << "21/01/01";
        // A pattern with no date part gets the full date added once the range passes a year.
        QTest::newRow("time only") << "hh:mm" << false << 800 << "2021-01-01 00:00";
    }
    void yearShownOnLongRanges() {
        QFETCH(QString, pattern);
        QFETCH(bool, twoLines);
        QFETCH(int, days);
        QFETCH(QString, expected);
        const double tick = plotTime(QDateTime(QDate(2021, 1, 1), QTime(0, 0)));
        PlotAxis axis(Qt::Horizontal);
        axis.setScale(AxisScale::DateTime);
        axis.setLabelFormat(pattern, twoLines);
        // Places days / 2 days before the tick and the rest after it, so an odd day count still
        // spans exactly that many days.
        axis.setRange(tick - days / 2 * kMsPerDay, tick + (days - days / 2) * kMsPerDay);
        QCOMPARE(tickLabel(axis, tick, 0), expected);
    }

    // Zoomed in to seconds or less, every label of the axis reads differently from its neighbours.
    void deepZoomLabelsTellTicksApart_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("spanMs");
        QTest::addColumn<QString>("first");
        QTest::newRow("half a minute") << "MM-dd hh:mm:ss" << 30'000 << "05-17\n10:00:05";
        QTest::newRow("two seconds") << "MM-dd hh:mm:ss" << 2'000 << "05-17\n10:00:04.500";
        QTest::newRow("a tenth") << "MM-dd hh:mm:ss" << 100 << "05-17\n10:00:04.300";
        QTest::newRow("hours only, seconds") << "MM-dd hh:mm" << 30'000 << "05-17\n10:00:05";
        QTest::newRow("ten milliseconds") << "hh:mm" << 10 << "10:00:04.300";
    }
    void deepZoomLabelsTellTicksApart() {
        QFETCH(QString, pattern);
        QFETCH(int, spanMs);
        QFETCH(QString, first);
        PlotAxis axis(Qt::Horizontal);
        axis.setScale(AxisScale::DateTime);
        // Two-line labels are asked for only when the pattern contains a month field.
        axis.setLabelFormat(pattern, pattern.contains(QLatin1Char('M')));
        const double from = plotTime(QDateTime(QDate(2023, 5, 17), QTime(10, 0, 4, 300)));
        axis.setRange(from, from + spanMs);
        const AxisMarks marks = marksFor(axis, 800);
        QStringList shown;
        for (const QString& label : marks.labels)
            shown << label;
        // On failure the message lists every label, joined by '|'.
        QVERIFY2(marks.labels.size() >= 4, qPrintable(shown.join(QLatin1Char('|'))));
        // Below a second, the expected first labels extend the seconds with milliseconds, such as
        // 10:00:04.500 for a two-second span.
        QCOMPARE(marks.labels.front(), first);
        // Only neighbouring labels are compared; labels further apart may still repeat.
        for (std::size_t i = 1; i < marks.labels.size(); ++i)
            QVERIFY2(marks.labels[i] != marks.labels[i - 1], qPrintable(marks.labels[i]));
    }
};

QTEST_MAIN(TicksTest)
#include "test_ticks.moc"
