/*
 * Places a reading against a channel's alert and alarm levels. It also resolves those levels: the
 * channel's choice first, then its type's, with the catalogue limit as the last fallback.
 */
#include "levels/AlarmLevels.h"

#include <cmath>

bool isLevel(double level) {
    return std::isfinite(level) && level > 0;
}

LevelState classifyReading(double value, const ChannelLevels& levels) {
    if (std::isnan(value))
        return LevelState::NoValue;
    const double distance = std::fabs(value);
    // Alarm is tested first, so it wins even when alert is set above alarm.
    if (isLevel(levels.alarm) && distance >= levels.alarm)
        return LevelState::Alarm;
    if (isLevel(levels.alert) && distance >= levels.alert)
        return LevelState::Alert;
    return LevelState::Normal;
}

ChannelLevels LevelTable::levelsOf(const QString& code, int sensorType, double catalogueLimit) const {
    const LevelChoice own = channels.value(code.toUpper());
    const LevelChoice type = types.value(sensorType);
    ChannelLevels levels;
    levels.alarm = own.alarm.value_or(type.alarm.value_or(catalogueLimit));
    if (!isLevel(levels.alarm))
        levels.alarm = std::numeric_limits<double>::quiet_NaN();
    // The default alert follows the resolved alarm: alarm 10 gives alert 8, and no alarm (NaN)
    // gives no alert.
    levels.alert = own.alert.value_or(type.alert.value_or(kDefaultAlertShare * levels.alarm));
    if (!isLevel(levels.alert))
        levels.alert = std::numeric_limits<double>::quiet_NaN();
    return levels;
}
