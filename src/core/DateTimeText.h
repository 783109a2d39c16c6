#pragma once

#include <optional>
#include <QDateTime>
#include <QString>
#include <QStringView>

// Date-time text of the program: "yyyy-MM-dd HH:mm:ss", the date alone at exactly midnight.
QString dateTimeText(const QDateTime& value);
// Reads the program's date-time text (date alone or with time); invalid on anything else.
QDateTime parseDateTimeText(const QString& text);

// The storage form of the embedded site: always the full "yyyy-MM-dd HH:mm:ss", so text order is time order.
QString storedDateTimeText(const QDateTime& value);

// The bounds of the whole days first..last on the wall clock, for a period's statement: from the first
// day's midnight up to and including the midnight after the last day (the last second of the last day the
// date boxes allow, which has no day after it). Built on the naive wall clock, so a midnight the local
// clock skips (a daylight-saving change at midnight) is still a bound and not an invalid time.
struct WallClockDays {
    QDateTime from;
    QDateTime to;
};
WallClockDays wallClockDays(QDate first, QDate last);

// Reading times travel through the program as milliseconds of the naive wall-clock time counted as if it
// were UTC: no time zone or daylight-saving rule can shift or fold them.
double wallClockMilliseconds(const QDateTime& value);
QDateTime fromWallClockMilliseconds(double milliseconds);
// The program's date-time text of a wall-clock reading time, formatted without the local time zone, so
// that a time in an hour the local clock skips or repeats keeps its clock face. Empty when not finite.
QString wallClockText(double milliseconds);

// Fast reader for "yyyy-MM-dd[ HH:mm:ss[.zzz]]" (also with 'T'); no general date parser per row.
std::optional<double> parseWallClockMilliseconds(QStringView text);
std::optional<double> parseWallClockMilliseconds(const char* text, int length);
