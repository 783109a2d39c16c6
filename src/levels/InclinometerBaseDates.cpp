/*
 * Reads and writes each inclinometer's base date in the BaseDATE section of an INI file. It maps
 * area letters to inclinometer indexes, and a letter's position in a fixed list gives the key
 * number.
 */
#include "levels/InclinometerBaseDates.h"

#include "platform/IniFile.h"

#include <QStringList>

namespace InclinometerBaseDates {

namespace {
const QString kSection = QStringLiteral("BaseDATE");
}

QString key(int inclinometer) {
    return QStringLiteral("DATE") + QString::number(inclinometer);
}

namespace {
// The areas of the inclinometers in the order of the displacement window's inclinometer box, which
// numbers the keys.
const QStringList& inclinometerAreas() {
    // The position in this list is the inclinometer index: A 0, B 1, D 2, E 3. Any other letter
    // gets -1 from indexOf.
    static const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D"),
                                     QStringLiteral("E")};
    return letters;
}
} // namespace

int inclinometerOfArea(const QString& letter) {
    return int(inclinometerAreas().indexOf(letter));
}

QHash<QString, QString> storedByArea(const QString& path) {
    // The file is opened once and each listed area's key is read from it.
    const IniFile ini(path);
    QHash<QString, QString> dates;
    for (qsizetype i = 0; i < inclinometerAreas().size(); ++i)
        dates.insert(inclinometerAreas().at(i), stored(ini, int(i)));
    return dates;
}

QString stored(const IniFile& ini, int inclinometer) {
    return ini.value(kSection, key(inclinometer));
}

void setStored(IniFile& ini, int inclinometer, const QString& date) {
    ini.setValue(kSection, key(inclinometer), date);
}

} // namespace InclinometerBaseDates
