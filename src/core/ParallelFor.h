#pragma once

#include <cstddef>
#include <functional>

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
