#pragma once

#include "work/TaskControl.h"

#include <functional>
#include <memory>
#include <QObject>
#include <QString>
#include <QTimer>
#include <type_traits>

enum class TaskOutcome { Succeeded, Failed, Cancelled };

// Runs one kind of job of a window (e.g. the chart's read) off the window thread and hands its outcome
// back on the window thread. Every request gets a generation; a new request cancels the one before, and
// only the newest request's outcome is ever delivered. Lives on the window thread and is used only there.
//
// The task must own what it uses: capture values or shared pointers, never the window or its widgets;
// after cancellation or the runner's destruction the task may still be running on its worker.
//
//     reading_ = new TaskRunner(QStringLiteral("차트 읽기"), this);
//     new BusyIndicator(*reading_, this, ui->progressBar, ui->cancelButton);
//     connect(reading_, &TaskRunner::failed, this, [this](const TaskError& e) {
//         reportError(this, e.text);
//     });
//     reading_->run(
//         [request, connections = WorkerConnections(session)](TaskControl& task) {
//             // A cancel breaks off the statement the data layer runs for the task.
//             return readSeries(connections.connection(DbConnection::Data), request, task);
//         },
//         [this](Series series) { showSeries(std::move(series)); });
class TaskRunner : public QObject {
    Q_OBJECT
public:
    explicit TaskRunner(QString name, QObject* parent = nullptr);
    // Cancels the running request without waiting for its worker; nothing is delivered any more.
    ~TaskRunner() override;

    // Starts `work(TaskControl&)` on a worker and returns the request's generation. When it returns
    // normally and is still the newest request, `onResult(result)` (or `onResult()` for a void task) runs
    // on the window thread. Errors arrive as failed(), an explicit cancel() as cancelled().
    template <class Work, class OnResult> quint64 run(Work work, OnResult onResult);

    // Cancels the running request: the window stops waiting at once, whatever its worker still does.
    void cancel();

    // Runs on the worker before each task's work from now on; for tests that must act while a task is
    // certainly still running (e.g. hold it on a semaphore until the window has cancelled it).
    void setBeforeWork(std::function<void()> hook) { beforeWork_ = std::move(hook); }

    bool isBusy() const { return current_ != nullptr; }
    quint64 generation() const { return generation_; }
    const QString& name() const { return name_; }

signals:
    // True when a request starts while none runs; false when the window no longer waits for one.
    void busyChanged(bool busy);
    // The running task's progress (total <= 0 when unknown), at most every 50 ms and once more at its end.
    void progressChanged(qint64 done, qint64 total);
    void phaseChanged(const QString& phase);
    void failed(const TaskError& error);
    void cancelled();
    // Every worker's end, the superseded and cancelled ones included, while the runner exists.
    void workerEnded(quint64 generation, TaskOutcome outcome);

private:
    using ErasedWork = std::function<std::shared_ptr<void>(TaskControl&)>;
    using ErasedDelivery = std::function<void(const std::shared_ptr<void>&)>;
    struct Mailbox;
    struct Ending;

    quint64 start(ErasedWork work, ErasedDelivery deliver);
    void end(const Ending& ending);
    void showProgress();

    const QString name_;
    std::function<void()> beforeWork_;
    std::shared_ptr<Mailbox> mailbox_;
    std::shared_ptr<TaskControl> current_;
    ErasedDelivery deliver_;
    quint64 generation_ = 0;
    QTimer progressTimer_;
    TaskControl::Progress shown_;
};

template <class Work, class OnResult> quint64 TaskRunner::run(Work work, OnResult onResult) {
    using Result = std::invoke_result_t<Work&, TaskControl&>;
    if constexpr (std::is_void_v<Result>) {
        return start(
            [work = std::move(work)](TaskControl& task) mutable -> std::shared_ptr<void> {
                work(task);
                return nullptr;
            },
            [onResult = std::move(onResult)](const std::shared_ptr<void>&) mutable { onResult(); });
    } else {
        return start(
            [work = std::move(work)](TaskControl& task) mutable -> std::shared_ptr<void> {
                return std::make_shared<Result>(work(task));
            },
            [onResult = std::move(onResult)](const std::shared_ptr<void>& result) mutable {
                onResult(std::move(*static_cast<Result*>(result.get())));
            });
    }
}
