#include "data/QueryRunner.h"

#include "data/DatabaseError.h"

#include <QSqlError>
#include <QSqlQuery>

void forEachRow(const QSqlDatabase& db, const QString& statement, const QList<QueryParameter>& parameters,
                const std::function<void(const QSqlQuery&)>& row, const QString& context) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw DatabaseError(context, query.lastError());
    for (const QueryParameter& parameter : parameters)
        query.bindValue(parameter.name, parameter.value);
    if (!query.exec())
        throw DatabaseError(context, query.lastError());
    while (query.next())
        row(query);
    // next() returns false both at the end and on a failure; only the error tells them apart.
    if (query.lastError().isValid())
        throw DatabaseError(context, query.lastError());
}
