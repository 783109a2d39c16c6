/*
 * Converts between QDateTime, the program's date-time text and wall-clock milliseconds without
 * consulting any time zone. Both text readers share parseDigits, which checks fixed character
 * positions and calendar ranges and counts days with daysFromCivil. Milliseconds are formatted by
 * reading them as UTC, so the clock face comes back unchanged.
 */
#include "core/DateTimeText.h"

#include <cmath>
#include <cstdint>

namespace {

// Days of a month of the proleptic Gregorian calendar: a day past the end is no date, never a roll-over.
int daysInMonth(int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be 1..12; parseDigits tests the month range earlier in the same condition, so the
    // table index stays in range. 1900 is not a leap year (divisible by 100), while 2000 is
    // (divisible by 400).
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day last. For y=1970, m=1, d=1: y becomes 1969, era
    // 4, yoe 369, doy 306 and doe 135080, and 4·146097 + 135080 − 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

template <typename CharAt> std::optional<double> parseDigits(int length, CharAt at) {
    auto number = [&](int from, int count, int& out) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const int c = at(i);
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        out = value;
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    if (length < 10 || at(4) != '-' || at(7) != '-' || !number(0, 4, year) || !number(5, 2, month) ||
        !number(8, 2, day))
        return std::nullopt;
    if (length >= 19) {
        const int sep = at(10);
        if ((sep != ' ' && sep != 'T') || at(13) != ':' || at(16) != ':' || !number(11, 2, hour) ||
            !number(14, 2, minute) || !number(17, 2, second))
            return std::nullopt;
        // Only a '.' at index 19 starts a fraction; up to three digits are read and padded, so
        // ".5" gives 500 and ".25" gives 250.
        if (length > 20 && at(19) == '.') {
            int digits = std::min(3, length - 20);
            if (!number(20, digits, millis))
                return std::nullopt;
            for (int i = digits; i < 3; ++i)
                millis *= 10;
        }
    } else if (length != 10) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    const int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // For the day after the epoch at 00:00:01.5, days is 1, so the result is (86400 + 1)·1000 +
    // 500 = 86401500.
    return static_cast<double>(((days * 24 + hour) * 60 + minute) * 60 + second) * 1000.0 + millis;
}

} // namespace

QString dateTimeText(const QDateTime& value) {
    if (!value.isValid())
        return {};
    if (value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime parseDateTimeText(const QString& text) {
    const auto ms = parseWallClockMilliseconds(QStringView(text).trimmed());
    return ms ? fromWallClockMilliseconds(*ms) : QDateTime();
}

WallClockDays wallClockDays(QDate first, QDate last) {
    // For a last day at the end of year 9999, the day after falls in year 10000, so the upper
    // bound becomes 23:59:59 of the last day instead.
    const QDate after = last.addDays(1);
    // Qt's dates go on, but the date text of both back ends has four digits for the year.
    const QDateTime to =
        after.year() <= 9999 ? after.startOfDay(Qt::UTC) : QDateTime(last, QTime(23, 59, 59), Qt::UTC);
    return {first.startOfDay(Qt::UTC), to};
}

QString storedDateTimeText(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

double wallClockMilliseconds(const QDateTime& value) {
    // The clock face is rebuilt as UTC, dropping the value's own zone, so 02:30 counts as 02:30
    // whatever the local rules are.
    return static_cast<double>(QDateTime(value.date(), value.time(), Qt::UTC).toMSecsSinceEpoch());
}

QDateTime fromWallClockMilliseconds(double milliseconds) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds), Qt::UTC);
    // This is the inverse: the UTC face's date and time fields are copied into a QDateTime of the
    // default time spec, which keeps the same clock face.
    return QDateTime(utc.date(), utc.time());
}

QString wallClockText(double milliseconds) {
    if (!std::isfinite(milliseconds))
        return {};
    // Read as UTC, the clock face is formatted as it is: no zone rule can move it.
    const QDateTime face = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds), Qt::UTC);
    if (face.time() == QTime(0, 0))
        return face.date().toString(QStringLiteral("yyyy-MM-dd"));
    return face.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<double> parseWallClockMilliseconds(QStringView text) {
    return parseDigits(static_cast<int>(text.size()),
                       [&](int i) { return static_cast<int>(text[i].unicode()); });
}

std::optional<double> parseWallClockMilliseconds(const char* text, int length) {
    // The unsigned char cast keeps bytes above 127 from turning negative; such bytes never match a
    // digit or a separator.
    return parseDigits(length, [&](int i) { return static_cast<int>(static_cast<unsigned char>(text[i])); });
}
