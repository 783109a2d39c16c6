#include "data/StatementPreparation.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace {
const char* const kTimeoutProperty = "geoQueryTimeoutSeconds";
}

void setQueryTimeout(const QSqlDatabase& db, int seconds) {
    if (QSqlDriver* driver = db.driver())
        driver->setProperty(kTimeoutProperty, seconds);
}

int queryTimeout(const QSqlDatabase& db) {
    const QSqlDriver* driver = db.driver();
    return driver ? driver->property(kTimeoutProperty).toInt() : 0;
}

bool prepareStatement(QSqlQuery& query, const QString& statement) {
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return false;
    const QSqlDriver* driver = query.driver();
    const int seconds = driver ? driver->property(kTimeoutProperty).toInt() : 0;
    if (seconds > 0 && qstrcmp(driver->metaObject()->className(), "QODBCDriver") == 0 && query.result()) {
        // QODBC makes a new statement handle on every prepare, so the limit is set after it.
        const QVariant handle = query.result()->handle();
        if (handle.isValid() && handle.data())
            SQLSetStmtAttr(*static_cast<SQLHANDLE const*>(handle.constData()), SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0);
    }
    return true;
}

bool runStatement(QSqlQuery& query, const QSqlDatabase& db, const QString& statement,
                  const QList<QueryParameter>& values) {
#ifndef Q_OS_WIN
    // FreeTDS takes the query timeout from the connection string, so a statement without values needs no
    // handle of its own before it runs.
    if (values.isEmpty()) {
        query.setForwardOnly(true);
        return query.exec(statement);
    }
#endif
    if (!prepareStatement(query, db, statement))
        return false;
    bindParameters(query, values);
    return query.exec();
}

void bindParameters(QSqlQuery& query, const QList<QueryParameter>& values) {
    for (const QueryParameter& value : values)
        query.bindValue(value.name.startsWith(QLatin1Char(':')) ? value.name : QLatin1Char(':') + value.name,
                        value.value);
}
