/*
 * Tests TaskRunner, which runs a task function on a worker thread and hands its result to a
 * callback on the window thread. RunnerLog records every signal the runner emits and flags any
 * that arrive off the application thread. Semaphore gates hold a worker at a chosen point, so each
 * test decides when it ends relative to a newer request, a cancellation or the runner's
 * destruction. QTRY_* macros spin the event loop until queued signals land, and each test then
 * checks what was delivered, the busy transitions and the outcome reported for each generation.
 */
#include "work/TaskRunner.h"

#include <atomic>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

namespace {

// Everything a runner told the window thread, and whether each signal came on the window thread.
struct RunnerLog {
    // The connections have no context object, so each lambda runs in whatever thread emits; note()
    // is what detects a signal emitted off the application thread.
    explicit RunnerLog(TaskRunner& runner) {
        QObject::connect(&runner, &TaskRunner::busyChanged, [this](bool busy) {
            note();
            busyChanges << busy;
        });
        QObject::connect(&runner, &TaskRunner::progressChanged, [this](qint64 done, qint64 total) {
            note();
            progress << qMakePair(done, total);
        });
        QObject::connect(&runner, &TaskRunner::phaseChanged, [this](const QString& p) {
            note();
            phases << p;
        });
        QObject::connect(&runner, &TaskRunner::failed, [this](const TaskError& e) {
            note();
            errors << e;
        });
        QObject::connect(&runner, &TaskRunner::cancelled, [this] {
            note();
            ++cancels;
        });
        QObject::connect(&runner, &TaskRunner::workerEnded, [this](quint64 generation, TaskOutcome outcome) {
            note();
            endings << qMakePair(generation, outcome);
        });
    }
    // The flag only ever goes from false to true, so one stray signal fails the test even if later
    // ones are correct.
    void note() {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offWindowThread = true;
    }
    // Looks for the pair anywhere in the list, so the test does not depend on the order in which
    // endings arrive.
    bool ended(quint64 generation, TaskOutcome outcome) const {
        return endings.contains(qMakePair(generation, outcome));
    }

    QList<bool> busyChanges;
    QList<QPair<qint64, qint64>> progress;
    QStringList phases;
    QList<TaskError> errors;
    int cancels = 0;
    QList<QPair<quint64, TaskOutcome>> endings;
    bool offWindowThread = false;
};

using Gate = std::shared_ptr<QSemaphore>;
// The semaphore starts with zero permits, so the first acquire blocks until the test releases it;
// the shared_ptr keeps it alive in worker lambdas that hold copies.
Gate newGate() {
    return std::make_shared<QSemaphore>();
}

} // namespace

class TaskRunnerTest : public QObject {
    Q_OBJECT
private slots:
    // The older request ignores its cancellation and returns normally, before or after the newer one; its
    // result must never arrive.
    void onlyTheNewestRequestIsDelivered_data() {
        QTest::addColumn<bool>("olderEndsFirst");
        QTest::newRow("older ends while the newer runs") << true;
        QTest::newRow("older ends after the newer") << false;
    }
    void onlyTheNewestRequestIsDelivered() {
        QFETCH(bool, olderEndsFirst);
        TaskRunner runner(QStringLiteral("차트 읽기"));
        RunnerLog log(runner);
        QList<int> delivered;
        const Gate older = newGate();
        const Gate newer = newGate();
        // The worker reports 1 of 2 and then blocks; the QTRY below waits for that report, which
        // proves the older request is running before the newer one supersedes it.
        const quint64 first = runner.run(
            [older](TaskControl& task) {
                task.setProgress(1, 2);
                older->acquire();
                return 1;
            },
            [&](int value) { delivered << value; });
        QTRY_COMPARE(log.progress, (QList<QPair<qint64, qint64>>{{1, 2}}));
        const quint64 second = runner.run(
            [newer](TaskControl&) {
                newer->acquire();
                return 2;
            },
            [&](int value) { delivered << value; });
        // Each run returns a larger generation than the one before, and workerEnded reports that
        // generation.
        QVERIFY(second > first);
        // The newer request starts from nothing shown.
        QCOMPARE(log.progress, (QList<QPair<qint64, qint64>>{{1, 2}, {0, 0}}));
        // Either way the older worker returns 1 normally, yet it is reported as Cancelled because
        // a newer request replaced it.
        if (olderEndsFirst) {
            older->release();
            QTRY_VERIFY(log.ended(first, TaskOutcome::Cancelled));
            QVERIFY(delivered.isEmpty());
            // The newer worker is still blocked, so ending the older one must not clear busy.
            QVERIFY(runner.isBusy());
            newer->release();
            QTRY_VERIFY(log.ended(second, TaskOutcome::Succeeded));
        } else {
            newer->release();
            QTRY_VERIFY(log.ended(second, TaskOutcome::Succeeded));
            older->release();
            QTRY_VERIFY(log.ended(first, TaskOutcome::Cancelled));
        }
        QCOMPARE(delivered, QList<int>{2});
        // Busy toggles once across both requests: the second run emits no extra true, and
        // superseding emits no cancelled signal.
        QCOMPARE(log.busyChanges, (QList<bool>{true, false}));
        QCOMPARE(log.cancels, 0);
        QVERIFY(!log.offWindowThread);
    }

