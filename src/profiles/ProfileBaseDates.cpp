#include "profiles/ProfileBaseDates.h"

#include "core/DateTimeText.h"
#include "platform/IniFile.h"

#include <QDateTime>

namespace ProfileBaseDates {

namespace {
const QString kSection = QStringLiteral("BaseDATE");
}

QString key(int inclinometer) {
    return QStringLiteral("DATE") + QString::number(inclinometer);
}

QString settle(IniFile& ini, int inclinometer, const QStringList& dates, QString* error) {
    const QString stored = ini.value(kSection, key(inclinometer));
    if (!stored.isEmpty())
        return stored;
    if (dates.isEmpty())
        return {};
    store(ini, inclinometer, dates.first(), error);
    return dates.first();
}

bool hasReadingFrom(const QStringList& dates, const QString& baseDate) {
    if (dates.isEmpty())
        return false;
    // Compared as date-times: the latest reading may be written as its date alone (at midnight).
    const QDateTime latest = parseDateTimeText(dates.last());
    const QDateTime base = parseDateTimeText(baseDate);
    if (latest.isValid() && base.isValid())
        return latest >= base;
    return dates.last() >= baseDate;
}

bool store(IniFile& ini, int inclinometer, const QString& date, QString* error) {
    ini.setValue(kSection, key(inclinometer), date);
    return ini.save(error);
}

} // namespace ProfileBaseDates
