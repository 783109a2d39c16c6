#pragma once

#include "data/StatementPreparation.h"

#include <optional>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Whoever runs work on a thread and may have to stop it from another (the background worker): the data
// layer tells it which statement is running on the thread, so that a cancel reaches the statement itself
// rather than waiting for the query timeout.
class StatementWatcher {
public:
    virtual ~StatementWatcher() = default;
    // `query` is about to be prepared and run. From now until finished(token) whatever it does may be
    // cancelled from any thread. Throws to keep the statement from running at all.
    virtual quint64 started(QSqlQuery& query) = 0;
    // The query was prepared: a statement handle of its own exists now. Throws as started() does.
    virtual void prepared(quint64 token) = 0;
    // The statement is done with; once this returns, nothing touches its handle any more.
    virtual void finished(quint64 token) = 0;
};

// Makes `watcher` the calling thread's watcher for the scope's life; the one before comes back after.
class StatementWatchScope {
public:
    explicit StatementWatchScope(StatementWatcher* watcher);
    ~StatementWatchScope();
    StatementWatchScope(const StatementWatchScope&) = delete;
    StatementWatchScope& operator=(const StatementWatchScope&) = delete;

    // The calling thread's watcher, or null.
    static StatementWatcher* current();

private:
    StatementWatcher* previous_;
};

// Announces a query to the calling thread's watcher for as long as it lives: build it before the query is
// prepared (on SQLite preparing may already wait for a lock), call prepared() after, keep it until the
// query's last row is read and end it before the query. Nothing happens on a thread without a watcher.
// On SQLite a cancel stops whatever runs on the query's connection, so a read that goes straight to the
// library announces a query of the connection that runs nothing itself.
class StatementWatch {
public:
    explicit StatementWatch(QSqlQuery& query);
    ~StatementWatch();
    void prepared();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

private:
    StatementWatcher* watcher_;
    quint64 token_ = 0;
};

// A query that runs a statement as runStatement does, announced to the calling thread's watcher from just
// before it runs until this object ends: the statement, its further result sets and its rows can be
// cancelled throughout. With a watcher a statement without values is prepared too, as its handle must
// exist before it runs. On a server connection that keeps its statements (keepStatementsOn) the prepared
// statement stays for the next run of the same text, so a repeated read is one request: preparing it
// anew each time would cost a second request to unprepare it.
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
    std::optional<StatementWatch> watch_;
};

// The calling thread keeps prepared statements of this connection for WatchedQuery until
// releaseKeptStatements; whoever owns the connection releases them before it closes or removes it.
void keepStatementsOn(const QString& connectionName);
void releaseKeptStatements(const QString& connectionName);
