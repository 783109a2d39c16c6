/*
 * Turns raw sensor readings into a DisplacementTable, and reads one row of it back as a depth
 * profile. computeDisplacements first flags empty readings and missing base values, counting them
 * per row and in total. It then walks each row from the bottom level up, so cumulative sums and
 * gap marks can carry upward. profilePoints reads levels in the same bottom-up order, after the
 * fixed bottom point.
 */
#include "inclinometer/ProfileComputation.h"

#include <algorithm>
#include <cmath>

namespace {
// Empty readings and base values count as 0 in the arithmetic; the gap flags keep the record that
// they were empty.
double orZero(double value) {
    return std::isnan(value) ? 0.0 : value;
}
} // namespace

DisplacementTable computeDisplacements(const std::vector<double>& times,
                                       const std::vector<std::vector<double>>& readings,
                                       const std::vector<double>& base, DisplacementMode mode) {
    DisplacementTable table;
    table.times = times;
    const std::size_t rows = times.size();
    const std::size_t sensors = readings.size();
    table.columns.assign(sensors, std::vector<double>(rows, 0.0));
    table.mode = mode;
    // An odd last sensor belongs to no level, so its column keeps the 0 assigned above.
    const int levels = int(sensors / 2);
    table.gaps.assign(std::size_t(levels), std::vector<std::uint8_t>(rows, 0));
    table.emptyReadings.assign(sensors, std::vector<std::uint8_t>(rows, 0));
    table.emptyByRow.assign(rows, 0);
    table.baseMissing.assign(sensors, 0);
    for (std::size_t s = 0; s < sensors; ++s) {
        // A sensor past the end of base is flagged exactly like one whose base is NaN.
        table.baseMissing[s] = s >= base.size() || !std::isfinite(base[s]);
        for (std::size_t r = 0; r < rows; ++r) {
            const bool empty = !std::isfinite(readings[s][r]);
            table.emptyReadings[s][r] = empty;
            table.emptyByRow[r] = std::uint16_t(table.emptyByRow[r] + (empty ? 1 : 0));
            table.emptyTotal += empty ? 1 : 0;
        }
    }
    auto baseOf = [&](std::size_t sensor) { return sensor < base.size() ? orZero(base[sensor]) : 0.0; };

    for (std::size_t r = 0; r < rows; ++r) {
        double dX = 0.0;
        double dY = 0.0;
        bool gapBelow = false;
        // Going from the bottom up is what lets dX, dY and gapBelow accumulate: level k sees the
        // sums of levels k+1 to levels-1.
        for (int k = levels - 1; k >= 0; --k) {
            const std::size_t xs = std::size_t(2 * k);
            const std::size_t ys = xs + 1;
            const bool gap = table.emptyReadings[xs][r] || table.emptyReadings[ys][r] ||
                             table.baseMissing[xs] || table.baseMissing[ys];
            // In cumulative mode a gap taints every level above it in the row; in simple mode only
            // the level's own readings and bases count.
            gapBelow = gap || (mode == DisplacementMode::Cumulative && gapBelow);
            table.gaps[std::size_t(k)][r] = gapBelow;
            const double simpleX = orZero(readings[xs][r]) - baseOf(xs);
            const double simpleY = orZero(readings[ys][r]) - baseOf(ys);
            // NaN was already turned into 0, so this catches infinite readings or bases; the level
            // is written as 0 and cumulative sums restart from zero above it.
            if (!std::isfinite(simpleX) || !std::isfinite(simpleY)) {
                dX = 0.0;
                dY = 0.0;
            } else if (mode == DisplacementMode::Simple) {
                dX = simpleX;
                dY = simpleY;
            } else {
                // Example with three levels, simple X of 1 at level 2, 2 at level 1 and 3 at level
                // 0: cumulative X is 1, 3, 6.
                dX += simpleX;
                dY += simpleY;
            }
            table.columns[xs][r] = dX;
            table.columns[ys][r] = dY;
        }
    }
    return table;
}

std::size_t DisplacementTable::rowsWithEmptyReadings() const {
    return std::size_t(
        std::count_if(emptyByRow.begin(), emptyByRow.end(), [](std::uint16_t count) { return count > 0; }));
}

ProfilePoints profilePoints(const DisplacementTable& table, std::size_t row, int direction,
                            const InclinometerGeometry& geometry) {
    ProfilePoints points;
    const int levels = table.levelCount();
    points.displacement.reserve(std::size_t(levels) + 1);
    points.depth.reserve(std::size_t(levels) + 1);
    // The bottom point has zero displacement, so a profile has levels + 1 points; row must be
    // below rowCount().
    points.displacement.push_back(0.0);
    points.depth.push_back(geometry.bottomDepth());
    for (int k = levels - 1; k >= 0; --k) {
        points.displacement.push_back(table.columns[std::size_t(2 * k + direction)][row]);
        points.depth.push_back(geometry.levelDepth(k, levels));
    }
    return points;
}
