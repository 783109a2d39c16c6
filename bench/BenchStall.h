#pragma once

#include <functional>
#include <QString>
#include <vector>

// What one stall measurement found: the window thread's longest blocked interval, and the processor
// time the window thread itself used over the whole measurement. A long stall with little processor
// time of its own is the machine (or a lock) holding the window thread back, not work on it.
struct StallFigure {
    double longestMs = 0;
    double windowCpuMs = 0;
    double wallMs = 0;
    // How often the scheduler took the window thread's core away (a busy machine), and its page faults
    // that went to the disk.
    long preempted = 0;
    long diskFaults = 0;
};

// Measures the window thread while the caller runs its operation between start() and stop().
class StallProbe {
public:
    StallProbe();
    ~StallProbe();
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    void start();
    StallFigure stop();

private:
    struct Parts;
    Parts* parts_;
};

// Loads every core with child processes that spin until the object is destroyed, or end by themselves
// after `limitSeconds` even if this process dies, so a busy-machine measurement never leaves load behind.
class BusyMachine {
public:
    explicit BusyMachine(int limitSeconds = 120);
    ~BusyMachine();
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

    int processes() const { return int(children_.size()); }

private:
    std::vector<int> children_;
};

// Runs `measure` (which must leave the window as it found it) on the machine as it is, then again with
// every core loaded, and prints both beside the stall budget.
void printStallFigures(const QString& figure, const std::function<StallFigure()>& measure);
// The same for one measurement already made (where the operation cannot be repeated).
void printStallFigure(const QString& figure, const StallFigure& quiet);
