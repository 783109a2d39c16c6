#pragma once

#include "data/RunningStatement.h"
#include "data/StatementPreparation.h"

#include <optional>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// A query that runs a statement as runStatement does, breakable by the cancellation of the work that runs
// it (see RunningStatement) from just before it runs until this object ends: the statement, its further
// result sets and its rows can be cancelled throughout. In cancellable work a statement without values is
// prepared too, as its handle must exist before it runs. On a server connection that keeps its statements
// (keepStatementsOn) the prepared statement stays for the next run of the same text, so a repeated read is
// one request: preparing it anew each time would cost a second request to unprepare it.
class WatchedQuery {
public:
    explicit WatchedQuery(const QSqlDatabase& db) : db_(db), query_(db) {}
    ~WatchedQuery();
    WatchedQuery(const WatchedQuery&) = delete;
    WatchedQuery& operator=(const WatchedQuery&) = delete;

    // False on failure, the error in query().
    bool run(const QString& statement, const QList<QueryParameter>& values);
    QSqlQuery& query() { return query_; }

private:
    QSqlDatabase db_;
    // Holds a kept statement while this run uses it; it goes back to the keeper when the run ends.
    QSqlQuery query_;
    QString lentFrom_;
    bool lent_ = false;
    // Ends before the query frees its statement handle.
    std::optional<RunningStatement> running_;
};

// The calling thread keeps prepared statements of this connection for WatchedQuery until
// releaseKeptStatements; whoever owns the connection releases them before it closes or removes it.
void keepStatementsOn(const QString& connectionName);
void releaseKeptStatements(const QString& connectionName);
