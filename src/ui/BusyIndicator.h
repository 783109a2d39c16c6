#pragma once

#include <memory>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class ProgressBarLease;
class QProgressBar;
class QWidget;
class TaskRunner;

// Shows on a window that it waits for a runner: a busy cursor over the window (not the whole program),
// the caller's progress bar (a moving bar while the amount is unknown) and the caller's cancel button,
// which cancels the runner. When the runner is idle again everything is as it was before. The progress bar
// may be shared with other waits (the main window's): it shows the newest wait, and is as it was before
// only when the last wait on it has ended.
class BusyIndicator : public QObject {
    Q_OBJECT
public:
    // The progress bar and the cancel button are optional; all widgets must belong to the window.
    BusyIndicator(TaskRunner& runner, QWidget* window, QProgressBar* progressBar = nullptr,
                  QAbstractButton* cancelButton = nullptr);
    ~BusyIndicator() override;

private:
    void setBusy(bool busy);
    void showProgress(qint64 done, qint64 total);

    QPointer<QWidget> window_;
    QPointer<QProgressBar> progressBar_;
    std::unique_ptr<ProgressBarLease> progressLease_;
    QPointer<QAbstractButton> cancelButton_;
    bool busy_ = false;
    // What the widgets were before the wait began.
    bool windowHadCursor_ = false;
    Qt::CursorShape windowCursor_ = Qt::ArrowCursor;
    bool cancelButtonWasEnabled_ = false;
};
