#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QProgressBar;
class QWidget;
class TaskRunner;

// Shows on a window that it waits for a runner: a busy cursor over the window (not the whole program),
// the caller's progress bar (a moving bar while the amount is unknown) and the caller's cancel button,
// which cancels the runner. When the runner is idle again everything is as it was before.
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
    QPointer<QAbstractButton> cancelButton_;
    bool busy_ = false;
    // What the widgets were before the wait began.
    bool windowHadCursor_ = false;
    Qt::CursorShape windowCursor_ = Qt::ArrowCursor;
    bool progressBarWasHidden_ = false;
    bool cancelButtonWasEnabled_ = false;
};
