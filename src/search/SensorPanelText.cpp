/*
 * Formats channel digits and readings for the panel and grid, using no database.
 */
#include "search/SensorPanelText.h"

#include "data/SensorTypeRules.h"

#include <cmath>

QString channelText(int channel, int type) {
    if (channel == 0)
        return QStringLiteral("통합");
    // For an axis type, channel 1 gives X축 and any other nonzero digit gives Y축.
    if (sensorTypeRule(type).axisChannels)
        return channel == 1 ? QStringLiteral("X축") : QStringLiteral("Y축");
    return QString::number(channel) + QStringLiteral(" 포트");
}

QString readingText(double value) {
    if (!std::isfinite(value))
        return {};
    return QString::number(value, 'f', 3);
}
