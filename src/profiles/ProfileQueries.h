#pragma once

#include "data/SiteCatalogue.h"

#include "data/ColumnReader.h"
#include "data/Statements.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

class SqlDialect;

// The four inclinometers, in the order of the window's inclinometer box.
struct Inclinometer {
    QString caption;
    QString letter; // area letter of its data table
    QString codePrefix;

    QString tableName() const { return QStringLiteral("Area_") + letter; }
};
const QList<Inclinometer>& inclinometers();

// Reads of the displacement window. Every function throws DatabaseError when a statement fails.
namespace ProfileQueries {

// The inclinometer's sensors in code order: code and name of each, X and Y of a level in turn.
QList<Statements::ChannelColumn> sensors(const SiteCatalogue& catalogue, const Inclinometer& inclinometer);

// The date-time text of every reading of the inclinometer's table, oldest first.
QStringList readingDates(const QSqlDatabase& db, const Inclinometer& inclinometer);

// The first reading at or after the base date (the program's date-time text), one value per sensor;
// all NaN when there is none.
std::vector<double> baseReadings(const QSqlDatabase& db, const SqlDialect& dialect,
                                 const Inclinometer& inclinometer,
                                 const QList<Statements::ChannelColumn>& sensors, const QString& baseDate);

// Every reading from the start day's midnight up to the end of the end day.
ReadingColumns periodReadings(const QSqlDatabase& db, const SqlDialect& dialect,
                              const Inclinometer& inclinometer,
                              const QList<Statements::ChannelColumn>& sensors, QDate startDay, QDate endDay);

} // namespace ProfileQueries