    void failuresArriveAsTextWithTheirContext_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("task failure") << 0 << QStringLiteral("자료를 읽을 수 없습니다");
        QTest::newRow("standard exception, UTF-8") << 1 << QStringLiteral("열 '날짜' 없음");
        QTest::newRow("anything else") << 2 << QStringLiteral("unknown failure");
    }
    void failuresArriveAsTextWithTheirContext() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        TaskRunner runner(QStringLiteral("자료 검색"));
        RunnerLog log(runner);
        bool delivered = false;
        runner.run(
            [kind, text](TaskControl& task) {
                task.setPhase(QStringLiteral("자료 읽기"));
                if (kind == 0)
                    throw TaskFailure(text);
                if (kind == 1)
                    throw std::runtime_error(text.toStdString());
                // A non-exception value is expected to arrive as the text "unknown failure".
                throw 42;
            },
            [&] { delivered = true; });
        QTRY_COMPARE(log.errors.size(), 1);
        QCOMPARE(log.errors[0].text, text);
        QCOMPARE(log.errors[0].context, QStringLiteral("자료 검색: 자료 읽기"));
        QVERIFY(!delivered);
        QCOMPARE(log.busyChanges, (QList<bool>{true, false}));
        QVERIFY(!log.offWindowThread);
    }

    // Each step waits until the window has seen it, so every value must arrive, in order, before the result.
    void progressReachesTheWindowThread() {
        TaskRunner runner(QStringLiteral("내보내기"));
        RunnerLog log(runner);
        const Gate seen = newGate();
        bool delivered = false;
        // This slot is connected after RunnerLog's, so the log has recorded each value before the
        // gate lets the worker post the next one.
        QObject::connect(&runner, &TaskRunner::progressChanged, [seen](qint64, qint64) { seen->release(); });
        runner.run(
            [seen](TaskControl& task) {
                task.setPhase(QStringLiteral("시트 쓰기"));
                for (int step = 1; step <= 3; ++step) {
                    task.setProgress(step, 3);
                    seen->acquire();
                }
            },
            [&] {
                // Runs inside the done callback, so all three progress values must already have
                // arrived when the result is delivered.
                QCOMPARE(log.progress.size(), 3);
                delivered = true;
            });
        QTRY_VERIFY(delivered);
        QCOMPARE(log.progress, (QList<QPair<qint64, qint64>>{{1, 3}, {2, 3}, {3, 3}}));
        QCOMPARE(log.phases, QStringList{QStringLiteral("시트 쓰기")});
        QVERIFY(!log.offWindowThread);
    }

    // The window stops waiting when it cancels; a task that checks ends as cancelled, one that does not is
    // simply never heard of again.
    void cancelEndsTheWaitAtOnce_data() {
        QTest::addColumn<bool>("taskChecks");
        QTest::newRow("task checks for cancellation") << true;
        QTest::newRow("task ignores cancellation") << false;
    }
    void cancelEndsTheWaitAtOnce() {
        QFETCH(bool, taskChecks);
        TaskRunner runner(QStringLiteral("차트 읽기"));
        RunnerLog log(runner);
        const Gate started = newGate();
        const Gate release = newGate();
        bool delivered = false;
        const quint64 generation = runner.run(
            [=](TaskControl& task) {
                started->release();
                if (taskChecks) {
                    // The loop can end only by throwIfCancelled throwing, which is how the
                    // checking variant ends.
                    while (true) {
                        task.throwIfCancelled();
                        QThread::msleep(1);
                    }
                }
                release->acquire();
            },
            [&] { delivered = true; });
        // Waits until the worker has really started, so the cancel hits a running task.
        started->acquire();
        runner.cancel();
        // cancel emits cancelled and busy false at once, with no event loop and before the worker
        // has ended.
        QCOMPARE(log.cancels, 1);
        QCOMPARE(log.busyChanges, (QList<bool>{true, false}));
        QVERIFY(!runner.isBusy());
        release->release();
        // Both variants end as Cancelled: the one that ignores cancellation returns normally once
        // released, but is still not treated as a success.
        QTRY_VERIFY(log.ended(generation, TaskOutcome::Cancelled));
        QVERIFY(!delivered);
        // The worker's later ending adds no second cancelled signal and no second busy change.
        QCOMPARE(log.cancels, 1);
        QCOMPARE(log.busyChanges, (QList<bool>{true, false}));
    }

    // The worker outlives the runner and the data it captured; nothing may be delivered or freed under it.
    void destroyingTheRunnerWhileItRunsIsSafe() {
        // After the reset at 231, the lambda's copy is the only owner of samples, so the worker
        // must still be able to read it.
        auto samples = std::make_shared<std::vector<double>>(1000, 1.5);
        const Gate release = newGate();
        const Gate finished = newGate();
        auto sawCancel = std::make_shared<std::atomic<bool>>(false);
        bool delivered = false;
        auto* window = new QObject;
        // The runner is a child of window, so deleting window destroys the runner while the worker
        // is still blocked.
        auto* runner = new TaskRunner(QStringLiteral("상태판"), window);
        runner->run(
            [=](TaskControl& task) {
                release->acquire();
                // Records whether destroying the runner marked the task as cancelled.
                sawCancel->store(task.isCancelled());
                task.setProgress(1, 2);
                double sum = 0;
                for (double v : *samples)
                    sum += v;
                finished->release();
                return sum;
            },
            [&](double) { delivered = true; });
        samples.reset();
        delete window;
        release->release();
        // finished is released just before the worker returns, so the short wait afterwards gives
        // any ending that is posted the chance to run.
        finished->acquire();
        // Give a wrongly posted ending the chance to arrive.
        QTest::qWait(100);
        QVERIFY(!delivered);
        QVERIFY(sawCancel->load());
    }
};

// The slots run under a QCoreApplication; its thread is the window thread that note() compares
// against.
QTEST_GUILESS_MAIN(TaskRunnerTest)
#include "test_task_runner.moc"
