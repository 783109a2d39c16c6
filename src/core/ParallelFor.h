#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// Runs body(i) for every i in [0, count) on the calling thread and on the idle threads of Qt's global
// thread pool, and returns when every call has returned. Items are handed out one at a time, so uneven
// items balance themselves. Only threads free at the moment of the call join in (never queued), so a
// parallelFor called from inside another one cannot wait on work that no thread will pick up: at worst
// the calling thread does everything itself.
//
// maxWorkers limits the threads taking part (0 = as many as the pool has); count < 2 or maxWorkers 1
// runs on the calling thread alone. body must be safe to call concurrently for different i.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body, int maxWorkers = 0);

// The number of threads a parallelFor can use at most (the pool's size plus the calling thread, less
// one for it: the pool size, at least 1).
int parallelWorkers();

// A parallelFor whose calling thread does something else first: the job hands its items to idle threads
// of the pool (as many as parallelFor would start beside the calling thread) and returns at once;
// finish() (or the destructor) runs the items no thread has taken on the calling thread and returns
// when every call has returned. Threads are taken as parallelFor takes them, never queued, so finish()
// never waits for a thread that is busy elsewhere.
class ParallelJob {
public:
    ParallelJob(std::size_t count, std::function<void(std::size_t)> body, int maxWorkers = 0);
    ~ParallelJob();
    ParallelJob(const ParallelJob&) = delete;
    ParallelJob& operator=(const ParallelJob&) = delete;
    void finish();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};
