/*
 * Tests that a BusyIndicator tied to a TaskRunner marks the window as waiting while a task runs
 * and undoes every change when the task ends, and that WindowStallMeter notices its own thread
 * being blocked. The first test gives the window a hidden bar and a disabled button. It starts a
 * task that waits on a semaphore, checks the busy state, lets the task report progress, then
 * cancels through the button. The second test blocks the test thread between short event-loop
 * waits.
 */
#include "work/BusyIndicator.h"
#include "work/TaskRunner.h"
#include "work/WindowStallMeter.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <QVBoxLayout>

class BusyIndicatorTest : public QObject {
    Q_OBJECT
private slots:
    // The window shows the wait, its progress and a working cancel button, then is exactly as before.
    void windowShowsTheWaitAndIsRestoredAfterIt() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QProgressBar;
        auto* cancelButton = new QPushButton(QStringLiteral("취소"));
        layout->addWidget(bar);
        layout->addWidget(cancelButton);
        // The starting state is set here so the checks after the cancel can compare against it.
        bar->hide();
        cancelButton->setEnabled(false);
        window.show();
        TaskRunner runner(QStringLiteral("자료 검색"));
        BusyIndicator indicator(runner, &window, bar, cancelButton);
        int cancels = 0;
        connect(&runner, &TaskRunner::cancelled, [&] { ++cancels; });

        // Held by shared_ptr so the worker's copy stays alive; the task cannot report progress
        // until the indeterminate bar has been checked.
        auto reported = std::make_shared<QSemaphore>();
        runner.run(
            [reported](TaskControl& task) {
                reported->acquire();
                task.setProgress(1, 4);
                // Only the cancel ends the task, so it is still running when the button is
                // clicked.
                while (!task.isCancelled())
                    QThread::msleep(1);
            },
            [] {});
        QVERIFY(window.testAttribute(Qt::WA_SetCursor));
        QCOMPARE(window.cursor().shape(), Qt::BusyCursor);
        // The busy cursor goes on the window alone, never as an application-wide override.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->maximum(), 0); // the amount is not known yet
        QVERIFY(cancelButton->isEnabled());

        reported->release();
        // Progress 1 of 4 maps onto a 0..1000 scale as 1 * 1000 / 4 = 250; QTRY because the value
        // crosses from the worker through the event loop.
        QTRY_COMPARE(bar->value(), 250);
        QCOMPARE(bar->maximum(), 1000);

        QTest::mouseClick(cancelButton, Qt::LeftButton);
        QCOMPARE(cancels, 1);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(bar->isHidden());
        QVERIFY(!cancelButton->isEnabled());
    }

    // The meter must see a stall of the window thread at least as long as the stall really was.
    void stallMeterSeesABlockedWindowThread() {
        WindowStallMeter meter;
        meter.start();
        // Lets the meter tick normally before the block.
        QTest::qWait(20);
        QElapsedTimer blocked;
        blocked.start();
        // Sleeping runs no events, so the window thread stalls for this long.
        QThread::msleep(120);
        // The real block length is measured, since the sleep can overrun 120 ms.
        const qint64 blockedMs = blocked.elapsed();
        QTest::qWait(20);
        meter.stop();
        QVERIFY(meter.ticks() > 1);
        QVERIFY2(meter.longestStallMs() >= blockedMs, qPrintable(QString::number(meter.longestStallMs())));
        QVERIFY(!meter.withinBudget());
    }
};

QTEST_MAIN(BusyIndicatorTest)
#include "test_busy_indicator.moc"
