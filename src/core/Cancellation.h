#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <QMutex>
#include <QtGlobal>
#include <stdexcept>

// Thrown by long work once its cancellation was requested; whoever runs the work reports it as cancelled,
// not as failed.
class TaskCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "task cancelled"; }
};

// A request to stop one piece of long work, shared by the thread that may ask for it and the thread that
// does the work. The work checks it between steps; whatever can block for long (a statement on a server or
// a locked file) registers how to break off while it runs, so that a cancel reaches it at once.
//
// The work of a thread finds its cancellation through current(): the one who runs the work makes it
// current for the work's length (Scope), and the layers below ask for it where they start something long,
// so no signature between them has to carry it.
class Cancellation {
public:
    Cancellation() = default;
    Cancellation(const Cancellation&) = delete;
    Cancellation& operator=(const Cancellation&) = delete;

    bool isCancelled() const { return cancelled_.load(); }
    void throwIfCancelled() const;

    // Marks the work cancelled and calls every breaker registered at this moment. Any thread; returns at
    // once.
    void cancel();

    // `breakOff` may be called on any thread until remove(id) returns; it is never called after that.
    quint64 add(std::function<void()> breakOff);
    void remove(quint64 id);

    // The cancellation of the work on the calling thread, or null when it runs none.
    static Cancellation* current();

    // Makes a cancellation the calling thread's current one for the scope's length.
    class Scope {
    public:
        explicit Scope(Cancellation* cancellation);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Cancellation* previous_;
    };

private:
    std::atomic<bool> cancelled_{false};
    // Held while a breaker runs, so that nothing it breaks off can end (and free its handle) meanwhile.
    QMutex breakersMutex_;
    std::map<quint64, std::function<void()>> breakers_;
    quint64 nextId_ = 0;
};
