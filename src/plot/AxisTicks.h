#pragma once

#include <QString>
#include <vector>

// Tick positions for one axis range. Pure arithmetic, so the axis drawing and its tests share one truth.
struct AxisTicks {
    std::vector<double> major; // labelled ticks, ascending, inside the range
    std::vector<double> minor; // unlabelled ticks between (and beside) the labelled ones
    double step = 0;           // distance between labelled ticks (ms for time ticks)
};

// "Nice" numeric ticks (1, 2 or 5 x 10^k) with at most maxTicks labels; used when an axis has no fixed
// increment, then finer until there are minTicks labels. Minor ticks split each step into 5 (steps of 1 or
// 5) or 2 (steps of 2).
AxisTicks niceNumericTicks(double minimum, double maximum, int maxTicks, int minTicks = 0);

// Ticks at whole multiples of a fixed increment with minorCount minor ticks between labels. When more
// than maxTicks labels would crowd the axis, the increment is multiplied by 2, 5, 10, 20, ... so labels
// never overlap, yet not so far that fewer than four labels (or maxTicks, if fewer) remain; a range too
// short for four labels at the increment gets nice ticks finer than it. The minor ticks keep the
// original spacing while they stay at least 3 pixels apart (minMinorSpacing expresses that in data units).
AxisTicks fixedIncrementTicks(double minimum, double maximum, double increment, int minorCount, int maxTicks,
                              double minMinorSpacing = 0);

// Calendar-aware ticks for a time axis whose values are plot time (see PlotTime.h): milliseconds, seconds,
// minutes, hours, days, months or years, picked so that at most maxTicks labels appear.
AxisTicks dateTimeTicks(double minimumMs, double maximumMs, int maxTicks);

// Text of a numeric tick: as many decimals as the step needs and no "-0".
QString numericTickLabel(double value, double step);

// The pattern time labels of a range are drawn with: a pattern without the year gains one ("yyyy-" before
// its date) when the range spans more than a year, where ticks would otherwise repeat "01-01" without
// telling the years apart; shorter ranges keep the pattern as it is. Ticks stepMs apart that the pattern
// cannot tell apart gain what they need: seconds below a minute, milliseconds below a second.
QString timeLabelPattern(const QString& pattern, double minimumMs, double maximumMs, double stepMs = 0);

// Text of a time tick formatted with a QDateTime pattern (e.g. "MM-dd hh:mm:ss"). With twoLines the
// pattern is split at its first blank: date part above, time part below.
QString dateTimeTickLabel(double ms, const QString& pattern, bool twoLines);
