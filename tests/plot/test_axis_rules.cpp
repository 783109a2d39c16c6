/*
 * Pins the zoom and band-drag rules of AxisRules with worked numbers: widened and narrowed move
 * each end of a range by a fortieth of its span, and draggedLimit turns a dragged band edge into
 * one symmetric limit.
 */
#include "plot/AxisRules.h"

#include <QtTest>

using namespace AxisRules;

class AxisRulesTest : public QObject {
    Q_OBJECT
private slots:
    void zoomSteps_data() {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("outMinimum");
        QTest::addColumn<double>("outMaximum");
        QTest::addColumn<double>("inMinimum");
        QTest::addColumn<double>("inMaximum");
        // A span of 40 moves each end by 40/40 = 1; the depth axis's span of 71 moves each end by
        // 1.775.
        QTest::newRow("value axis") << -20.0 << 20.0 << -21.0 << 21.0 << -19.0 << 19.0;
        QTest::newRow("depth axis") << -71.0 << 0.0 << -72.775 << 1.775 << -69.225 << -1.775;
        QTest::newRow("zero span") << 5.0 << 5.0 << 5.0 << 5.0 << 5.0 << 5.0;
        // Narrowing never turns the ends round: a reversed range stays as it is.
        QTest::newRow("reversed") << 20.0 << -20.0 << 21.0 << -21.0 << 20.0 << -20.0;
    }
    void zoomSteps() {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        const Range out = widened({minimum, maximum});
        const Range in = narrowed({minimum, maximum});
        QFETCH(double, outMinimum);
        QFETCH(double, outMaximum);
        QFETCH(double, inMinimum);
        QFETCH(double, inMaximum);
        // qFuzzyCompare compares relatively, so the expected ends need not match the computed ones
        // to the last bit.
        QVERIFY(qFuzzyCompare(out.minimum, outMinimum));
        QVERIFY(qFuzzyCompare(out.maximum, outMaximum));
        QVERIFY(qFuzzyCompare(in.minimum, inMinimum));
        QVERIFY(qFuzzyCompare(in.maximum, inMaximum));
    }

    void bandDrag_data() {
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("limit");
        // The limit is the magnitude of whichever edge left ±shown: here the start still equals
        // 2.5, so the end's -3.276 gives 3.276, and a start dragged to -1.2 gives 1.2.
        QTest::newRow("end edge to -3.276") << 2.5 << 2.5 << -3.276 << 3.276;
        QTest::newRow("start edge to 4.1") << 2.5 << 4.1 << -2.5 << 4.1;
        QTest::newRow("start edge below zero") << 2.5 << -1.2 << -2.5 << 1.2;
        // A start of 0.29 must still count as the shown value although the arithmetic may not give
        // it bit for bit, so the end's -0.7 decides.
        QTest::newRow("two decimals not bit equal") << 0.29 << 0.29 << -0.7 << 0.7;
        QTest::newRow("start 5 -> 7.5") << 5.0 << 7.5 << -5.0 << 7.5;
        QTest::newRow("end -5 -> -3") << 5.0 << 5.0 << -3.0 << 3.0;
        QTest::newRow("start dragged below zero") << 5.0 << -2.0 << -5.0 << 2.0;
    }
    void bandDrag() {
        QFETCH(double, shown);
        QFETCH(double, start);
        QFETCH(double, end);
        QTEST(draggedLimit(shown, start, end), "limit");
    }
};

QTEST_MAIN(AxisRulesTest)
#include "test_axis_rules.moc"
