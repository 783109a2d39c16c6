#pragma once

#include "data/ColumnReader.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

class SqlDialect;

// Reads of the reading tables (ST_Data, ST_DataRaw) that more than one window makes. Each throws
// DatabaseError, e.g. when the table is missing or the link drops mid-result.
namespace ReadingQueries {

// Every field of a reading table (the time column first), without fetching a row.
QStringList tableFields(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName);

// Only the latest row, in time order, of a reading table.
ReadingColumns latestRow(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName);

// The readings of the first row of a statement whose first column is the time, one value per further
// column (NaN when empty or not a number, all NaN when there is no row). Fetches no further rows.
std::vector<double> firstRowReadings(const QSqlDatabase& db, const QString& statement,
                                     const QList<QueryParameter>& parameters, int readingCount);

} // namespace ReadingQueries
