#include "export/ExcelDate.h"

std::optional<double> excelDateSerial(const QDateTime& dateTime) {
    static const qint64 epochDay = QDate(1899, 12, 30).toJulianDay();
    static const qint64 firstReliableDay = QDate(1900, 3, 1).toJulianDay();
    if (!dateTime.isValid())
        return std::nullopt;
    const QDate date = dateTime.date();
    if (date.toJulianDay() < firstReliableDay)
        return std::nullopt;
    return double(date.toJulianDay() - epochDay) + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
}
