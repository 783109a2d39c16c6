#include "export/ExcelDate.h"

#include "core/DateTimeText.h"

#include <cmath>

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;
// 1970-01-01, where wall-clock milliseconds count from, in milliseconds since Excel's day 0.
constexpr double kMillisecondsToUnixEpoch = 25569.0 * kMillisecondsPerDay;
// 1900-03-01: before it Excel counts a 29 February 1900 that never was.
constexpr double kFirstReliableSerial = 61.0;
// Below this every whole number of milliseconds is a double, and so is every sum of two of them.
constexpr double kExactIntegers = 9007199254740992.0; // 2^53

} // namespace

std::optional<double> excelDateSerialOfWallClock(double wallClockMilliseconds) {
    if (!std::isfinite(wallClockMilliseconds))
        return std::nullopt;
    // Dividing first and adding the epoch afterwards rounds twice and is one unit in the last place off
    // for about a fifth of all reading times. Counted from day 0 the milliseconds stay exact, and one
    // division of exact operands is rounded once, correctly.
    const double sinceDayZero = wallClockMilliseconds + kMillisecondsToUnixEpoch;
    double serial = sinceDayZero / kMillisecondsPerDay;
    const bool exactSum =
        wallClockMilliseconds == std::trunc(wallClockMilliseconds) && std::abs(sinceDayZero) < kExactIntegers;
    if (!exactSum) {
        // A fraction of a millisecond: carry the sum's rounding error into the quotient.
        const double epochPart = sinceDayZero - wallClockMilliseconds;
        const double sumError =
            (wallClockMilliseconds - (sinceDayZero - epochPart)) + (kMillisecondsToUnixEpoch - epochPart);
        const double remainder = std::fma(-serial, kMillisecondsPerDay, sinceDayZero) + sumError;
        serial += remainder / kMillisecondsPerDay;
    }
    if (serial < kFirstReliableSerial)
        return std::nullopt;
    return serial;
}

std::optional<double> excelDateSerial(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return std::nullopt;
    return excelDateSerialOfWallClock(wallClockMilliseconds(dateTime));
}
