/*
 * Computes tick positions and tick-label text for chart axes. Numeric ticks come either from a
 * 1-2-5 ladder (niceStep, refined in niceNumericTicks) or from a fixed increment thinned by
 * kThinning. Both list their positions through multiplesInside and their minor ticks through
 * minorsBetween. Time ticks walk kTimeSteps: fixed-length steps use plain multiples, and month
 * steps use calendar month starts through wallClockOf and plotTime. The label helpers derive
 * decimals from the step and widen time patterns so that neighbouring ticks read differently.
 */
#include "plot/AxisTicks.h"

#include "plot/PlotTime.h"

#include <algorithm>
#include <cmath>
#include <QDateTime>
#include <QStringList>

namespace {

// Every enumeration loop stops at this count, so a huge span with a tiny step yields a truncated
// list instead of running on.
constexpr int kTickLimit = 10'000; // a guard against absurd ranges producing millions of ticks
// Fewer labels than this do not say how the axis runs, where it has room for them.
constexpr int kFewestLabels = 4;

// Gives the smallest of 1, 2, 5 or 10 times the raw step's decade that is not below the raw step;
// the 1e-9 slack keeps rounding from pushing it up a rung. For example, span 37 over 9 ticks gives
// a raw step of 4.11, magnitude 1, and a result of 5.
double niceStep(double span, int maxTicks) {
    const double raw = span / std::max(1, maxTicks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= raw * (1 - 1e-9))
            return factor * magnitude;
    }
    return 10 * magnitude;
}

// Multiples of step inside [minimum, maximum], with a small tolerance so that ends hit by rounding count.
std::vector<double> multiplesInside(double minimum, double maximum, double step) {
    std::vector<double> values;
    if (!(step > 0) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return values;
    const double tolerance = step * 1e-9;
    // Indices are whole multiples of step: minimum 0.3, maximum 2.05 and step 0.5 give k from 1 to
    // 4, which is 0.5, 1, 1.5 and 2.
    const double first = std::ceil((minimum - tolerance) / step);
    const double last = std::floor((maximum + tolerance) / step);
    for (double k = first; k <= last && values.size() < kTickLimit; k += 1) {
        const double v = k * step;
        // A multiple within the tolerance of zero is snapped to exactly 0, so labels never show a
        // tiny residue or a negative zero.
        values.push_back(std::abs(v) < tolerance ? 0.0 : v);
    }
    return values;
}

std::vector<double> minorsBetween(double minimum, double maximum, double step, int parts) {
    std::vector<double> minors;
    if (parts < 2)
        return minors;
    const double minorStep = step / parts;
    const double first = std::ceil(minimum / minorStep - 1e-9);
    const double last = std::floor(maximum / minorStep + 1e-9);
    for (double k = first; k <= last && minors.size() < kTickLimit; k += 1) {
        // Indices divisible by parts lie on major ticks and are skipped. With step 1 and parts 5,
        // k = 5 (value 1.0) is dropped. Minor ticks still cover the whole range, including the
        // parts beyond the outermost majors.
        if (std::fmod(std::abs(k), double(parts)) != 0)
            minors.push_back(k * minorStep);
    }
    return minors;
}

// One rung of the time-step ladder: a fixed length, or a number of calendar months.
struct TimeStep {
    double ms;
    int months;
};

// The rungs ascend by approximate length, and dateTimeTicks takes the first one that fits. Month
// rungs of 12 and more step by whole years.
const TimeStep kTimeSteps[] = {{1, 0},
                               {2, 0},
                               {5, 0},
                               {10, 0},
                               {20, 0},
                               {50, 0},
                               {100, 0},
                               {200, 0},
                               {500, 0},
                               {1e3, 0},
                               {2e3, 0},
                               {5e3, 0},
                               {10e3, 0},
                               {15e3, 0},
                               {30e3, 0},
                               {60e3, 0},
                               {2 * 60e3, 0},
                               {5 * 60e3, 0},
                               {10 * 60e3, 0},
                               {15 * 60e3, 0},
                               {30 * 60e3, 0},
                               {3600e3, 0},
                               {2 * 3600e3, 0},
                               {3 * 3600e3, 0},
                               {6 * 3600e3, 0},
                               {12 * 3600e3, 0},
                               {kMsPerDay, 0},
                               {2 * kMsPerDay, 0},
                               {7 * kMsPerDay, 0},
                               {0, 1},
                               {0, 2},
                               {0, 3},
                               {0, 6},
                               {0, 12},
                               {0, 24},
                               {0, 60},
                               {0, 120},
                               {0, 240},
                               {0, 600}};

double approximateMs(const TimeStep& step) {
    // A month counts as 30.44 days only to compare rungs and to report step; the ticks themselves
    // fall on real month starts.
    return step.months ? step.months * 30.44 * kMsPerDay : step.ms;
}

} // namespace

