#include "export/ExcelDate.h"

#include "core/DateTimeText.h"

#include <cmath>

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;
// 1970-01-01, where wall-clock milliseconds count from, as an Excel serial.
constexpr double kSerialOfUnixEpoch = 25569.0;
// 1900-03-01: before it Excel counts a 29 February 1900 that never was.
constexpr double kFirstReliableSerial = 61.0;

} // namespace

std::optional<double> excelDateSerialOfWallClock(double wallClockMilliseconds) {
    if (!std::isfinite(wallClockMilliseconds))
        return std::nullopt;
    const double serial = wallClockMilliseconds / kMillisecondsPerDay + kSerialOfUnixEpoch;
    if (serial < kFirstReliableSerial)
        return std::nullopt;
    return serial;
}

std::optional<double> excelDateSerial(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return std::nullopt;
    return excelDateSerialOfWallClock(wallClockMilliseconds(dateTime));
}
