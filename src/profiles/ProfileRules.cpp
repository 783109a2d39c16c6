#include "profiles/ProfileRules.h"

#include <cmath>

namespace ProfileRules {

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

AxisRules::Range fittedRange(AxisRules::Range extent) {
    const double span = extent.maximum - extent.minimum;
    const double margin = span > 0 ? span / 10 : 1.0;
    return {extent.minimum - margin, extent.maximum + margin};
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
