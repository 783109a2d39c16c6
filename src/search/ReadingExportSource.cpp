/*
 * Converts a stored reading time to a date for the workbook writers; a time that is not finite
 * gives an invalid QDateTime.
 */
#include "search/ReadingExportSource.h"

#include "core/DateTimeText.h"

#include <cmath>

QDateTime ReadingExportSource::date(qint64 row, int) const {
    const double time = readings_.times[size_t(row)];
    return std::isfinite(time) ? fromWallClockMilliseconds(time) : QDateTime();
}
