#pragma once

#include <optional>
#include <QDateTime>

// An Excel date serial (days since 1899-12-30, the time as a fraction of a day) of a reading time in
// wall-clock milliseconds (see core/DateTimeText.h). Pure arithmetic: no time zone takes part, so an hour
// that a daylight-saving change skips or repeats keeps its readings. Nothing for a non-finite time or one
// before 1900-03-01, where Excel's day count is off.
std::optional<double> excelDateSerialOfWallClock(double wallClockMilliseconds);

// The same for the wall-clock date and time of a QDateTime; nothing for an invalid one.
std::optional<double> excelDateSerial(const QDateTime& dateTime);
