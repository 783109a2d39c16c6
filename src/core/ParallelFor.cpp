#include "core/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

// Qt's locks are invisible to ThreadSanitizer unless Qt itself was built with it: the hand-over between
// the calling thread and its helpers is announced to it explicitly.
#if defined(__SANITIZE_THREAD__)
#define GEO_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GEO_TSAN 1
#endif
#endif
#ifdef GEO_TSAN
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace {

void announceRelease([[maybe_unused]] void* address) {
#ifdef GEO_TSAN
    __tsan_release(address);
#endif
}

void announceAcquire([[maybe_unused]] void* address) {
#ifdef GEO_TSAN
    __tsan_acquire(address);
#endif
}

// What the calling thread and its helpers share; it outlives the call while a helper still holds it.
struct Shared {
    std::size_t count = 0;
    const std::function<void(std::size_t)>* body = nullptr;
    std::atomic<std::size_t> next{0};
    QMutex mutex;
    QWaitCondition finished;
    std::atomic<int> running{0};

    void work() {
        for (std::size_t i = next++; i < count; i = next++)
            (*body)(i);
    }
};

} // namespace

int parallelWorkers() {
    return std::max(1, QThreadPool::globalInstance()->maxThreadCount());
}

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body, int maxWorkers) {
    const int allowed = maxWorkers > 0 ? std::min(maxWorkers, parallelWorkers()) : parallelWorkers();
    const int workers = int(std::min<std::size_t>(count, std::size_t(allowed)));
    if (workers < 2) {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->body = &body;
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int k = 1; k < workers; ++k) {
        ++shared->running;
        announceRelease(shared.get());
        const bool started = pool->tryStart([shared] {
            announceAcquire(shared.get());
            shared->work();
            announceRelease(shared.get());
            if (--shared->running == 0) {
                const QMutexLocker lock(&shared->mutex);
                shared->finished.wakeAll();
            }
        });
        if (!started) {
            --shared->running;
            break;
        }
    }
    shared->work();
    QMutexLocker lock(&shared->mutex);
    while (shared->running > 0)
        shared->finished.wait(&shared->mutex);
    announceAcquire(shared.get());
}
