#pragma once

#include <atomic>

// Settles the race between a cancel (on the window's thread) and a finished file replacing its target
// (on the worker): whichever comes first wins, once. A cancel that comes too late knows it, so the
// window can say that the file was saved after all instead of pretending it was not.
class ReplaceOrCancel {
public:
    // The worker, just before replacing: true when no cancel came first; from then on a cancel loses.
    bool replace() { return settle(Settled::Replaced) == Settled::Replaced; }
    // The window: true when the cancel came first (or came before), false when the file is replacing or
    // has replaced the target.
    bool cancel() { return settle(Settled::Cancelled) == Settled::Cancelled; }
    bool replaced() const { return state_.load() == Settled::Replaced; }

private:
    enum class Settled { Open, Replaced, Cancelled };
    Settled settle(Settled wanted) {
        Settled expected = Settled::Open;
        return state_.compare_exchange_strong(expected, wanted) ? wanted : expected;
    }
    std::atomic<Settled> state_{Settled::Open};
};
