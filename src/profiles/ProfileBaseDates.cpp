/*
 * Reads, settles and stores each inclinometer's base date in the INI file through
 * InclinometerBaseDates, and tells whether any reading reaches that date.
 */
#include "profiles/ProfileBaseDates.h"

#include "core/DateTimeText.h"
#include "levels/InclinometerBaseDates.h"
#include "platform/IniFile.h"

#include <QDateTime>

namespace ProfileBaseDates {

QString key(int inclinometer) {
    return InclinometerBaseDates::key(inclinometer);
}

QString stored(const IniFile& ini, int inclinometer) {
    return InclinometerBaseDates::stored(ini, inclinometer);
}

// A stored date always wins. Without one, the oldest reading is stored and returned even when
// writing the file fails; only error reports that failure.
QString settle(IniFile& ini, int inclinometer, const QString& oldest, QString* error) {
    const QString kept = stored(ini, inclinometer);
    if (!kept.isEmpty())
        return kept;
    if (oldest.isEmpty())
        return {};
    store(ini, inclinometer, oldest, error);
    return oldest;
}

// Parsing both texts lets a latest reading written as a bare date compare at midnight; if either
// text does not parse, a plain lexical text comparison decides.
bool hasReadingFrom(const QString& latest, const QString& baseDate) {
    if (latest.isEmpty())
        return false;
    // Compared as date-times: the latest reading may be written as its date alone (at midnight).
    const QDateTime last = parseDateTimeText(latest);
    const QDateTime base = parseDateTimeText(baseDate);
    if (last.isValid() && base.isValid())
        return last >= base;
    return latest >= baseDate;
}

// The value is set in memory first, then the whole file is saved; the result is the save's.
bool store(IniFile& ini, int inclinometer, const QString& date, QString* error) {
    InclinometerBaseDates::setStored(ini, inclinometer, date);
    return ini.save(QStringLiteral("기준 날짜 설정"), error);
}

} // namespace ProfileBaseDates
