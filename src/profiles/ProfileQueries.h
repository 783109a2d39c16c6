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
class TaskControl;

// The four inclinometers, in the order of the window's inclinometer box.
struct Inclinometer {
    QString caption;
    QString letter; // area letter of its data table
    QString codePrefix;

    QString tableName() const { return QStringLiteral("Area_") + letter; }
};
const QList<Inclinometer>& inclinometers();

// A read made ready on the window thread (where the session's dialect lives): the statement and its
// bound values, which a task then runs on its own connection.
struct PreparedRead {
    QString statement;
    QList<QueryParameter> parameters;
};

// Reads of the displacement window. The builders run on the window thread; the readers take a task's
// connection and throw DatabaseError when a statement fails.
namespace ProfileQueries {

// The inclinometer's sensors in code order: code and name of each, X and Y of a level in turn.
QList<Statements::ChannelColumn> sensors(const SiteCatalogue& catalogue, const Inclinometer& inclinometer);

// The oldest and the latest reading (one row when they are the same, none for an empty table).
PreparedRead readingExtent(const SqlDialect& dialect, const Inclinometer& inclinometer);
// Every reading of one day, oldest first.
PreparedRead dayReadings(const SqlDialect& dialect, const Inclinometer& inclinometer, QDate day);
// The first reading at or after the base date (the program's date-time text).
PreparedRead baseReadings(const SqlDialect& dialect, const Inclinometer& inclinometer,
                          const QList<Statements::ChannelColumn>& sensors, const QString& baseDate);
// Every reading from the start day's midnight up to the end of the end day.
PreparedRead periodReadings(const SqlDialect& dialect, const Inclinometer& inclinometer,
                            const QList<Statements::ChannelColumn>& sensors, QDate startDay, QDate endDay);

// The date-time text of every reading time a read returns, in its order.
QStringList readingTimes(const QSqlDatabase& db, const PreparedRead& read);
// The first row's readings, one value per sensor; all NaN when there is none.
std::vector<double> firstRowReadings(const QSqlDatabase& db, const PreparedRead& read, int sensorCount);
ReadingColumns readingColumns(const QSqlDatabase& db, const PreparedRead& read);

} // namespace ProfileQueries
