#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class QSqlQuery;

// A value bound to a named placeholder (":STDate").
struct QueryParameter {
    QString name;
    QVariant value;
};

// The query timeout of a connection. It rides on the connection's driver object, so every copy of the
// connection handle sees it and it goes when the connection is removed.
void setQueryTimeout(const QSqlDatabase& db, int seconds);
int queryTimeout(const QSqlDatabase& db);

// Runs a statement forward-only with its bound values: without values as one plain batch (a prepared
// statement costs the server a further request), on ODBC with the connection's query timeout. False on
// failure, the error in the query.
bool runStatement(QSqlQuery& query, const QSqlDatabase& db, const QString& statement,
                  const QList<QueryParameter>& values);

// Prepares a statement forward-only (a server cursor would turn it into a procedure call) and, on ODBC,
// with the query timeout of the query's connection, after which the driver abandons it with an error.
bool prepareStatement(QSqlQuery& query, const QString& statement);
inline bool prepareStatement(QSqlQuery& query, const QSqlDatabase&, const QString& statement) {
    return prepareStatement(query, statement);
}

// Binds each value to its named placeholder (the name with or without its leading ':').
void bindParameters(QSqlQuery& query, const QList<QueryParameter>& values);

// A statement with the values bound to its placeholders, as one of a batch.
struct BoundStatement {
    QString text;
    QList<QueryParameter> values;
};

// The statements as the text of one batch and the values of all of them. Each statement's placeholders
// get the statement's number appended (":STDate" of the third becomes ":STDate_2"), so that statements can
// use the same names for different values; the values stay bound and never become part of the text.
// Text in quotes ('...', "..." and [...]) is left as it is.
BoundStatement batchOf(const QList<BoundStatement>& statements);
