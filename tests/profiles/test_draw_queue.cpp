#include "profiles/ProfileDrawQueue.h"

#include <numeric>
#include <QtTest>

namespace {

std::vector<int> rowsFrom(int first, int count) {
    std::vector<int> rows(std::size_t(count), 0);
    std::iota(rows.begin(), rows.end(), first);
    return rows;
}

std::vector<int> drainQueue(ProfileDrawQueue& queue) {
    std::vector<int> drawn;
    while (const std::optional<int> row = queue.takeNext())
        drawn.push_back(*row);
    return drawn;
}

} // namespace

// Which profiles the displacement window draws for a selection, without a grid or a chart.
class ProfileDrawQueueTest : public QObject {
    Q_OBJECT
private slots:
    // A new selection hides what left it at once and queues only what is new.
    void hidesWhatLeftAndDrawsOnlyWhatIsNew() {
        ProfileDrawQueue queue;
        queue.reset(10);
        ProfileDrawQueue::Change change = queue.select({2, 3, 3, 4, 42, -1});
        QCOMPARE(change.selected, 3);
        QCOMPARE(change.step, 1);
        QVERIFY(change.hide.empty());
        QCOMPARE(drainQueue(queue), (std::vector<int>{2, 3, 4}));
        QVERIFY(!queue.isDrawing());
        change = queue.select({4, 5});
        QCOMPARE(change.hide, (std::vector<int>{2, 3}));
        QCOMPARE(drainQueue(queue), std::vector<int>{5});
        QCOMPARE(queue.drawnCount(), 2);
        QVERIFY(queue.isDrawn(4) && queue.isDrawn(5) && !queue.isDrawn(2));
        queue.reset(10);
        QCOMPARE(queue.drawnCount(), 0);
    }

    // Beyond the limit every k-th selected row is drawn, the first and the last always, and no more than
    // the limit and the last.
    void aLargeSelectionIsThinned_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("at the limit") << 7 << ProfileDrawQueue::kMostDrawnRows;
        QTest::newRow("one over") << 0 << ProfileDrawQueue::kMostDrawnRows + 1;
        QTest::newRow("last not on a step") << 3 << 1201;
        QTest::newRow("many") << 0 << 5000;
    }
    void aLargeSelectionIsThinned() {
        QFETCH(int, first);
        QFETCH(int, count);
        ProfileDrawQueue queue;
        queue.reset(std::size_t(first + count + 10));
        const ProfileDrawQueue::Change change = queue.select(rowsFrom(first, count));
        const std::vector<int> drawn = drainQueue(queue);
        QCOMPARE(change.selected, count);
        QCOMPARE(int(drawn.size()), change.drawn);
        QCOMPARE(drawn.front(), first);
        QCOMPARE(drawn.back(), first + count - 1);
        QVERIFY(change.drawn <= ProfileDrawQueue::kMostDrawnRows + 1);
        for (std::size_t i = 1; i + 1 < drawn.size(); ++i)
            QCOMPARE(drawn[i] - drawn[i - 1], change.step);
    }
};

QTEST_GUILESS_MAIN(ProfileDrawQueueTest)
#include "test_draw_queue.moc"
