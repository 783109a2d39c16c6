/*
 * Measures how long the window thread is blocked and why. StallProbe snapshots the calling
 * thread's processor time, involuntary switches and disk faults, starts a wall timer and a
 * WindowStallMeter in start(), and stop() returns the differences as a StallFigure, so both calls
 * must come from the window thread. BusyMachine forks one spinning child per core and kills and
 * reaps them when destroyed. printStallFigures runs the caller's measurement once on the machine
 * as it is and once while a BusyMachine lives, printing both against WindowStallMeter::kBudgetMs.
 */
#include "BenchStall.h"

#include "BenchRunner.h"
#include "support/WindowStallMeter.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <QElapsedTimer>
#include <QThread>
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Processor time of the calling thread so far, in milliseconds.
double threadCpuMs() {
#ifdef Q_OS_UNIX
    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread, so start() and stop() must run on
    // the same thread for the difference to mean anything; tv_sec 2 with tv_nsec 500000000 gives
    // 2500 ms.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
#else
    // Elsewhere the figure stays zero, so windowCpuMs reads 0.
    return 0;
#endif
}

// The calling thread's switches and disk faults so far (zero where the system does not count them).
struct ThreadCounts {
    long preempted = 0;
    long diskFaults = 0;
};

// Both counters are totals since the thread began, which is why stop() subtracts the snapshot
// taken by start(); without RUSAGE_THREAD, or if getrusage fails, both are zero.
ThreadCounts threadCounts() {
#ifdef RUSAGE_THREAD
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0)
        return {usage.ru_nivcsw, usage.ru_majflt};
#endif
    return {};
}

QString describe(const StallFigure& f) {
    return QStringLiteral("%1 ms (window thread cpu %2 ms of %3 ms, preempted %4 x, %5 disk faults)")
        .arg(f.longestMs, 0, 'f', 1)
        .arg(f.windowCpuMs, 0, 'f', 1)
        .arg(f.wallMs, 0, 'f', 0)
        .arg(f.preempted)
        .arg(f.diskFaults);
}

} // namespace

struct StallProbe::Parts {
    WindowStallMeter meter;
    QElapsedTimer wall;
    double cpuAtStart = 0;
    ThreadCounts countsAtStart;
};

StallProbe::StallProbe() : parts_(new Parts) {}

StallProbe::~StallProbe() {
    delete parts_;
}

void StallProbe::start() {
    // The snapshots are taken before the meter starts, and stop() stops the meter first, so the
    // metered interval lies inside the one the counters cover.
    parts_->cpuAtStart = threadCpuMs();
    parts_->countsAtStart = threadCounts();
    parts_->wall.start();
    parts_->meter.start();
}

StallFigure StallProbe::stop() {
    parts_->meter.stop();
    const ThreadCounts counts = threadCounts();
    // The values follow StallFigure's field order: longest stall, processor time, wall time,
    // preemptions, disk faults.
    return {parts_->meter.longestStallMs(), threadCpuMs() - parts_->cpuAtStart,
            double(parts_->wall.nsecsElapsed()) / 1e6, counts.preempted - parts_->countsAtStart.preempted,
            counts.diskFaults - parts_->countsAtStart.diskFaults};
}

BusyMachine::BusyMachine(int limitSeconds) {
#ifdef Q_OS_UNIX
    // At least one child even when Qt reports no usable core count.
    const int cores = std::max(1, QThread::idealThreadCount());
    // A forked child copies any pending stdio buffer; flushing first leaves nothing to be copied.
    std::fflush(stdout);
    for (int k = 0; k < cores; ++k) {
        const pid_t child = fork();
        if (child == 0) {
            // Only async-signal-safe calls from here: the alarm's default action ends the child.
            alarm(unsigned(std::max(1, limitSeconds)));
            // volatile keeps the compiler from removing the endless increment.
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        // A failed fork returns -1 and is not recorded, so processes() counts only children that
        // actually spin.
        if (child > 0)
            children_.push_back(int(child));
    }
#else
    (void)limitSeconds;
#endif
}

// Every child is killed before any is waited for, so they stop together; waitpid then reaps each
// so none is left behind.
BusyMachine::~BusyMachine() {
#ifdef Q_OS_UNIX
    for (const int child : children_)
        kill(pid_t(child), SIGKILL);
    for (const int child : children_)
        waitpid(pid_t(child), nullptr, 0);
#endif
}

// The ratio is the longest stall over the budget: a stall of twice the budget prints 2.00 and
// OVER.
void printStallFigure(const QString& figure, const StallFigure& quiet) {
    std::printf("%-58s %s | budget %.0f ms | ratio %s%s\n", qPrintable(figure), qPrintable(describe(quiet)),
                WindowStallMeter::kBudgetMs,
                qPrintable(ratioText(quiet.longestMs / WindowStallMeter::kBudgetMs)),
                quiet.longestMs > WindowStallMeter::kBudgetMs ? " OVER" : "");
    std::fflush(stdout);
}

void printStallFigures(const QString& figure, const std::function<StallFigure()>& measure) {
    // The quiet run comes first, before any child exists.
    const StallFigure quiet = measure();
    StallFigure busy;
    int loaded = 0;
    {
        // The inner scope ends the children right after the busy run, before printing.
        const BusyMachine machine;
        loaded = machine.processes();
        busy = measure();
    }
    std::printf("%-58s %s | budget %.0f ms | ratio %s%s | busy machine (%d spinning processes): %s\n",
                qPrintable(figure), qPrintable(describe(quiet)), WindowStallMeter::kBudgetMs,
                qPrintable(ratioText(quiet.longestMs / WindowStallMeter::kBudgetMs)),
                quiet.longestMs > WindowStallMeter::kBudgetMs ? " OVER" : "", loaded,
                qPrintable(describe(busy)));
    std::fflush(stdout);
}
