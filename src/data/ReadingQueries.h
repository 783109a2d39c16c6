#pragma once

#include "data/ColumnReader.h"

#include <functional>
#include <QList>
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

// The latest row of each table, in order. On a server they go as one batch with a result set per table
// (one request); when the batch fails (say, one table is missing) each table is read alone, so the tables
// before the failing one still come back: `read` is called per table as it arrives and the first
// failure is thrown.
void latestRows(const QSqlDatabase& db, const SqlDialect& dialect, const QStringList& tableNames,
                const std::function<void(int table, const ReadingColumns& row)>& read);

// As latestRows, and with each latest row the times of the table's latest `timeCount` rows (newest
// first): still one request on a server.
void latestRowsWithRecentTimes(
    const QSqlDatabase& db, const SqlDialect& dialect, const QStringList& tableNames, int timeCount,
    const std::function<void(int table, const ReadingColumns& row, const std::vector<double>& times)>& read);

// The fields of each table, in order; on a server as one batch.
QList<QStringList> tableFieldsOfAll(const QSqlDatabase& db, const SqlDialect& dialect,
                                    const QStringList& tableNames);

// The results of statements whose first column is the time, each with its own values (as
// readReadingColumns): on a server as one batch, one request; on the embedded site, or when the batch
// fails, one by one, so that the results before a failing statement still come back. `read` gets each
// result in order; the first failure is thrown. True when they went as one batch.
bool readingColumnsOfAll(const QSqlDatabase& db, const QList<BoundStatement>& statements,
                         const std::function<void(int statement, ReadingColumns&& result)>& read);

// The readings of the first row of a statement whose first column is the time, one value per further
// column (NaN when empty or not a number, all NaN when there is no row). Fetches no further rows.
std::vector<double> firstRowReadings(const QSqlDatabase& db, const QString& statement,
                                     const QList<QueryParameter>& parameters, int readingCount);

} // namespace ReadingQueries
