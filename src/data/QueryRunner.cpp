#include "data/QueryRunner.h"

#include "data/DatabaseError.h"
#include "data/WatchedQuery.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Runs a batch of `count` statements and hands on each result set; false (the error in `error`) when the
// batch failed or the driver cannot run batches.
bool runBatch(const QSqlDatabase& db, const BoundStatement& batch, int count,
              const std::function<void(int, QSqlQuery&)>& result, QSqlError* error) {
    if (db.driverName() != QLatin1String("QODBC") || count == 0)
        return false;
    WatchedQuery watched(db);
    QSqlQuery& query = watched.query();
    if (!watched.run(batch.text, batch.values)) {
        *error = query.lastError();
        return false;
    }
    for (int i = 0; i < count; ++i) {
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

} // namespace

bool batchOrOneByOne(const QSqlDatabase& db, const QList<BoundStatement>& statements,
                     const std::function<void(int, QSqlQuery&)>& fromBatch,
                     const std::function<void(int)>& alone) {
    const BoundStatement batch = batchOf(statements);
    QSqlError error;
    if (runBatch(db, batch, int(statements.size()), fromBatch, &error))
        return true;
    if (DatabaseError::causeOf(error) == DatabaseError::Cause::Timeout)
        throw DatabaseError(batch.text, error);
    // A batch cut off by a lost link leaves the connection unfit for the next statement (it answers
    // "Invalid cursor state", not a lost link): it is made again before the statements go one by one.
    if (DatabaseError::causeOf(error) == DatabaseError::Cause::LostLink && !reopenAfterLostLink(db))
        throw DatabaseError(lostLinkMessage(error.text().trimmed()), DatabaseError::Cause::LostLink);
    for (int i = 0; i < statements.size(); ++i)
        alone(i);
    return false;
}

bool batchOrOneByOne(const QSqlDatabase& db, const QStringList& statements,
                     const std::function<void(int, QSqlQuery&)>& fromBatch,
                     const std::function<void(int)>& alone) {
    QList<BoundStatement> unbound;
    for (const QString& statement : statements)
        unbound.append({statement, {}});
    return batchOrOneByOne(db, unbound, fromBatch, alone);
}

bool reopenAfterLostLink(const QSqlDatabase& db) {
    QSqlDatabase connection = db;
    releaseKeptStatements(connection.connectionName());
    connection.close();
    return connection.open();
}

void forEachRow(const QSqlDatabase& db, const QString& statement, const QList<QueryParameter>& parameters,
                const std::function<void(const QSqlQuery&)>& row, const QString& context) {
    WatchedQuery watched(db);
    QSqlQuery& query = watched.query();
    if (!watched.run(statement, parameters))
        throw DatabaseError(context, query.lastError());
    while (query.next())
        row(query);
    // next() returns false both at the end and on a failure; only the error tells them apart.
    if (query.lastError().isValid())
        throw DatabaseError(context, query.lastError());
}
