#include "search/SensorPanelText.h"

#include <cmath>

namespace {

bool isTwoAxisType(int type) {
    return type == 2 || type == 9 || type == 12 || type == 20 || type == 28;
}

} // namespace

QString channelText(int channel, int type) {
    if (channel == 0)
        return QStringLiteral("통합");
    if (isTwoAxisType(type))
        return channel == 1 ? QStringLiteral("X축") : QStringLiteral("Y축");
    return QString::number(channel) + QStringLiteral(" 포트");
}

QString readingText(double value) {
    if (!std::isfinite(value))
        return {};
    return QString::number(value, 'f', 3);
}
