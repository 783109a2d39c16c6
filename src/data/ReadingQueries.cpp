#include "data/ReadingQueries.h"

#include "data/DatabaseError.h"
#include "data/QueryRunner.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "data/StatementWatch.h"

#include <cmath>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace ReadingQueries {

QStringList tableFields(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName) {
    return readFieldNames(db, Statements::readingFields(dialect, tableName));
}

ReadingColumns latestRow(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName) {
    return readReadingColumns(db, dialect.latestRowStatement(tableName));
}

namespace {

// Runs statements as one batch and hands on each result set; false (the error in the query) when the
// batch failed or the driver cannot run batches.
bool runBatch(const QSqlDatabase& db, const QStringList& statements,
              const std::function<void(int, QSqlQuery&)>& result, QSqlError* error) {
    if (db.driverName() != QLatin1String("QODBC") || statements.isEmpty())
        return false;
    WatchedQuery watched(db);
    QSqlQuery& query = watched.query();
    if (!watched.run(statements.join(QLatin1Char('\n')), {})) {
        *error = query.lastError();
        return false;
    }
    for (int i = 0; i < statements.size(); ++i) {
        if (i > 0 && !query.nextResult()) {
            *error = query.lastError();
            return false;
        }
        result(i, query);
        if (query.lastError().isValid()) {
            *error = query.lastError();
            return false;
        }
    }
    return true;
}

// Runs the statements as one batch, handing each result set to `fromBatch`, and says so. A batch that
// fails for any reason but a timeout (a missing table, a lost link) is run statement by statement through
// `alone` instead, where each read has its own reconnect and the first failure is thrown.
bool batchOrOneByOne(const QSqlDatabase& db, const QStringList& statements,
                     const std::function<void(int, QSqlQuery&)>& fromBatch,
                     const std::function<void(int)>& alone) {
    QSqlError error;
    if (runBatch(db, statements, fromBatch, &error))
        return true;
    if (DatabaseError::causeOf(error) == DatabaseError::Cause::Timeout)
        throw DatabaseError(statements.join(QLatin1Char('\n')), error);
    for (int i = 0; i < statements.size(); ++i)
        alone(i);
    return false;
}

std::vector<double> readFirstRow(const QSqlDatabase& db, const QString& statement,
                                 const QList<QueryParameter>& parameters, int readingCount) {
    WatchedQuery watched(db);
    QSqlQuery& query = watched.query();
    if (!watched.run(statement, parameters))
        throw DatabaseError(statement, query.lastError());
    std::vector<double> readings(std::size_t(std::max(readingCount, 0)), std::nan(""));
    if (query.next()) {
        for (std::size_t c = 0; c < readings.size(); ++c)
            readings[c] = readingValue(query.value(int(c) + 1));
    } else if (query.lastError().isValid()) {
        throw DatabaseError(statement, query.lastError());
    }
    return readings;
}

} // namespace

void latestRows(const QSqlDatabase& db, const SqlDialect& dialect, const QStringList& tableNames,
                const std::function<void(int table, const ReadingColumns& row)>& read) {
    QStringList statements;
    for (const QString& table : tableNames)
        statements << dialect.latestRowStatement(table);
    std::vector<ReadingColumns> rows(std::size_t(tableNames.size()));
    const bool batched = batchOrOneByOne(
        db, statements, [&](int i, QSqlQuery& query) { rows[std::size_t(i)] = readCurrentResult(query); },
        [&](int i) { read(i, latestRow(db, dialect, tableNames.at(i))); });
    if (batched)
        for (int i = 0; i < tableNames.size(); ++i)
            read(i, rows[std::size_t(i)]);
}

QList<QStringList> tableFieldsOfAll(const QSqlDatabase& db, const SqlDialect& dialect,
                                    const QStringList& tableNames) {
    QStringList statements;
    for (const QString& table : tableNames)
        statements << Statements::readingFields(dialect, table);
    QList<QStringList> fields(tableNames.size());
    batchOrOneByOne(
        db, statements, [&](int i, QSqlQuery& query) { fields[i] = fieldNamesOf(query.record()); },
        [&](int i) { fields[i] = tableFields(db, dialect, tableNames.at(i)); });
    return fields;
}

std::vector<double> firstRowReadings(const QSqlDatabase& db, const QString& statement,
                                     const QList<QueryParameter>& parameters, int readingCount) {
    return withReconnect(db, [&] { return readFirstRow(db, statement, parameters, readingCount); });
}

} // namespace ReadingQueries
