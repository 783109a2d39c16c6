#include "support/WindowStallMeter.h"
#include "ui/BusyIndicator.h"
#include "ui/SharedProgressBar.h"
#include "work/TaskRunner.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace {

// What a progress bar shows, in a form a table can spell: "busy", "250/1000", "-/100" (no value), with
// "hidden:" before it when the bar is hidden.
QString lookOf(const QProgressBar& bar) {
    QString look = bar.isHidden() ? QStringLiteral("hidden:") : QString();
    if (bar.minimum() == 0 && bar.maximum() == 0)
        return look + QStringLiteral("busy");
    const QString value = bar.value() < bar.minimum() ? QStringLiteral("-") : QString::number(bar.value());
    return look + value + QLatin1Char('/') + QString::number(bar.maximum());
}

// A task that waits until it is released, then reports a quarter done and waits for its cancel.
struct HeldTask {
    std::shared_ptr<QSemaphore> release = std::make_shared<QSemaphore>();

    void startOn(TaskRunner& runner, qint64 done, qint64 total) const {
        runner.run(
            [release = release, done, total](TaskControl& task) {
                release->acquire();
                task.setProgress(done, total);
                while (!task.isCancelled())
                    QThread::msleep(1);
            },
            [] {});
    }
};

// A widget that counts how often it is drawn.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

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
        bar->hide();
        cancelButton->setEnabled(false);
        window.show();
        TaskRunner runner(QStringLiteral("자료 검색"));
        BusyIndicator indicator(runner, &window, bar, cancelButton);
        int cancels = 0;
        connect(&runner, &TaskRunner::cancelled, [&] { ++cancels; });

        auto reported = std::make_shared<QSemaphore>();
        runner.run(
            [reported](TaskControl& task) {
                reported->acquire();
                task.setProgress(1, 4);
                while (!task.isCancelled())
                    QThread::msleep(1);
            },
            [] {});
        QVERIFY(window.testAttribute(Qt::WA_SetCursor));
        QCOMPARE(window.cursor().shape(), Qt::BusyCursor);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->maximum(), 0); // the amount is not known yet
        QVERIFY(cancelButton->isEnabled());

        reported->release();
        QTRY_COMPARE(bar->value(), 250);
        QCOMPARE(bar->maximum(), 1000);

        QTest::mouseClick(cancelButton, Qt::LeftButton);
        QCOMPARE(cancels, 1);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(bar->isHidden());
        QVERIFY(!cancelButton->isEnabled());
    }

    // Waits sharing one bar: the newest one still held is on the bar, whatever order they end in, and
    // the bar is exactly as before once the last one ends. Steps: "A+" A begins, "A=25" A is 25 % done,
    // "A-" A ends; after each step the bar shows the look at the same place in `shown`.
    void sharedBarShowsTheNewestWaitAndIsRestoredAfterTheLast_data() {
        QTest::addColumn<bool>("hiddenWithoutValue"); // the bar before: hidden and reset, or 37 of 100
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown");
        const auto split = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
        QTest::newRow("first begun ends first") << false << split("A+ A=25 B+ B=50 A- B-")
                                                << split("busy 250/1000 busy 500/1000 500/1000 37/100");
        QTest::newRow("last begun ends first")
            << false << split("A+ A=25 B+ B=50 A=30 B- A-")
            << split("busy 250/1000 busy 500/1000 500/1000 300/1000 37/100");
        QTest::newRow("nested three deep") << false << split("A+ B+ C+ C=10 C- B=70 B- A-")
                                           << split("busy busy busy 100/1000 busy 700/1000 busy 37/100");
        QTest::newRow("middle one ends while the newest shows")
            << false << split("A+ A=5 B+ C+ C=90 B- C- A-")
            << split("busy 50/1000 busy busy 900/1000 900/1000 50/1000 37/100");
        QTest::newRow("hidden bar without a value")
            << true << split("A+ A=25 B+ A- B-") << split("busy 250/1000 busy busy hidden:-/100");
    }
    void sharedBarShowsTheNewestWaitAndIsRestoredAfterTheLast() {
        QFETCH(bool, hiddenWithoutValue);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shown);
        QWidget window;
        auto* bar = new QProgressBar(&window);
        bar->setRange(0, 100);
        if (hiddenWithoutValue) {
            bar->reset();
            bar->hide();
        } else {
            bar->setValue(37);
        }
        window.show();
        std::map<QChar, std::unique_ptr<ProgressBarLease>> waits;
        for (int i = 0; i < steps.size(); ++i) {
            const QString& step = steps.at(i);
            const QChar wait = step.at(0);
            if (step.at(1) == QLatin1Char('+'))
                waits[wait] = std::make_unique<ProgressBarLease>(bar);
            else if (step.at(1) == QLatin1Char('-'))
                waits.erase(wait);
            else
                waits.at(wait)->showProgress(step.mid(2).toInt(), 100);
            QVERIFY2(lookOf(*bar) == shown.at(i), qPrintable(step + QStringLiteral(": ") + lookOf(*bar) +
                                                             QStringLiteral(" != ") + shown.at(i)));
        }
    }

    // Two windows waiting on the main window's bar: one is closed (its indicator destroyed) mid-wait,
    // the other's progress shows on, and when it ends the bar has its own range and value again.
    void windowClosedMidWaitLeavesTheBarToTheOtherWait() {
        QWidget mainWindow;
        auto* bar = new QProgressBar(&mainWindow);
        bar->setRange(0, 100);
        bar->setValue(0);
        mainWindow.show();
        TaskRunner boardRead(QStringLiteral("현황 읽기"));
        auto chartWindow = std::make_unique<QWidget>();
        auto* chartRead = new TaskRunner(QStringLiteral("차트 읽기"), chartWindow.get());
        BusyIndicator boardWaits(boardRead, &mainWindow, bar);
        new BusyIndicator(*chartRead, chartWindow.get(), bar);

        const HeldTask board;
        const HeldTask chart;
        board.startOn(boardRead, 1, 4);
        chart.startOn(*chartRead, 3, 4);
        board.release->release();
        chart.release->release();
        QTRY_COMPARE(lookOf(*bar), QStringLiteral("750/1000"));

        chartWindow.reset();
        QTRY_COMPARE(lookOf(*bar), QStringLiteral("250/1000"));
        boardRead.cancel();
        QCOMPARE(lookOf(*bar), QStringLiteral("0/100"));
        // The bar counts in its own range again, as the workbook export expects of it.
        bar->setValue(100);
        QCOMPARE(bar->value(), 100);
    }

    // The meter must see a stall of the window thread at least as long as the stall really was.
    // Starting a wait draws nothing inside the call that starts it: whatever else is pending in the
    // window (a window just opened, say) is drawn on the next turn of the event loop, not inside the click.
    void startingAWaitLeavesTheDrawingToTheEventLoop() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QProgressBar;
        auto* content = new PaintCounter;
        content->setMinimumSize(200, 100);
        layout->addWidget(bar);
        layout->addWidget(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(content->paints > 0);

        TaskRunner runner(QStringLiteral("자료 검색"));
        BusyIndicator indicator(runner, &window, bar);
        const int before = content->paints;
        content->update();
        HeldTask task;
        task.startOn(runner, 1, 4);
        QCOMPARE(lookOf(*bar), QStringLiteral("busy"));
        QCOMPARE(content->paints, before);
        QTRY_VERIFY(content->paints > before);
        runner.cancel();
        task.release->release();
        QTRY_VERIFY(!runner.isBusy());
    }

    void stallMeterSeesABlockedWindowThread() {
        WindowStallMeter meter;
        meter.start();
        QTest::qWait(20);
        QElapsedTimer blocked;
        blocked.start();
        QThread::msleep(120);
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
