#include "data/ReadingQueries.h"

#include "data/DatabaseError.h"
#include "data/QueryRunner.h"
#include "data/SqlDialect.h"
#include "data/StatementPreparation.h"
#include "data/Statements.h"

#include <cmath>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ReadingQueries {

QStringList tableFields(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName) {
    return readFieldNames(db, Statements::readingFields(dialect, tableName));
}

ReadingColumns latestRow(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName) {
    return readReadingColumns(db, dialect.latestRowStatement(tableName));
}

namespace {

std::vector<double> readFirstRow(const QSqlDatabase& db, const QString& statement,
                                 const QList<QueryParameter>& parameters, int readingCount) {
    QSqlQuery query(db);
    if (!runStatement(query, db, statement, parameters))
        throw DatabaseError(statement, query.lastError());
    std::vector<double> readings(std::size_t(std::max(readingCount, 0)), std::nan(""));
    if (query.next()) {
        for (std::size_t c = 0; c < readings.size(); ++c) {
            const QVariant reading = query.value(int(c) + 1);
            bool ok = false;
            const double number = reading.isNull() ? std::nan("") : reading.toDouble(&ok);
            readings[c] = reading.isNull() || !ok ? std::nan("") : number;
        }
    } else if (query.lastError().isValid()) {
        throw DatabaseError(statement, query.lastError());
    }
    return readings;
}

} // namespace

std::vector<double> firstRowReadings(const QSqlDatabase& db, const QString& statement,
                                     const QList<QueryParameter>& parameters, int readingCount) {
    return withReconnect(db, [&] { return readFirstRow(db, statement, parameters, readingCount); });
}

} // namespace ReadingQueries
