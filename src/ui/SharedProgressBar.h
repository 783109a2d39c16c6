#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QProgressBar;

// The one owner of a progress bar that several waits may show on at the same time (the main window's
// status bar serves every window). Each wait holds a ProgressBarLease; the bar shows the newest lease
// still held, and when the last one ends the bar is exactly as it was before the first began.
class SharedProgressBar : public QObject {
    Q_OBJECT
public:
    // The owner of `bar`, made on first use as the bar's child, so every wait on the bar finds the same.
    static SharedProgressBar* of(QProgressBar* bar);

private:
    friend class ProgressBarLease;
    // What a bar shows. A value below the minimum is a bar without a value (QProgressBar::reset()).
    struct Look {
        int minimum = 0;
        int maximum = 0;
        int value = -1;
        bool hidden = false;
    };

    explicit SharedProgressBar(QProgressBar* bar);
    quint64 acquire();
    void release(quint64 lease);
    void update(quint64 lease, const Look& look);
    void show(const Look& look);
    Look current() const;

    QProgressBar* bar_;
    Look before_;
    // Held leases, oldest first; the last one is on the bar.
    std::vector<std::pair<quint64, Look>> leases_;
    quint64 nextLease_ = 1;
};

// A wait's hold on a shared progress bar: from its construction the bar shows this wait (first as a
// moving bar, as while the amount of work is not known). Does nothing without a bar, and nothing more
// once the bar is gone.
class ProgressBarLease {
public:
    explicit ProgressBarLease(QProgressBar* bar);
    ~ProgressBarLease();
    ProgressBarLease(const ProgressBarLease&) = delete;
    ProgressBarLease& operator=(const ProgressBarLease&) = delete;

    // The part done of `total`; total <= 0 shows a moving bar.
    void showProgress(qint64 done, qint64 total);

private:
    QPointer<SharedProgressBar> owner_;
    quint64 lease_ = 0;
};
