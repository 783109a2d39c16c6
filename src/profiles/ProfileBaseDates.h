#pragma once

#include <QString>
#include <QStringList>

class IniFile;

// The base date of each inclinometer, kept in the program's INI file, section "BaseDATE", keys DATE0..3.
namespace ProfileBaseDates {

QString key(int inclinometer);

// The stored base date of an inclinometer; empty when none is stored.
QString stored(const IniFile& ini, int inclinometer);

// The base date to use for an inclinometer whose oldest reading is oldest (empty without readings): the
// stored one, or, when none is stored (or it is empty) and there is a reading, the oldest, which is then
// stored. Returns empty when there is neither. error receives a failure to write the file.
QString settle(IniFile& ini, int inclinometer, const QString& oldest, QString* error = nullptr);

// Whether a reading lies at or after the base date, given the latest reading (empty without readings):
// without one the base readings are missing and the displacements are the raw readings.
bool hasReadingFrom(const QString& latest, const QString& baseDate);

// Stores a chosen base date at once; false with a reason when the file cannot be written.
bool store(IniFile& ini, int inclinometer, const QString& date, QString* error = nullptr);

} // namespace ProfileBaseDates
