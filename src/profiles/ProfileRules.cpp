#include "profiles/ProfileRules.h"

#include <cmath>

namespace ProfileRules {

namespace {
double step(Range range) {
    return (range.maximum - range.minimum) * 0.5 * 0.05;
}
} // namespace

Range zoomedOut(Range range) {
    const double d = step(range);
    return {range.minimum - d, range.maximum + d};
}

Range zoomedIn(Range range) {
    const double d = step(range);
    return {range.minimum + d, range.maximum - d};
}

double draggedLimit(double bandStart, double bandEnd, double shownLimit) {
    const double hundredths = std::trunc((bandStart + 0.005) * 100.0);
    const double start = std::fabs(hundredths) * 0.01;
    // Compared at the limit box's own two decimals, so that binary noise does not count as a move.
    const bool startMoved = std::round(shownLimit * 100.0) != std::round(start * 100.0);
    return startMoved ? std::fabs(bandStart) : std::fabs(bandEnd);
}

AxisChoice axisChoice(int tag) {
    switch (tag) {
    case 1:
        return {false, true, false, true, 0, 0, 0.0, 1.0, false};
    case 2:
        return {true, true, true, true, 0.0, 0.47, 0.53, 1.0, true};
    default:
        return {true, false, true, false, 0.0, 1.0, 0, 0, true};
    }
}

QString displacementText(double value) {
    if (std::isnan(value))
        return {};
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace ProfileRules
