#pragma once

#include "data/ColumnReader.h"

#include <functional>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

// Runs a statement forward-only (no server cursor) with bound values and hands each row to `row`.
// Every failure, including one that ends the rows early (a dropped link), is thrown as DatabaseError
// under `context`, so no caller ever takes a partial result for a whole one.
void forEachRow(const QSqlDatabase& db, const QString& statement, const QList<QueryParameter>& parameters,
                const std::function<void(const QSqlQuery&)>& row, const QString& context);
