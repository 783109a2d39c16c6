#include "core/DateTimeText.h"
#include "support/ScopedTimeZone.h"

#include <limits>
#include <QtTest>

// Reading times are formatted by their clock face, whatever the local zone does at that hour.
class WallClockTextTest : public QObject {
    Q_OBJECT
private slots:
    void formatsTheClockFace_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("midnight shows the date alone") << "2026-03-02 00:00:00"
                                                       << "2026-03-02";
        QTest::newRow("a time of day") << "2026-03-03 23:59:59"
                                       << "2026-03-03 23:59:59";
        QTest::newRow("the hour skipped in spring") << "2026-03-08 02:30:00"
                                                    << "2026-03-08 02:30:00";
        QTest::newRow("the hour repeated in autumn") << "2026-11-01 01:30:00"
                                                     << "2026-11-01 01:30:00";
    }
    void formatsTheClockFace() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const ScopedTimeZone newYork("America/New_York");
        const std::optional<double> ms = parseWallClockMilliseconds(QStringView(stored));
        QVERIFY(ms);
        QCOMPARE(wallClockText(*ms), shown);
    }

    void noTimeNoText() {
        QCOMPARE(wallClockText(std::numeric_limits<double>::quiet_NaN()), QString());
        QCOMPARE(wallClockText(std::numeric_limits<double>::infinity()), QString());
    }
};

QTEST_MAIN(WallClockTextTest)
#include "test_wall_clock_text.moc"
