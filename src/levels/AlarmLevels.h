#pragma once

#include <limits>
#include <optional>
#include <QMap>
#include <QString>

// Alert and alarm levels of channels and how a reading compares with them. Levels are absolute values,
// as the sensor type's Limit of the catalogue is: a reading is judged by its distance from zero, so
// -12 is as far over a level of 10 as +12 is.

enum class LevelState { Normal, Alert, Alarm, NoValue };

// The levels one channel is judged by; a level that is not a positive finite number is no level.
struct ChannelLevels {
    double alert = std::numeric_limits<double>::quiet_NaN();
    double alarm = std::numeric_limits<double>::quiet_NaN();
};

// Where a reading stands: an empty reading (NaN) has no value; reaching a level (equality included) puts
// it at that level; the alarm level wins over the alert level whatever their order.
LevelState classifyReading(double value, const ChannelLevels& levels);

// Levels the user set for a type or a channel; an unset one falls back to the next rule.
struct LevelChoice {
    std::optional<double> alert;
    std::optional<double> alarm;
    bool isEmpty() const { return !alert && !alarm; }
    bool operator==(const LevelChoice&) const = default;
};

// The share of the alarm level at which the alert level lies when none is set.
inline constexpr double kDefaultAlertShare = 0.8;

// The user's levels: per sensor type and per channel (sensor code, upper case).
struct LevelTable {
    QMap<int, LevelChoice> types;
    QMap<QString, LevelChoice> channels;
    bool operator==(const LevelTable&) const = default;

    // The levels a channel is judged by. The alarm level: the channel's own, else its type's, else the
    // catalogue's Limit of the type. The alert level: the channel's own, else its type's, else 80 % of
    // the alarm level.
    ChannelLevels levelsOf(const QString& code, int sensorType, double catalogueLimit) const;
};

// Whether a level is one: positive and finite.
bool isLevel(double level);
