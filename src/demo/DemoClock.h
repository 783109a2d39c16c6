#pragma once

#include <cstdint>
#include <QDateTime>

namespace demo {

inline constexpr int kStepMinutes = 10;
inline constexpr int kStepsPerDay = 24 * 60 / kStepMinutes;

// The reading times of a site: one every 10 minutes, the last at the chosen end. Times are wall-clock
// minutes counted without a time zone, so no daylight-saving jump can repeat or skip a reading.
class DemoClock {
public:
    DemoClock(const QDateTime& end, int days);

    std::int64_t rows() const { return rows_; }
    std::int64_t minuteOf(std::int64_t row) const { return firstMinute_ + row * kStepMinutes; }
    // "yyyy-MM-dd HH:mm:ss", always 19 characters; out needs room for 20.
    static void format(std::int64_t minute, char* out);
    static QDateTime toDateTime(std::int64_t minute);
    // The end rounded down to a whole step; an invalid end means now.
    static QDateTime roundedEnd(const QDateTime& end);

private:
    std::int64_t firstMinute_;
    std::int64_t rows_;
};

} // namespace demo
