#pragma once

#include <algorithm>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Measures how long the window thread's event loop goes without turning: a timer due every 5 ms records
// the largest gap between its ticks while the meter runs.
class WindowStallMeter : public QObject {
    Q_OBJECT
public:
    // What a window may stall at most.
    static constexpr double kBudgetMs = 50.0;

    explicit WindowStallMeter(QObject* parent = nullptr);

    // Starts a new measurement (the figures of the previous one are dropped).
    void start();
    // Stops, counting the gap up to now as well.
    void stop();

    double longestStallMs() const { return longestNs_ / 1e6; }
    qint64 ticks() const { return ticks_; }
    bool withinBudget() const { return longestStallMs() <= kBudgetMs; }

private:
    void tick();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
    qint64 ticks_ = 0;
};
