#pragma once

#include "work/TaskErrors.h"
#include "work/WorkerConnections.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <QMutex>
#include <QString>

// What a running task sees of its request: progress and phase to report, whether it was cancelled, and
// connections of its own thread. Shared by the task's worker thread and the runner on the window thread.
class TaskControl {
public:
    TaskControl(quint64 generation, std::unique_ptr<ConnectionSource> connections);
    TaskControl(const TaskControl&) = delete;
    TaskControl& operator=(const TaskControl&) = delete;

    // --- worker side
    // `total` <= 0 means the amount is not known. The window reads the latest values at its own pace,
    // so calling this for every row costs two atomic stores.
    void setProgress(qint64 done, qint64 total);
    void setPhase(const QString& phase);
    bool isCancelled() const { return cancelled_.load(); }
    void throwIfCancelled() const;
    // A connection of the calling thread; see ConnectionSource.
    QSqlDatabase connection(DbConnection which);
    quint64 generation() const { return generation_; }

    // --- window side
    struct Progress {
        qint64 done = 0;
        qint64 total = 0;
        QString phase;
    };
    Progress progress() const;
    // Marks the task cancelled and cancels every statement it is running at this moment. Returns at
    // once; the task ends when its statement gives up or at its next cancellation check.
    void requestCancel();

    // --- statements in flight (see RunningStatement)
    using StatementCanceller = std::function<void()>;
    // The canceller may be called on any thread until unregisterStatement(id) returns.
    quint64 registerStatement(StatementCanceller cancel);
    void unregisterStatement(quint64 id);

private:
    const quint64 generation_;
    std::unique_ptr<ConnectionSource> connections_;
    std::atomic<bool> cancelled_{false};
    std::atomic<qint64> done_{0};
    std::atomic<qint64> total_{0};
    mutable QMutex phaseMutex_;
    QString phase_;
    // Held while a canceller runs, so a statement cannot be unregistered (and its handle freed) meanwhile.
    QMutex statementsMutex_;
    std::map<quint64, StatementCanceller> statements_;
    quint64 nextStatementId_ = 0;
};