AxisTicks niceNumericTicks(double minimum, double maximum, int maxTicks, int minTicks) {
    AxisTicks ticks;
    const double span = maximum - minimum;
    // A zero, negative or non-finite span yields at most one tick at minimum, and step stays 0.
    if (!(span > 0) || !std::isfinite(span)) {
        if (std::isfinite(minimum))
            ticks.major.push_back(minimum);
        return ticks;
    }
    // maxTicks labels bound maxTicks - 1 intervals.
    ticks.step = niceStep(span, std::max(1, maxTicks - 1));
    ticks.major = multiplesInside(minimum, maximum, ticks.step);
    // Finer down the 1, 2, 5 ladder until there are labels enough.
    for (int i = 0; i < 60 && int(ticks.major.size()) < minTicks; ++i) {
        const double magnitude = std::pow(10.0, std::floor(std::log10(ticks.step) + 1e-9));
        const double m = ticks.step / magnitude;
        // Steps down the ladder by mantissa: 5 becomes 2, 2 becomes 1 and 1 becomes 0.5 of the
        // magnitude. A step of 10 becomes 5. With the default minTicks of 0 this loop never runs.
        ticks.step = (m > 4.5 ? 2 : m > 1.5 ? 1 : 0.5) * magnitude;
        ticks.major = multiplesInside(minimum, maximum, ticks.step);
    }
    const double mantissa = ticks.step / std::pow(10.0, std::floor(std::log10(ticks.step) + 1e-9));
    // Steps with mantissa 2 split into halves; all others split into fifths.
    const int parts = std::abs(mantissa - 2.0) < 1e-6 ? 2 : 5;
    ticks.minor = minorsBetween(minimum, maximum, ticks.step, parts);
    return ticks;
}

