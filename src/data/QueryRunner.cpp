#include "data/QueryRunner.h"

#include "data/DatabaseError.h"
#include "data/StatementWatch.h"

#include <QSqlError>
#include <QSqlQuery>

bool reopenAfterLostLink(const QSqlDatabase& db) {
    QSqlDatabase connection = db;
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
