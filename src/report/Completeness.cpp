/*
 * Measures how fully each channel reported over a period. medianIntervalMs finds the usual step
 * between readings. channelCompleteness uses that step, or a fallback, to count the expected
 * readings and to find pauses longer than kGapIntervals steps.
 */
#include "report/Completeness.h"

#include <algorithm>
#include <cmath>

double ChannelCompleteness::share() const {
    if (expected <= 0)
        return 1.0;
    return std::min(1.0, double(received) / double(expected));
}

double medianIntervalMs(std::span<const double> times) {
    std::vector<double> intervals;
    intervals.reserve(times.size());
    // Only increasing steps count, so a repeated or backward time adds no zero or negative
    // interval.
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i] > times[i - 1])
            intervals.push_back(times[i] - times[i - 1]);
    }
    if (intervals.empty())
        return 0;
    const auto middle = intervals.begin() + std::ptrdiff_t(intervals.size() / 2);
    std::nth_element(intervals.begin(), middle, intervals.end());
    if (intervals.size() % 2 == 1)
        return *middle;
    const double upper = *middle;
    // For an even count, nth_element leaves the upper median at middle with the smaller values
    // before it, so the lower median is the largest of those: intervals 1, 2, 3, 4 give (2+3)/2 =
    // 2.5.
    const double lower = *std::max_element(intervals.begin(), middle);
    return (lower + upper) / 2;
}

ChannelCompleteness channelCompleteness(const QString& code, std::span<const double> times,
                                        std::span<const double> values, double startMs, double endMs,
                                        double fallbackMs) {
    ChannelCompleteness result;
    result.code = code;
    std::vector<double> received;
    received.reserve(times.size());
    for (std::size_t i = 0; i < times.size() && i < values.size(); ++i) {
        if (times[i] >= startMs && times[i] < endMs && !std::isnan(values[i]))
            received.push_back(times[i]);
    }
    result.received = std::int64_t(received.size());
    const double median = medianIntervalMs(received);
    result.intervalMs = median > 0 ? median : fallbackMs;
    // With no interval at all, or with an empty period, expected stays 0 and share() reports 1.
    // Otherwise an hour at a 60,000 ms interval expects 60 readings.
    if (result.intervalMs <= 0 || endMs <= startMs)
        return result;
    result.expected = std::llround((endMs - startMs) / result.intervalMs);
    const double longest = kGapIntervals * result.intervalMs;
    // Starting from startMs turns a late first reading into a gap from the period's start. At 60 s
    // steps, readings at 0, 60 s and 300 s leave a gap from 60 s to 300 s, because 240 s is more
    // than 180 s.
    double previous = startMs;
    for (const double time : received) {
        if (time - previous > longest)
            result.gaps.push_back({previous, time});
        previous = time;
    }
    if (endMs - previous > longest)
        result.gaps.push_back({previous, endMs});
    return result;
}
