/*
 * Ties a TaskRunner's busy and progress signals to a window's cursor, a progress bar and a cancel
 * button. setBusy saves each widget's state when the wait begins and puts it back when it ends. It
 * ignores a repeated value so the saved state is never overwritten. The QPointers let the window's
 * widgets die first without harm.
 */
#include "ui/BusyIndicator.h"

#include "ui/SharedProgressBar.h"
#include "work/TaskRunner.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QWidget>

BusyIndicator::BusyIndicator(TaskRunner& runner, QWidget* window, QProgressBar* progressBar,
                             QAbstractButton* cancelButton)
    : QObject(window), window_(window), progressBar_(progressBar), cancelButton_(cancelButton) {
    connect(&runner, &TaskRunner::busyChanged, this, &BusyIndicator::setBusy);
    connect(&runner, &TaskRunner::progressChanged, this, &BusyIndicator::showProgress);
    // A runner deleted during a task still ends the wait.
    connect(&runner, &QObject::destroyed, this, [this] { setBusy(false); });
    if (cancelButton)
        connect(cancelButton, &QAbstractButton::clicked, &runner, &TaskRunner::cancel);
    // An indicator created while the runner already works shows the wait at once.
    if (runner.isBusy())
        setBusy(true);
}

BusyIndicator::~BusyIndicator() {
    // Destroyed during a wait, the indicator still gives the widgets back their earlier state.
    setBusy(false);
}

void BusyIndicator::setBusy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy) {
        if (window_) {
            // WA_SetCursor tells whether the window had a cursor of its own. Without one,
            // unsetCursor brings back the inherited cursor instead of fixing an arrow.
            windowHadCursor_ = window_->testAttribute(Qt::WA_SetCursor);
            windowCursor_ = window_->cursor().shape();
            window_->setCursor(Qt::BusyCursor);
        }
        if (progressBar_)
            progressLease_ = std::make_unique<ProgressBarLease>(progressBar_);
        if (cancelButton_) {
            cancelButtonWasEnabled_ = cancelButton_->isEnabled();
            cancelButton_->setEnabled(true);
        }
        return;
    }
    if (window_) {
        if (windowHadCursor_)
            window_->setCursor(windowCursor_);
        else
            window_->unsetCursor();
    }
    // Dropping the lease hands the shared bar back to any earlier wait on it.
    progressLease_.reset();
    if (cancelButton_)
        cancelButton_->setEnabled(cancelButtonWasEnabled_);
}

void BusyIndicator::showProgress(qint64 done, qint64 total) {
    if (busy_ && progressLease_)
        progressLease_->showProgress(done, total);
}
