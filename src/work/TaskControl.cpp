/*
 * Progress travels from the worker as two relaxed atomics and a mutex-guarded phase. The window
 * reads them whenever it likes, so done and total may come from different calls.
 */
#include "work/TaskControl.h"

#include <QMutexLocker>

void TaskControl::setProgress(qint64 done, qint64 total) {
    total_.store(total, std::memory_order_relaxed);
    done_.store(done, std::memory_order_relaxed);
}

void TaskControl::setPhase(const QString& phase) {
    QMutexLocker lock(&phaseMutex_);
    phase_ = phase;
}

TaskControl::Progress TaskControl::progress() const {
    Progress p;
    p.done = done_.load(std::memory_order_relaxed);
    p.total = total_.load(std::memory_order_relaxed);
    // Only the phase string needs the lock.
    QMutexLocker lock(&phaseMutex_);
    p.phase = phase_;
    return p;
}
