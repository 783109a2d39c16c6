/*
 * Converts between a sensor code's text and its parts: parse checks the fixed 8-character layout
 * with twoDigits, and toString writes the parts back zero-padded, so a parsed code turns back into
 * the same text.
 */
#include "data/SensorCode.h"

namespace {

// Reads the two ASCII digits at positions at and at + 1, so "A2011011" at 1 gives 20; text that is
// too short, or any non-digit, gives empty.
std::optional<int> twoDigits(const QString& text, int at) {
    if (text.size() < at + 2)
        return std::nullopt;
    const QChar high = text.at(at);
    const QChar low = text.at(at + 1);
    if (high < QLatin1Char('0') || high > QLatin1Char('9') || low < QLatin1Char('0') ||
        low > QLatin1Char('9'))
        return std::nullopt;
    return (high.unicode() - '0') * 10 + (low.unicode() - '0');
}

} // namespace

std::optional<SensorCode> SensorCode::parse(const QString& text) {
    if (text.size() != 8 || !text.at(0).isLetter())
        return std::nullopt;
    const auto type = twoDigits(text, 1);
    const auto position = twoDigits(text, 3);
    const auto point = twoDigits(text, 5);
    const QChar channel = text.at(7);
    if (!type || !position || !point || channel < QLatin1Char('0') || channel > QLatin1Char('9'))
        return std::nullopt;
    return SensorCode{text.at(0), *type, *position, *point, channel.unicode() - '0'};
}

QString SensorCode::toString() const {
    // Area A, type 20, position 11, point 1 and channel 1 give "A2011011".
    return QStringLiteral("%1%2%3%4%5")
        .arg(area)
        .arg(type, 2, 10, QLatin1Char('0'))
        .arg(position, 2, 10, QLatin1Char('0'))
        .arg(point, 2, 10, QLatin1Char('0'))
        .arg(channel);
}

std::optional<int> sensorTypeOf(const QString& code) {
    return twoDigits(code, 1);
}
