/*
 * A precise 5 ms timer calls tick(), which keeps the longest gap between ticks in nanoseconds;
 * start() clears the figures and restarts the clock, and stop() closes the last gap.
 */
#include "support/WindowStallMeter.h"

namespace {
constexpr int kTickMs = 5;
} // namespace

WindowStallMeter::WindowStallMeter(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &WindowStallMeter::tick);
}

void WindowStallMeter::start() {
    longestNs_ = 0;
    ticks_ = 0;
    clock_.start();
    lastNs_ = 0;
    timer_.start();
}

void WindowStallMeter::stop() {
    if (!timer_.isActive())
        return;
    tick();
    timer_.stop();
}

void WindowStallMeter::tick() {
    const qint64 now = clock_.nsecsElapsed();
    longestNs_ = std::max(longestNs_, now - lastNs_);
    lastNs_ = now;
    ++ticks_;
}
