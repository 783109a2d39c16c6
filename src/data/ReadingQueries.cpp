/*
 * Reads the latest rows, recent times, field lists and other reading results of several reading
 * tables at once. Each multi-table function builds one statement per table, or two for the latest
 * row with recent times, and passes them to batchOrOneByOne. After a successful batch, the results
 * collected in a vector go to `read` only once the whole batch has ended. Otherwise each statement
 * runs alone and `read` is called as each one finishes. On both routes tables reach `read` in
 * index order.
 */
#include "data/ReadingQueries.h"

#include "data/DatabaseError.h"
#include "data/QueryRunner.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "data/WatchedQuery.h"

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

// Keeps only the first row's readingCount values after the time column. A negative count is taken
// as 0.
std::vector<double> readFirstRow(const QSqlDatabase& db, const QString& statement,
                                 const QList<QueryParameter>& parameters, int readingCount) {
    WatchedQuery watched(db);
    QSqlQuery& query = watched.query();
    if (!watched.run(statement, parameters))
        throw DatabaseError(statement, query.lastError());
    // Starts every reading as NaN, so a result with no row returns all NaN rather than throwing.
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
    // The batch callback only fills `rows`. If the batch breaks part-way, nothing has reached
    // `read`, and the one-by-one route reads every table again.
    const bool batched = batchOrOneByOne(
        db, statements, [&](int i, QSqlQuery& query) { rows[std::size_t(i)] = readCurrentResult(query); },
        [&](int i) { read(i, latestRow(db, dialect, tableNames.at(i))); });
    if (batched)
        for (int i = 0; i < tableNames.size(); ++i)
            read(i, rows[std::size_t(i)]);
}

void latestRowsWithRecentTimes(
    const QSqlDatabase& db, const SqlDialect& dialect, const QStringList& tableNames, int timeCount,
    const std::function<void(int table, const ReadingColumns& row, const std::vector<double>& times)>& read) {
    // Two statements per table: its latest row, then its recent times.
    QStringList statements;
    // Statements interleave per table: for tables A and B the list is latest A, times A, latest B,
    // times B, so table t sits at 2t and 2t + 1.
    for (const QString& table : tableNames)
        statements << dialect.latestRowStatement(table) << dialect.recentTimesStatement(table, timeCount);
    std::vector<ReadingColumns> results(std::size_t(statements.size()));
    const auto readAlone = [&](int i) {
        results[std::size_t(i)] = readReadingColumns(db, statements.at(i));
        // The one-by-one route runs statements in order, so when an odd i finishes, its latest row
        // at i - 1 is already stored. For example, i = 3 calls read for table 1 with results 2 and
        // 3.
        if (i % 2 == 1)
            read(i / 2, results[std::size_t(i - 1)], results[std::size_t(i)].times);
    };
    const bool batched = batchOrOneByOne(
        db, statements, [&](int i, QSqlQuery& query) { results[std::size_t(i)] = readCurrentResult(query); },
        readAlone);
    if (batched)
        for (int i = 0; i < tableNames.size(); ++i)
            read(i, results[std::size_t(2 * i)], results[std::size_t(2 * i + 1)].times);
}

QList<QStringList> tableFieldsOfAll(const QSqlDatabase& db, const SqlDialect& dialect,
                                    const QStringList& tableNames) {
    QStringList statements;
    for (const QString& table : tableNames)
        statements << Statements::readingFields(dialect, table);
    QList<QStringList> fields(tableNames.size());
    // The return value is ignored because both routes write straight into `fields`, indexed by
    // table.
    batchOrOneByOne(
        db, statements, [&](int i, QSqlQuery& query) { fields[i] = fieldNamesOf(query.record()); },
        [&](int i) { fields[i] = tableFields(db, dialect, tableNames.at(i)); });
    return fields;
}

// Tells the caller which route ran. Batched results are moved into `read`, so they are not kept
// here afterwards.
bool readingColumnsOfAll(const QSqlDatabase& db, const QList<BoundStatement>& statements,
                         const std::function<void(int statement, ReadingColumns&& result)>& read) {
    std::vector<ReadingColumns> results(std::size_t(statements.size()));
    const bool batched = batchOrOneByOne(
        db, statements, [&](int i, QSqlQuery& query) { results[std::size_t(i)] = readCurrentResult(query); },
        [&](int i) { read(i, readReadingColumns(db, statements.at(i).text, statements.at(i).values)); });
    if (batched)
        for (int i = 0; i < statements.size(); ++i)
            read(i, std::move(results[std::size_t(i)]));
    return batched;
}

std::vector<double> firstRowReadings(const QSqlDatabase& db, const QString& statement,
                                     const QList<QueryParameter>& parameters, int readingCount) {
    // readFirstRow builds its vector afresh on each call, so withReconnect's single retry after a
    // lost link starts clean.
    return withReconnect(db, [&] { return readFirstRow(db, statement, parameters, readingCount); });
}

} // namespace ReadingQueries
