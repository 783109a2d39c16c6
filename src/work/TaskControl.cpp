#include "work/TaskControl.h"

#include <QMutexLocker>

TaskControl::TaskControl(quint64 generation, std::unique_ptr<ConnectionSource> connections)
    : generation_(generation), connections_(std::move(connections)) {
    if (!connections_)
        connections_ = std::make_unique<WorkerConnections>();
}

void TaskControl::setProgress(qint64 done, qint64 total) {
    total_.store(total, std::memory_order_relaxed);
    done_.store(done, std::memory_order_relaxed);
}

void TaskControl::setPhase(const QString& phase) {
    QMutexLocker lock(&phaseMutex_);
    phase_ = phase;
}

void TaskControl::throwIfCancelled() const {
    if (isCancelled())
        throw TaskCancelled();
}

QSqlDatabase TaskControl::connection(DbConnection which) {
    throwIfCancelled();
    return connections_->connection(which);
}

TaskControl::Progress TaskControl::progress() const {
    Progress p;
    p.done = done_.load(std::memory_order_relaxed);
    p.total = total_.load(std::memory_order_relaxed);
    QMutexLocker lock(&phaseMutex_);
    p.phase = phase_;
    return p;
}

void TaskControl::requestCancel() {
    cancelled_.store(true);
    QMutexLocker lock(&statementsMutex_);
    for (const auto& [id, cancel] : statements_)
        cancel();
}

quint64 TaskControl::registerStatement(StatementCanceller cancel) {
    QMutexLocker lock(&statementsMutex_);
    const quint64 id = nextStatementId_++;
    statements_.emplace(id, std::move(cancel));
    return id;
}

void TaskControl::unregisterStatement(quint64 id) {
    QMutexLocker lock(&statementsMutex_);
    statements_.erase(id);
}
