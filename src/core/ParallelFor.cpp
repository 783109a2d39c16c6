#include "core/ParallelFor.h"

#include "core/ThreadHandOver.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

namespace {

// Announces the hand-over between the calling thread and its helpers to ThreadSanitizer, which sees
// neither the thread pool's own locking nor its queue (Qt is not built with it).
[[maybe_unused]] int handOver = 0;

} // namespace

// What the calling thread and its helpers share; it outlives the call while a helper still holds it.
struct ParallelJob::Shared {
    std::size_t count = 0;
    const std::function<void(std::size_t)>* body = nullptr;
    std::function<void(std::size_t)> ownBody; // a job's body, kept as long as a helper may call it
    std::atomic<std::size_t> next{0};
    // Helpers started and not yet finished; the calling thread waits for none left.
    std::atomic<int> running{0};

    void work() {
        for (std::size_t i = next++; i < count; i = next++)
            (*body)(i);
    }
};

namespace {

using Shared = ParallelJob::Shared;

// One helper on a pool thread: takes items until none are left.
class Helper : public QRunnable {
public:
    explicit Helper(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    void run() override {
        receiveHandOver(&handOver); // before touching anything the calling thread set up
        shared_->work();
        shared_->running.fetch_sub(1, std::memory_order_acq_rel);
    }

private:
    std::shared_ptr<Shared> shared_;
};

// Starts up to `helpers` helpers on idle pool threads; stops at the first thread not free.
void startHelpers(const std::shared_ptr<Shared>& shared, int helpers) {
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int k = 0; k < helpers; ++k) {
        auto* helper = new Helper(shared);
        shared->running.fetch_add(1, std::memory_order_acq_rel);
        announceHandOver(&handOver);
        if (!pool->tryStart(helper)) {
            shared->running.fetch_sub(1, std::memory_order_acq_rel);
            delete helper;
            break;
        }
    }
}

// Takes the items left on the calling thread, then waits for the helpers.
void finishOnCallingThread(Shared& shared) {
    shared.work();
    // Every item is taken: the helpers still running finish their last one, so the wait is short and
    // yielding is cheaper than a lock both sides would have to take for every call.
    while (shared.running.load(std::memory_order_acquire) > 0)
        QThread::yieldCurrentThread();
}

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
    startHelpers(shared, workers - 1);
    finishOnCallingThread(*shared);
}

ParallelJob::ParallelJob(std::size_t count, std::function<void(std::size_t)> body, int maxWorkers)
    : shared_(std::make_shared<Shared>()) {
    shared_->count = count;
    shared_->ownBody = std::move(body);
    shared_->body = &shared_->ownBody;
    // As many helpers as parallelFor would start: the calling thread keeps a core for its own work
    // meanwhile (one helper more would only take turns with it), and joins in at finish().
    const int allowed = maxWorkers > 0 ? std::min(maxWorkers, parallelWorkers()) : parallelWorkers();
    startHelpers(shared_, std::max(1, int(std::min<std::size_t>(count, std::size_t(allowed))) - 1));
}

ParallelJob::~ParallelJob() {
    finish();
}

void ParallelJob::finish() {
    if (shared_)
        finishOnCallingThread(*shared_);
    shared_.reset();
}
