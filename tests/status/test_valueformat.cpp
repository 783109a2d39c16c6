/*
 * Data-driven Qt test for formatReadingText and statusDecimals. formatsReadings_data builds one
 * row per case, and formatsReadings runs once per row, comparing the formatter's text with the
 * expected string. The rows require half to round away from zero on the decimal value, trailing
 * zeros and a bare point to be dropped, no "-0", and NaN to print as "0".
 */
#include "status/StatusValueFormat.h"

#include <cmath>
#include <limits>
#include <QtTest>

class ValueFormatTest : public QObject {
    Q_OBJECT
private slots:
    void formatsReadings_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("three decimals, rounded") << 12.3456 << 3 << "12.346";
        QTest::newRow("trailing zeros dropped") << 2.5 << 3 << "2.5";
        QTest::newRow("whole number has no point") << 4.0 << 3 << "4";
        QTest::newRow("zero") << 0.0 << 3 << "0";
        QTest::newRow("half rounds away from zero") << 0.0125 << 3 << "0.013";
        QTest::newRow("negative half rounds away from zero") << -0.0125 << 3 << "-0.013";
        // The expected "1.001" means rounding must act on the decimal value, even where the stored
        // double falls just below the half.
        QTest::newRow("decimal half although binary below") << 1.0005 << 3 << "1.001";
        QTest::newRow("two decimals, decimal half") << 2.675 << 2 << "2.68";
        // 9.9996 rounds to 10.000, and dropping the zeros and the point leaves "10".
        QTest::newRow("carry into integer digits") << 9.9996 << 3 << "10";
        QTest::newRow("carry from below the first digit") << 0.0006 << 3 << "0.001";
        QTest::newRow("leading zeros kept") << 0.0012 << 3 << "0.001";
        // -0.0004 rounds to -0.000, and the sign must be dropped along with the digits.
        QTest::newRow("tiny negative is zero, not -0") << -0.0004 << 3 << "0";
        QTest::newRow("negative zero") << -0.0 << 3 << "0";
        QTest::newRow("far below the last decimal") << 0.00004 << 3 << "0";
        QTest::newRow("large value") << 123456.78951 << 3 << "123456.79";
        QTest::newRow("negative") << -7.25 << 2 << "-7.25";
        QTest::newRow("empty reading") << std::numeric_limits<double>::quiet_NaN() << 3 << "0";
    }
    void formatsReadings() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(formatReadingText(value, decimals), text);
    }

    // Type 7 gives 2 decimals, while the other types checked here (3 and 20) give 3.
    void typeSevenShowsTwoDecimals() {
        QCOMPARE(statusDecimals(7), 2);
        QCOMPARE(statusDecimals(3), 3);
        QCOMPARE(statusDecimals(20), 3);
    }
};

// QTEST_APPLESS_MAIN runs these slots without creating an application object.
QTEST_APPLESS_MAIN(ValueFormatTest)
#include "test_valueformat.moc"
