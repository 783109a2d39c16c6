#pragma once

#include <QString>
#include <QStringList>

class IniFile;

// The base date of each inclinometer, kept in the program's INI file, section "BaseDATE", keys DATE0..3.
namespace ProfileBaseDates {

QString key(int inclinometer);

// The base date to use for an inclinometer whose reading dates are dates (oldest first): the stored one,
// or, when none is stored (or it is empty) and there are dates, the oldest date, which is then stored.
// Returns empty when there is neither. error receives a failure to write the file.
QString settle(IniFile& ini, int inclinometer, const QStringList& dates, QString* error = nullptr);

// Whether a reading lies at or after the base date, given the reading dates (oldest first): without
// one the base readings are missing and the displacements are the raw readings.
bool hasReadingFrom(const QStringList& dates, const QString& baseDate);

// Stores a chosen base date at once; false with a reason when the file cannot be written.
bool store(IniFile& ini, int inclinometer, const QString& date, QString* error = nullptr);

} // namespace ProfileBaseDates
