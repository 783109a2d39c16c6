/*
 * Judges whether an area's data is stale. usualIntervalMs takes the median spacing of the latest
 * distinct reading times. judgeFreshness turns that, or the rule's fallback or fixed minutes, into
 * a threshold and compares the latest reading's age with it. ageText renders such an age in words.
 */
#include "levels/Freshness.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMinuteMs = 60'000.0;
}

std::optional<double> usualIntervalMs(std::vector<double> times) {
    // Works on its own copy: NaNs go, then sorting and unique leave distinct ascending times.
    std::erase_if(times, [](double t) { return std::isnan(t); });
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() < 2)
        return std::nullopt;
    // With more than 21 times, starting at size - 21 leaves exactly kIntervalSamples intervals: 30
    // times start at index 9, giving intervals 10 to 29.
    const std::size_t first =
        times.size() > std::size_t(kIntervalSamples) ? times.size() - kIntervalSamples - 1 : 0;
    std::vector<double> intervals;
    for (std::size_t i = first + 1; i < times.size(); ++i)
        intervals.push_back(times[i] - times[i - 1]);
    std::sort(intervals.begin(), intervals.end());
    const std::size_t middle = intervals.size() / 2;
    if (intervals.size() % 2 == 1)
        return intervals[middle];
    // With an even count, take the mean of the two middle intervals: 10, 20, 30 and 40 minutes
    // give 25.
    return (intervals[middle - 1] + intervals[middle]) / 2.0;
}

AreaFreshness judgeFreshness(const std::vector<double>& recentTimes, double nowMs,
                             const FreshnessRule& rule) {
    AreaFreshness result;
    const double interval = usualIntervalMs(recentTimes).value_or(rule.fallbackIntervalMinutes * kMinuteMs);
    // The threshold is filled in even when there is no data, so a NoData result still reports it.
    result.thresholdMs = rule.fixedMinutes ? *rule.fixedMinutes * kMinuteMs : rule.factor * interval;
    std::optional<double> latest;
    for (double t : recentTimes)
        if (!std::isnan(t) && (!latest || t > *latest))
            latest = t;
    if (!latest)
        return result;
    result.ageMs = std::max(0.0, nowMs - *latest);
    result.state = result.ageMs > result.thresholdMs ? Freshness::Stale : Freshness::Fresh;
    return result;
}

QString ageText(double ageMs) {
    // Counts whole minutes, rounded down. Example: 1505 minutes is 1 day 1 hour, and the 5 minutes
    // are dropped once days show.
    const qint64 minutes = qint64(std::floor(ageMs / kMinuteMs));
    if (minutes < 1)
        return QStringLiteral("1분 미만");
    const qint64 days = minutes / (24 * 60);
    const qint64 hours = minutes / 60 % 24;
    const qint64 rest = minutes % 60;
    if (days > 0)
        return hours > 0 ? QStringLiteral("%1일 %2시간").arg(days).arg(hours)
                         : QStringLiteral("%1일").arg(days);
    if (hours > 0)
        return rest > 0 ? QStringLiteral("%1시간 %2분").arg(hours).arg(rest)
                        : QStringLiteral("%1시간").arg(hours);
    return QStringLiteral("%1분").arg(rest);
}
