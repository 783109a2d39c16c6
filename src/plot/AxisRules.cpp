#include "plot/AxisRules.h"

#include <cmath>

namespace AxisRules {

namespace {
double step(Range range) {
    return (range.maximum - range.minimum) * 0.5 * 0.05;
}
} // namespace

Range widened(Range range) {
    const double d = step(range);
    return {range.minimum - d, range.maximum + d};
}

Range narrowed(Range range) {
    const double d = step(range);
    Range result = range;
    if (range.minimum + d <= range.maximum)
        result.minimum = range.minimum + d;
    if (range.maximum - d >= result.minimum)
        result.maximum = range.maximum - d;
    return result;
}

double draggedLimit(double shownLimit, double bandStart, double bandEnd) {
    const double start = std::fabs(std::trunc((bandStart + 0.005) * 100.0)) * 0.01;
    // Compared at the limit field's own two decimals, so that binary noise does not count as a move.
    const bool startMoved = std::round(shownLimit * 100.0) != std::round(start * 100.0);
    return startMoved ? std::fabs(bandStart) : std::fabs(bandEnd);
}

} // namespace AxisRules
