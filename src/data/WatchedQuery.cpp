#include "data/WatchedQuery.h"

#include <map>
#include <memory>

namespace {
// Per connection of this thread that keeps them: its prepared statements without values, by their text.
using KeptQueries = std::map<QString, std::map<QString, std::unique_ptr<QSqlQuery>>>;
thread_local KeptQueries keptQueries;
constexpr std::size_t kMaxKeptPerConnection = 16;

std::map<QString, std::unique_ptr<QSqlQuery>>* keptOn(const QSqlDatabase& db) {
    if (keptQueries.empty())
        return nullptr;
    const auto found = keptQueries.find(db.connectionName());
    return found == keptQueries.end() ? nullptr : &found->second;
}
} // namespace

void keepStatementsOn(const QString& connectionName) {
    keptQueries.try_emplace(connectionName);
}

void releaseKeptStatements(const QString& connectionName) {
    keptQueries.erase(connectionName);
}

WatchedQuery::~WatchedQuery() {
    running_.reset();
    if (!lent_)
        return;
    // A kept statement lets go of its results so that the connection can run the next one, and goes back
    // unless its connection stopped keeping it meanwhile.
    query_.finish();
    if (auto* kept = keptOn(db_)) {
        const auto slot = kept->find(lentFrom_);
        if (slot != kept->end())
            query_.swap(*slot->second);
    }
}

bool WatchedQuery::run(const QString& statement, const QList<QueryParameter>& values) {
    running_.reset();
    if (!Cancellation::current())
        return runStatement(query_, db_, statement, values);
    // A server statement can only be cancelled through its handle, which exists once it is prepared; a
    // plain batch would get its handle only inside the call that runs it.
    auto* kept =
        !lent_ && values.isEmpty() && db_.driverName() == QLatin1String("QODBC") ? keptOn(db_) : nullptr;
    if (kept) {
        const auto found = kept->find(statement);
        // At home the slot holds the prepared statement; while an earlier run of the same text is still
        // read (nested) it holds a placeholder, and this run prepares its own.
        if (found != kept->end() && found->second->lastQuery() == statement) {
            query_.swap(*found->second);
            running_.emplace(query_);
            running_->prepared();
            if (query_.exec()) {
                lent_ = true;
                lentFrom_ = statement;
                return true;
            }
            // Whatever went wrong, the next run prepares the statement afresh.
            kept->erase(found);
            return false;
        }
    }
    running_.emplace(query_);
    if (!prepareStatement(query_, db_, statement))
        return false;
    running_->prepared();
    bindParameters(query_, values);
    if (!query_.exec())
        return false;
    if (kept && !kept->count(statement)) {
        // Reads with texts of their own (searches) must not pile up statements on the server.
        if (kept->size() >= kMaxKeptPerConnection)
            kept->erase(kept->begin());
        kept->emplace(statement, std::make_unique<QSqlQuery>(db_));
        lent_ = true;
        lentFrom_ = statement;
    }
    return true;
}
