#include "profiles/ProfileBaseDates.h"

#include "platform/IniFile.h"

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

bool store(IniFile& ini, int inclinometer, const QString& date, QString* error) {
    ini.setValue(kSection, key(inclinometer), date);
    return ini.save(error);
}

} // namespace ProfileBaseDates
