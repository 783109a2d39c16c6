#pragma once

#include <optional>
#include <QString>
#include <vector>

// Whether an area's data still comes in: its latest reading is compared with the usual interval between
// its readings. Times are wall-clock milliseconds (see core/DateTimeText.h).

// How the stale threshold is found.
struct FreshnessRule {
    // The threshold is this many usual intervals...
    double factor = 3.0;
    // ...unless a fixed threshold is set.
    std::optional<double> fixedMinutes;
    // The usual interval of an area with fewer than two readings.
    double fallbackIntervalMinutes = 60.0;
    bool operator==(const FreshnessRule&) const = default;
};

// How many of the latest intervals the usual interval is taken from.
inline constexpr int kIntervalSamples = 20;

// The median of the latest intervals (at most kIntervalSamples) between distinct reading times, in any
// order; none with fewer than two distinct times. The median, so one gap or one burst does not move it.
std::optional<double> usualIntervalMs(std::vector<double> times);

enum class Freshness { Fresh, Stale, NoData };

struct AreaFreshness {
    Freshness state = Freshness::NoData;
    double ageMs = 0;       // of the latest reading; 0 when none or when it lies ahead of now
    double thresholdMs = 0; // the age from which the area is stale
};

// Judges an area by its recent reading times (any order; the latest counts). An area without readings
// has no data; one whose latest reading is older than the threshold is stale (an age equal to it is not).
AreaFreshness judgeFreshness(const std::vector<double>& recentTimes, double nowMs, const FreshnessRule& rule);

// An age in words: "3분", "2시간 5분", "3일 4시간"; under a minute "1분 미만".
QString ageText(double ageMs);
