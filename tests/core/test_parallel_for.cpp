#include "core/ParallelFor.h"

#include <atomic>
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
};

QTEST_GUILESS_MAIN(ParallelForTest)
#include "test_parallel_for.moc"
