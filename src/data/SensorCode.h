#pragma once

#include <optional>
#include <QChar>
#include <QString>

// The 8-character identifier of one sensor channel: area letter, type number, position number, point
// number and channel digit ("A2011011"). It names the channel's column in the reading tables, keys the
// channel catalogue and names the status board's cells.
struct SensorCode {
    QChar area;
    int type = 0;
    int position = 0;
    int point = 0;
    int channel = 0;

    // Parses a full code; characters 2-7 must be digits and the first a letter. Anything else is not a code.
    static std::optional<SensorCode> parse(const QString& text);
    // The code with each number zero-padded to two digits.
    QString toString() const;

    bool operator==(const SensorCode&) const = default;
};

// Characters 2-3 of a code or code prefix as a type number; empty when they are not two digits.
std::optional<int> sensorTypeOf(const QString& code);

// Special type numbers of the installation's layout.
namespace SensorType {
inline constexpr int StrainGauge = 3;
inline constexpr int WaterLevel = 5;
inline constexpr int TwoDecimals = 7;
inline constexpr int LoadCell = 8;
inline constexpr int Inclinometer = 20;
} // namespace SensorType
