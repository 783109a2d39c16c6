#pragma once

#include <optional>
#include <QDateTime>

// An Excel date serial (days since 1899-12-30, the time as a fraction of a day) of the wall-clock date
// and time; nothing for an invalid date-time or one before 1900-03-01, where Excel's day count is off.
std::optional<double> excelDateSerial(const QDateTime& dateTime);
