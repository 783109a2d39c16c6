#pragma once

#include "core/Cancellation.h"
#include "work/TaskErrors.h"

#include <atomic>
#include <QMutex>
#include <QString>

// What a running task sees of its request: progress and phase to report, and whether it was cancelled.
// Shared by the task's worker thread and the runner on the window thread. While the task runs, its
// cancellation is the worker thread's current one (core/Cancellation.h): whatever long the layers below
// start for it (a statement) can be broken off by a cancel.
class TaskControl {
public:
    explicit TaskControl(quint64 generation) : generation_(generation) {}
    TaskControl(const TaskControl&) = delete;
    TaskControl& operator=(const TaskControl&) = delete;

    // --- worker side
    // `total` <= 0 means the amount is not known. The window reads the latest values at its own pace,
    // so calling this for every row costs two atomic stores.
    void setProgress(qint64 done, qint64 total);
    void setPhase(const QString& phase);
    bool isCancelled() const { return cancellation_.isCancelled(); }
    void throwIfCancelled() const { cancellation_.throwIfCancelled(); }
    quint64 generation() const { return generation_; }
    Cancellation& cancellation() { return cancellation_; }

    // --- window side
    struct Progress {
        qint64 done = 0;
        qint64 total = 0;
        QString phase;
    };
    Progress progress() const;
    // Marks the task cancelled and breaks off whatever long it runs at this moment. Returns at once; the
    // task ends when that gives up or at its next cancellation check.
    void requestCancel() { cancellation_.cancel(); }

private:
    const quint64 generation_;
    Cancellation cancellation_;
    std::atomic<qint64> done_{0};
    std::atomic<qint64> total_{0};
    mutable QMutex phaseMutex_;
    QString phase_;
};
