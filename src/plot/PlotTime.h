#pragma once

#include "core/DateTimeText.h"

#include <QDateTime>

// Time values of the plot layer are double milliseconds of wall-clock time since 1970-01-01 00:00, read
// as UTC: the site's local readings keep their clock face, every day is 86,400,000 ms and ticks fall on
// local midnights without any time-zone arithmetic. Series hold plain double columns of this unit, the
// same unit the column reader delivers.
inline double plotTime(const QDateTime& wallClock) {
    return wallClockMilliseconds(wallClock);
}

// The wall-clock date-time of a plot time value (for labels, tips and the windows' fields).
inline QDateTime wallClockOf(double plotMs) {
    return fromWallClockMilliseconds(plotMs);
}

constexpr double kMsPerMinute = 60'000.0;
constexpr double kMsPerDay = 86'400'000.0;
