#pragma once

#include "data/ColumnReader.h"
#include "data/DatabaseError.h"

#include <functional>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlQuery;

// Runs a statement forward-only (no server cursor) with bound values and hands each row to `row`.
// Every failure, including one that ends the rows early (a dropped link), is thrown as DatabaseError
// under `context`, so no caller ever takes a partial result for a whole one. Callers that build a whole
// result from the rows run it inside withReconnect.
void forEachRow(const QSqlDatabase& db, const QString& statement, const QList<QueryParameter>& parameters,
                const std::function<void(const QSqlQuery&)>& row, const QString& context);

// Runs the statements as one batch (one request) on a server, handing each result set to `fromBatch`, and
// says so. A batch that fails for any reason but a timeout (a missing table, a lost link), or a driver
// without batches, gets the statements run one by one through `alone` instead, where each read has its
// own reconnect and the first failure is thrown. A timeout is thrown as DatabaseError.
bool batchOrOneByOne(const QSqlDatabase& db, const QStringList& statements,
                     const std::function<void(int, QSqlQuery&)>& fromBatch,
                     const std::function<void(int)>& alone);
// The same for statements with bound values; in the batch the values stay bound (see batchOf).
bool batchOrOneByOne(const QSqlDatabase& db, const QList<BoundStatement>& statements,
                     const std::function<void(int, QSqlQuery&)>& fromBatch,
                     const std::function<void(int)>& alone);

// Closes and opens a connection whose link broke; true when it is open again.
bool reopenAfterLostLink(const QSqlDatabase& db);

// Runs `read`, which must build its result afresh each time; when it fails because the link to the server
// broke, opens the connection once more (on the database named at login) and runs it again. A second
// failure, or a reconnect that fails, is thrown with the user's words for a lost link.
template <typename Read> auto withReconnect(const QSqlDatabase& db, Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const DatabaseError& error) {
        if (error.cause != DatabaseError::Cause::LostLink)
            throw;
        if (!reopenAfterLostLink(db))
            throw DatabaseError(lostLinkMessage(error.text), DatabaseError::Cause::LostLink);
    }
    try {
        return read();
    } catch (const DatabaseError& error) {
        if (error.cause != DatabaseError::Cause::LostLink)
            throw;
        throw DatabaseError(lostLinkMessage(error.text), DatabaseError::Cause::LostLink);
    }
}
