#include "work/TaskRunner.h"

#include "core/ThreadHandOver.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <utility>

namespace {

// Tokens of the hand-overs to a worker and back (see core/ThreadHandOver.h).
int kPoolHandOver = 0;
int kDeliveryHandOver = 0;

// Database tasks spend their time waiting on a server, so they get a pool of their own rather than a
// thread per runner or Qt's global pool (which the plot fills with CPU work): a statement that a stalled
// server holds keeps only its own thread, the next request starts at once on another, and threads that
// idle end after a while and take what they hold per thread (their cloned connections) with them.
class WorkerPool {
public:
    WorkerPool() {
        pool_ = new QThreadPool;
        pool_->setMaxThreadCount(kMaxThreads);
        pool_->setExpiryTimeout(kIdleThreadLifetimeMs);
    }
    ~WorkerPool() {
        // A worker that a dead server still holds must not hang the program's exit: it is left to the
        // end of the process.
        if (pool_->waitForDone(kExitWaitMs))
            delete pool_;
    }
    QThreadPool& pool() { return *pool_; }

private:
    static constexpr int kMaxThreads = 16;
    static constexpr int kIdleThreadLifetimeMs = 30000;
    static constexpr int kExitWaitMs = 3000;
    QThreadPool* pool_;
};

WorkerPool& workerPool() {
    static WorkerPool pool;
    return pool;
}

constexpr int kProgressIntervalMs = 50;

} // namespace

// Where workers post their endings. The runner leaves it in its destructor, under the lock, so a worker
// never posts to a runner being destroyed; events already posted die with the runner.
struct TaskRunner::Mailbox {
    QMutex mutex;
    TaskRunner* receiver = nullptr;
};

struct TaskRunner::Ending {
    quint64 generation = 0;
    TaskOutcome outcome = TaskOutcome::Succeeded;
    std::shared_ptr<void> result;
    QString errorText;
};

TaskRunner::TaskRunner(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->receiver = this;
    progressTimer_.setInterval(kProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, &TaskRunner::showProgress);
}

TaskRunner::~TaskRunner() {
    {
        QMutexLocker lock(&mailbox_->mutex);
        mailbox_->receiver = nullptr;
    }
    if (current_)
        current_->requestCancel();
}

quint64 TaskRunner::start(ErasedWork work, ErasedDelivery deliver) {
    Q_ASSERT(QThread::currentThread() == thread());
    const bool wasBusy = isBusy();
    if (current_)
        current_->requestCancel();
    const quint64 generation = ++generation_;
    auto control = std::make_shared<TaskControl>(generation);
    current_ = control;
    deliver_ = std::move(deliver);
    const TaskControl::Progress superseded = std::exchange(shown_, {});
    progressTimer_.start();
    if (!wasBusy)
        emit busyChanged(true);
    // Whatever shows progress still shows the previous request's.
    if (superseded.done != 0 || superseded.total != 0)
        emit progressChanged(0, 0);
    if (!superseded.phase.isEmpty())
        emit phaseChanged(QString());

    std::function<void()> job = [control, work = std::move(work), mailbox = mailbox_,
                                 beforeWork = beforeWork_]() mutable {
        receiveHandOver(&kPoolHandOver);
        Ending ending;
        ending.generation = control->generation();
        try {
            if (beforeWork)
                beforeWork();
            // Whatever long the layers below start for the task can be broken off by its cancel.
            const Cancellation::Scope cancellable(&control->cancellation());
            ending.result = work(*control);
        } catch (const TaskCancelled&) {
            ending.outcome = TaskOutcome::Cancelled;
        } catch (const TaskFailure& failure) {
            ending.outcome = TaskOutcome::Failed;
            ending.errorText = failure.text;
        } catch (const std::exception& failure) {
            ending.outcome = TaskOutcome::Failed;
            ending.errorText = QString::fromUtf8(failure.what());
        } catch (...) {
            ending.outcome = TaskOutcome::Failed;
            ending.errorText = QStringLiteral("unknown failure");
        }
        // A statement that was cancelled fails like any other; what the task made after a cancel is
        // never a result.
        if (control->isCancelled()) {
            ending.outcome = TaskOutcome::Cancelled;
            ending.result.reset();
        }
        // The task's captures end here, on its own thread.
        work = nullptr;
        QMutexLocker lock(&mailbox->mutex);
        if (TaskRunner* runner = mailbox->receiver) {
            QMetaObject::invokeMethod(
                runner,
                [runner, ending = std::move(ending)] {
                    receiveHandOver(&kDeliveryHandOver);
                    runner->end(ending);
                },
                Qt::QueuedConnection);
            announceHandOver(&kDeliveryHandOver);
        }
    };
    announceHandOver(&kPoolHandOver);
    workerPool().pool().start(std::move(job));
    return generation;
}

void TaskRunner::end(const Ending& ending) {
    emit workerEnded(ending.generation, ending.outcome);
    if (!current_ || current_->generation() != ending.generation)
        return;
    const QString phase = current_->progress().phase;
    showProgress();
    current_.reset();
    ErasedDelivery deliver = std::move(deliver_);
    deliver_ = nullptr;
    progressTimer_.stop();
    // Idle before the outcome is handed over, so that an error box is not shown under a busy cursor and a
    // handler may start the next request.
    emit busyChanged(false);
    switch (ending.outcome) {
    case TaskOutcome::Succeeded:
        deliver(ending.result);
        break;
    case TaskOutcome::Failed:
        emit failed(
            TaskError{ending.errorText, phase.isEmpty() ? name_ : name_ + QStringLiteral(": ") + phase});
        break;
    case TaskOutcome::Cancelled:
        emit cancelled();
        break;
    }
}

void TaskRunner::cancel() {
    Q_ASSERT(QThread::currentThread() == thread());
    if (!current_)
        return;
    current_->requestCancel();
    current_.reset();
    deliver_ = nullptr;
    progressTimer_.stop();
    emit busyChanged(false);
    emit cancelled();
}

void TaskRunner::showProgress() {
    if (!current_)
        return;
    const TaskControl::Progress now = current_->progress();
    if (now.done != shown_.done || now.total != shown_.total)
        emit progressChanged(now.done, now.total);
    if (now.phase != shown_.phase)
        emit phaseChanged(now.phase);
    shown_ = now;
}
