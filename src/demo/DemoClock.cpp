/*
 * Maps the reading rows of a site to counts of wall-clock minutes and turns those counts back into
 * text or QDateTime. A count is the number of days since 1970-01-01 times 1440, plus the minute of
 * the day, read from the date and time fields alone. The constructor places the first row so that
 * the last row lands exactly on the end, rounded down to a step.
 */
#include "demo/DemoClock.h"

#include <chrono>

namespace demo {
namespace {

// For example, 1970-01-02 00:10 gives 1 * 1440 + 10 = 1450.
std::int64_t wallMinutes(const QDateTime& time) {
    const QDate date = time.date();
    const std::chrono::sys_days day{std::chrono::year{date.year()} / date.month() / date.day()};
    const QTime clock = time.time();
    return static_cast<std::int64_t>(day.time_since_epoch().count()) * 1440 + clock.hour() * 60 +
           clock.minute();
}

void putDigits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

// With days = 1 there are 144 rows and the first is 143 steps (1430 minutes) before the end, so
// minuteOf(143) is the rounded end.
DemoClock::DemoClock(const QDateTime& end, int days)
    : firstMinute_(wallMinutes(roundedEnd(end)) -
                   (static_cast<std::int64_t>(days) * kStepsPerDay - 1) * kStepMinutes),
      rows_(static_cast<std::int64_t>(days) * kStepsPerDay) {}

// Seconds are dropped and minutes are rounded down to the step; 14:37:50 becomes 14:30.
QDateTime DemoClock::roundedEnd(const QDateTime& end) {
    const QDateTime time = end.isValid() ? end : QDateTime::currentDateTime();
    const QTime clock = time.time();
    return QDateTime(time.date(), QTime(clock.hour(), clock.minute() - clock.minute() % kStepMinutes));
}

// Each field is written at a fixed offset with zero padding; minute 1450 becomes "1970-01-02
// 00:10:00", and the seconds are always 00.
void DemoClock::format(std::int64_t minute, char* out) {
    const std::chrono::sys_days day{std::chrono::days{minute / 1440}};
    const std::chrono::year_month_day date{day};
    const int ofDay = static_cast<int>(minute % 1440);
    putDigits(out, static_cast<int>(date.year()), 4);
    out[4] = '-';
    putDigits(out + 5, static_cast<int>(static_cast<unsigned>(date.month())), 2);
    out[7] = '-';
    putDigits(out + 8, static_cast<int>(static_cast<unsigned>(date.day())), 2);
    out[10] = ' ';
    putDigits(out + 11, ofDay / 60, 2);
    out[13] = ':';
    putDigits(out + 14, ofDay % 60, 2);
    out[16] = ':';
    out[17] = '0';
    out[18] = '0';
    out[19] = '\0';
}

// Going through the text builds the QDateTime from the same wall-clock fields, which keeps the
// count free of any time zone.
QDateTime DemoClock::toDateTime(std::int64_t minute) {
    char text[20];
    format(minute, text);
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace demo
