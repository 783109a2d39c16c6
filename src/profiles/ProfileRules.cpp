/*
 * Small display rules of the displacement window: which axes an axis button shows and where they
 * sit, a padded axis range, the grid's number text, and the line that reports empty values counted
 * as 0.
 */
#include "profiles/ProfileRules.h"

#include <algorithm>
#include <cmath>
#include <QStringList>

namespace ProfileRules {

// Tag 1 shows only Y, with axis 1 over 0..1. Tag 2 shows both, with axis 0 over 0..0.47 and axis 1
// over 0.53..1. Tag 0 and any other tag show only X, over 0..1.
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
    // Trailing zeros go first and then a bare point, so 2.500 gives 2.5 and 2.000 gives 2. A tiny
    // negative prints as -0.000, is trimmed to -0, and is shown as 0.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString emptyValuesNote(const DisplacementTable& table) {
    QStringList parts;
    const std::size_t empty = table.emptyReadingCount();
    if (empty > 0)
        parts << QStringLiteral("빈 측정값 %1개(%2개 날짜)").arg(empty).arg(table.rowsWithEmptyReadings());
    const auto bases = std::count(table.baseMissing.begin(), table.baseMissing.end(), std::uint8_t(1));
    if (bases > 0)
        parts << QStringLiteral("빈 기준값 %1개").arg(bases);
    if (parts.isEmpty())
        return {};
    return parts.join(QStringLiteral(", ")) +
           QStringLiteral("는 0으로 계산했습니다. 표에 색으로 표시한 칸입니다.");
}

} // namespace ProfileRules
