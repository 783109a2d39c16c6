#include "core/ParallelFor.h"

#include <atomic>
#include <QThread>
#include <QThreadPool>
#include <QtTest>
#include <vector>

class ParallelForTest : public QObject {
    Q_OBJECT
private slots:
    void everyIndexOnce_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("maxWorkers");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("fewer than threads") << 3 << 0;
        QTest::newRow("many") << 10'000 << 0;
        QTest::newRow("one worker") << 100 << 1;
    }
    void everyIndexOnce() {
        QFETCH(int, count);
        QFETCH(int, maxWorkers);
        std::vector<std::atomic<int>> calls(static_cast<std::size_t>(count));
        parallelFor(
            std::size_t(count), [&](std::size_t i) { ++calls[i]; }, maxWorkers);
        for (const std::atomic<int>& c : calls)
            QCOMPARE(c.load(), 1);
    }

    // Inner loops started from every pool thread at once find no free thread: they must run on their
    // own thread instead of waiting for one.
    void nestedLoopsFinish() {
        std::atomic<int> total{0};
        parallelFor(std::size_t(QThreadPool::globalInstance()->maxThreadCount()) * 2,
                    [&](std::size_t) { parallelFor(50, [&](std::size_t) { ++total; }); });
        QCOMPARE(total.load(), QThreadPool::globalInstance()->maxThreadCount() * 2 * 50);
    }

    // Plain (non-atomic) results written by the helpers are all visible to the caller afterwards.
    void resultsVisibleAfterwards() {
        std::vector<double> squares(4096);
        parallelFor(squares.size(), [&](std::size_t i) { squares[i] = double(i) * double(i); });
        for (std::size_t i = 0; i < squares.size(); ++i)
            QCOMPARE(squares[i], double(i) * double(i));
    }

    void jobRunsEveryIndexOnce_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("finished");
        QTest::newRow("none") << 0 << true;
        QTest::newRow("one") << 1 << true;
        QTest::newRow("many") << 10'000 << true;
        QTest::newRow("many, ended by its destructor") << 10'000 << false;
    }
    // A job's items all run once by the time finish() (or its end) returns, and their results are
    // visible to the calling thread.
    void jobRunsEveryIndexOnce() {
        QFETCH(int, count);
        QFETCH(bool, finished);
        std::vector<int> calls(static_cast<std::size_t>(count));
        {
            ParallelJob job(std::size_t(count), [&](std::size_t i) { ++calls[i]; });
            if (finished)
                job.finish();
        }
        for (const int c : calls)
            QCOMPARE(c, 1);
    }

    // The items start on idle threads while the calling thread does something else; with every thread
    // of the pool busy, finish() runs them all on the calling thread instead of waiting for one.
    void jobRunsBesideTheCallingThread() {
        std::atomic<int> started{0};
        std::atomic<bool> release{false};
        ParallelJob job(2, [&](std::size_t) {
            ++started;
            while (!release.load())
                QThread::yieldCurrentThread();
        });
        QTRY_VERIFY(started.load() >= 1);
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        std::atomic<int> blocked{0};
        ParallelJob busy(std::size_t(threads), [&](std::size_t) {
            ++blocked;
            while (!release.load())
                QThread::yieldCurrentThread();
        });
        std::vector<int> calls(50);
        ParallelJob late(calls.size(), [&](std::size_t i) { ++calls[i]; });
        late.finish(); // would hang if it waited for a thread
        for (const int c : calls)
            QCOMPARE(c, 1);
        release = true;
        job.finish();
        busy.finish();
        QCOMPARE(started.load(), 2);
        QCOMPARE(blocked.load(), threads);
    }
};

QTEST_GUILESS_MAIN(ParallelForTest)
#include "test_parallel_for.moc"
