#pragma once

#include <QHash>
#include <QString>

class IniFile;

// The base date of each inclinometer as the displacement window keeps it in the program's INI file
// (section "BaseDATE", keys DATE0..3): the board judges an inclinometer's levels by the displacement
// since that date, so both read it from here.
namespace InclinometerBaseDates {

// The key of the inclinometer with this index (0..3).
QString key(int inclinometer);

// The index of the inclinometer whose readings are in table Area_<letter>; -1 for other areas.
int inclinometerOfArea(const QString& letter);

// The stored base date of an inclinometer; empty when none is stored.
QString stored(const IniFile& ini, int inclinometer);

// The stored base date of every inclinometer in the INI file at `path`, by the letter of its area (empty
// when none is stored).
QHash<QString, QString> storedByArea(const QString& path);

// Writes a base date into the file; the caller saves.
void setStored(IniFile& ini, int inclinometer, const QString& date);

} // namespace InclinometerBaseDates