AxisTicks fixedIncrementTicks(double minimum, double maximum, double increment, int minorCount, int maxTicks,
                              double minMinorSpacing) {
    if (!(increment > 0))
        return niceNumericTicks(minimum, maximum, maxTicks);
    AxisTicks ticks;
    const double span = maximum - minimum;
    static const double kThinning[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    std::size_t factor = 0;
    // Takes the smallest thinning factor that leaves at most maxTicks - 1 intervals. Span 100,
    // increment 1 and maxTicks 11 reject 1, 2 and 5 and settle on 10.
    while (factor + 1 < std::size(kThinning) &&
           span / (increment * kThinning[factor]) > std::max(1, maxTicks - 1) + 1e-9)
        ++factor;
    // With maxTicks 3 only 3 labels are required; with 20 it is 4.
    const int wanted = std::min(kFewestLabels, std::max(2, maxTicks));
    double step = increment * kThinning[factor];
    ticks.major = multiplesInside(minimum, maximum, step);
    // A thinning that leaves too few labels goes back a rung.
    while (int(ticks.major.size()) < wanted && factor > 0) {
        step = increment * kThinning[--factor];
        ticks.major = multiplesInside(minimum, maximum, step);
    }
    // A range only a few increments long (fitted to the data) is labelled finer than the increment.
    if (int(ticks.major.size()) < wanted)
        return niceNumericTicks(minimum, maximum, maxTicks, wanted);
    ticks.step = step;
    // Minor ticks keep the increment's own subdivision: increment 1, minorCount 4 and step 10 give
    // a spacing of 0.2 and 50 parts. When those are too dense, a thinned step is split at the bare
    // increment instead.
    const double minorSpacing = increment / (minorCount + 1);
    if (minorCount > 0 && minorSpacing >= minMinorSpacing)
        ticks.minor = minorsBetween(minimum, maximum, step, int(std::lround(step / minorSpacing)));
    else if (step > increment && increment >= minMinorSpacing)
        ticks.minor = minorsBetween(minimum, maximum, step, int(std::lround(step / increment)));
    return ticks;
}

AxisTicks dateTimeTicks(double minimumMs, double maximumMs, int maxTicks) {
    AxisTicks ticks;
    const double span = maximumMs - minimumMs;
    if (!(span > 0) || !std::isfinite(span))
        return ticks;
    // A span too long for every rung falls back to the longest one.
    const TimeStep* chosen = &kTimeSteps[std::size(kTimeSteps) - 1];
    for (const TimeStep& step : kTimeSteps) {
        if (span / approximateMs(step) <= std::max(1, maxTicks - 1)) {
            chosen = &step;
            break;
        }
    }
    ticks.step = approximateMs(*chosen);
    if (!chosen->months) {
        // Fixed steps are multiples counted from plot time zero.
        ticks.major = multiplesInside(minimumMs, maximumMs, chosen->ms);
        if (chosen->ms == 7 * kMsPerDay) {
            // Weeks start on Mondays: 1970-01-01 was a Thursday, so shift by four days.
            ticks.major.clear();
            for (const double v :
                 multiplesInside(minimumMs - 4 * kMsPerDay, maximumMs - 4 * kMsPerDay, chosen->ms))
                ticks.major.push_back(v + 4 * kMsPerDay);
        }
        return ticks;
    }
    const QDate firstDay = wallClockOf(minimumMs).date();
    const int firstMonthIndex = firstDay.year() * 12 + firstDay.month() - 1;
    // Rounding the month index down to a multiple of the step aligns the ticks. With a 12-month
    // step, a start in March 2021 begins at January 2021, which is skipped as below minimum, so
    // the first tick is January 2022.
    int index = firstMonthIndex - (firstMonthIndex % chosen->months);
    for (; ticks.major.size() < kTickLimit; index += chosen->months) {
        const QDate date(index / 12, index % 12 + 1, 1);
        const double ms = plotTime(QDateTime(date, QTime(0, 0)));
        // Month starts ascend, so the first one past maximumMs ends the walk.
        if (ms > maximumMs)
            break;
        if (ms >= minimumMs)
            ticks.major.push_back(ms);
    }
    return ticks;
}

QString numericTickLabel(double value, double step) {
    int decimals = 0;
    if (step > 0 && step < 1)
        decimals = std::min(10, int(std::ceil(-std::log10(step) - 1e-9)));
    // Steps such as 0.25 need one more decimal than their magnitude says.
    while (decimals < 10 && step > 0 &&
           std::abs(std::round(step * std::pow(10.0, decimals)) - step * std::pow(10.0, decimals)) > 1e-6)
        ++decimals;
    QString text = QString::number(value, 'f', decimals);
    // A negative value that rounds to zero, such as -0.001 shown as "-0.00", loses its sign.
    if (text.startsWith(QLatin1Char('-')) && text.mid(1).toDouble() == 0)
        text.remove(0, 1);
    return text;
}

QString dateTimeTickLabel(double ms, const QString& pattern, bool twoLines) {
    const QDateTime when = wallClockOf(ms);
    if (!twoLines)
        return when.toString(pattern);
    // Only the first blank splits the pattern, so any further blanks stay in the lower line.
    const qsizetype blank = pattern.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return when.toString(pattern);
    return when.toString(pattern.left(blank)) + QLatin1Char('\n') +
           when.toString(pattern.mid(blank + 1).trimmed());
}

QString timeLabelPattern(const QString& pattern, double minimumMs, double maximumMs, double stepMs) {
    constexpr double kYear = 365 * kMsPerDay;
    // The sub-second and sub-minute cases return before the year check, so such short steps never
    // gain a year. For example, "MM-dd hh:mm" with step 500 becomes "MM-dd hh:mm:ss.zzz", because
    // lastIndexOf matches only the lowercase minutes.
    if (stepMs > 0 && stepMs < 1000) {
        // Ticks closer than a second need the milliseconds, after the seconds or the time.
        const QString fraction = QStringLiteral(".zzz");
        const qsizetype seconds = pattern.lastIndexOf(QStringLiteral("ss"));
        if (seconds >= 0)
            return QString(pattern).insert(seconds + 2, fraction);
        const qsizetype minutes = pattern.lastIndexOf(QStringLiteral("mm"));
        if (minutes >= 0)
            return QString(pattern).insert(minutes + 2, QStringLiteral(":ss") + fraction);
        return pattern + QStringLiteral(" hh:mm:ss") + fraction;
    }
    // A sub-minute step on a pattern without minutes keeps its pattern and goes on to the year
    // check.
    if (stepMs > 0 && stepMs < 60e3 && !pattern.contains(QStringLiteral("ss"))) {
        const qsizetype minutes = pattern.lastIndexOf(QStringLiteral("mm"));
        if (minutes >= 0)
            return QString(pattern).insert(minutes + 2, QStringLiteral(":ss"));
    }
    if (!(maximumMs - minimumMs > kYear) || pattern.contains(QLatin1Char('y')))
        return pattern;
    // A pattern with a date part gets only the year before it; a time-only pattern gets a full
    // date.
    const bool hasDate = pattern.contains(QLatin1Char('M')) || pattern.contains(QLatin1Char('d'));
    return (hasDate ? QStringLiteral("yyyy-") : QStringLiteral("yyyy-MM-dd ")) + pattern;
}
