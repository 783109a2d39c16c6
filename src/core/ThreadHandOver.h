#pragma once

// Hand-overs between threads through Qt's thread pool or event queue, announced to ThreadSanitizer:
// Qt is not built with it, so it sees neither the pool's queue nor the event loop's locking and would
// take data handed over that way for a race. Without ThreadSanitizer both are nothing.
#if defined(__SANITIZE_THREAD__)
#define GEO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GEO_THREAD_SANITIZER 1
#endif
#endif

#ifdef GEO_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

// On the sending thread, after writing what it hands over and before handing it over.
inline void announceHandOver([[maybe_unused]] const void* token) {
#ifdef GEO_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(token));
#endif
}

// On the receiving thread, before reading what was handed over.
inline void receiveHandOver([[maybe_unused]] const void* token) {
#ifdef GEO_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(token));
#endif
}
