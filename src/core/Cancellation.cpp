/*
 * Backs Cancellation with an atomic flag, a mutex-guarded map of breakers under increasing ids,
 * and a thread-local pointer that Scope swaps in and restores.
 */
#include "core/Cancellation.h"

#include <QMutexLocker>

namespace {
thread_local Cancellation* threadCancellation = nullptr;
} // namespace

void Cancellation::throwIfCancelled() const {
    if (isCancelled())
        throw TaskCancelled();
}

void Cancellation::cancel() {
    // The flag is set before any breaker runs, so work that is broken off already sees
    // isCancelled() as true.
    cancelled_.store(true);
    const QMutexLocker lock(&breakersMutex_);
    for (const auto& [id, breakOff] : breakers_)
        breakOff();
}

quint64 Cancellation::add(std::function<void()> breakOff) {
    const QMutexLocker lock(&breakersMutex_);
    const quint64 id = nextId_++;
    breakers_.emplace(id, std::move(breakOff));
    return id;
}

void Cancellation::remove(quint64 id) {
    const QMutexLocker lock(&breakersMutex_);
    breakers_.erase(id);
}

Cancellation* Cancellation::current() {
    return threadCancellation;
}

// Scopes nest: each restores the pointer it found, so they must end in reverse order.
Cancellation::Scope::Scope(Cancellation* cancellation) : previous_(threadCancellation) {
    threadCancellation = cancellation;
}

Cancellation::Scope::~Scope() {
    threadCancellation = previous_;
}
