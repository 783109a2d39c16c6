#include "data/StatementWatch.h"

namespace {
thread_local StatementWatcher* threadWatcher = nullptr;
} // namespace

StatementWatchScope::StatementWatchScope(StatementWatcher* watcher) : previous_(threadWatcher) {
    threadWatcher = watcher;
}

StatementWatchScope::~StatementWatchScope() {
    threadWatcher = previous_;
}

StatementWatcher* StatementWatchScope::current() {
    return threadWatcher;
}

StatementWatch::StatementWatch(QSqlQuery& query) : watcher_(threadWatcher) {
    if (watcher_)
        token_ = watcher_->started(query);
}

void StatementWatch::prepared() {
    if (watcher_)
        watcher_->prepared(token_);
}

StatementWatch::~StatementWatch() {
    if (watcher_)
        watcher_->finished(token_);
}

bool WatchedQuery::run(const QString& statement, const QList<QueryParameter>& values) {
    watch_.reset();
    if (!StatementWatchScope::current())
        return runStatement(query_, db_, statement, values);
    // A server statement can only be cancelled through its handle, which exists once it is prepared; a
    // plain batch would get its handle only inside the call that runs it.
    watch_.emplace(query_);
    if (!prepareStatement(query_, db_, statement))
        return false;
    watch_->prepared();
    bindParameters(query_, values);
    return query_.exec();
}
