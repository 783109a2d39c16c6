#pragma once

#include <cstdint>
#include <QString>
#include <span>
#include <vector>

// Whether a channel's data came in over a period: its usual interval, what it received against what that
// interval expects, and where readings are missing. Times are wall-clock milliseconds.

// A stretch without readings: from the last reading before it (or the period's start) to the next
// reading (or the period's end).
struct DataGap {
    double startMs = 0;
    double endMs = 0;
    double durationMs() const { return endMs - startMs; }
    bool operator==(const DataGap&) const = default;
};

// A gap is a pause longer than this many usual intervals.
inline constexpr double kGapIntervals = 3.0;

struct ChannelCompleteness {
    QString code;
    double intervalMs = 0; // the median interval between the channel's readings, or the fallback
    std::int64_t received = 0;
    std::int64_t expected = 0;
    std::vector<DataGap> gaps;
    // Received over expected, at most 1; 1 when nothing was expected.
    double share() const;
};

// The median of the intervals between consecutive distinct times (in time order); 0 with fewer than two.
double medianIntervalMs(std::span<const double> times);

// A channel's completeness over [startMs, endMs) from its readings in time order: empty readings (NaN)
// are not received. The interval is the median of the received readings' intervals, or fallbackMs when
// fewer than two came in; expected is the period's length over it, rounded. Readings outside the period
// are ignored.
ChannelCompleteness channelCompleteness(const QString& code, std::span<const double> times,
                                        std::span<const double> values, double startMs, double endMs,
                                        double fallbackMs);
