/*
 * Checks how stored reading times are shown and how whole-day periods are bounded while a chosen
 * time zone is set for the scope of each test. Each case parses or builds a wall-clock value,
 * formats it back and compares the result with fixed text, so the round trip must not shift across
 * hours the zone skips or repeats. A non-finite time must give empty text.
 */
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
        // A time at exactly midnight loses its time part, so only the date is expected.
        QTest::newRow("midnight shows the date alone") << "2026-03-02 00:00:00"
                                                       << "2026-03-02";
        QTest::newRow("a time of day") << "2026-03-03 23:59:59"
                                       << "2026-03-03 23:59:59";
        // In New York this local time falls in the skipped hour; the expected text is the same as
        // the stored text, so formatting must not move it to a valid local time.
        QTest::newRow("the hour skipped in spring") << "2026-03-08 02:30:00"
                                                    << "2026-03-08 02:30:00";
        QTest::newRow("the hour repeated in autumn") << "2026-11-01 01:30:00"
                                                     << "2026-11-01 01:30:00";
    }
    void formatsTheClockFace() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The zone holds only until newYork leaves scope, so parsing and formatting both run under
        // it.
        const ScopedTimeZone newYork("America/New_York");
        const std::optional<double> ms = parseWallClockMilliseconds(QStringView(stored));
        // A string that does not parse gives no value, and this check ends the row before *ms is
        // read.
        QVERIFY(ms);
        QCOMPARE(wallClockText(*ms), shown);
    }

    // A period of whole days is bound from midnight to the midnight after its last day on the wall clock,
    // in zones whose clock skips or repeats midnight too, and up to the last second of the last day the
    // date boxes allow.
    void periodsOfWholeDays_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("Beirut, midnight skipped on the last day")
            << QByteArray("Asia/Beirut") << QDate(2024, 3, 29) << QDate(2024, 3, 31) << "2024-03-29 00:00:00"
            << "2024-04-01 00:00:00";
        QTest::newRow("Beirut, the day after the skipped midnight")
            << QByteArray("Asia/Beirut") << QDate(2024, 3, 31) << QDate(2024, 3, 31) << "2024-03-31 00:00:00"
            << "2024-04-01 00:00:00";
        QTest::newRow("Beirut, midnight repeated in autumn")
            << QByteArray("Asia/Beirut") << QDate(2024, 10, 27) << QDate(2024, 10, 27)
            << "2024-10-27 00:00:00"
            << "2024-10-28 00:00:00";
        QTest::newRow("Sao Paulo, midnight skipped") << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 4)
                                                     << QDate(2018, 11, 4) << "2018-11-04 00:00:00"
                                                     << "2018-11-05 00:00:00";
        // The midnight after 9999-12-31 is beyond what the date boxes allow, so the period ends at
        // that day's last second instead.
        QTest::newRow("the last day the date boxes allow")
            << QByteArray("Asia/Seoul") << QDate(9999, 12, 30) << QDate(9999, 12, 31) << "9999-12-30 00:00:00"
            << "9999-12-31 23:59:59";
    }
    void periodsOfWholeDays() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, from);
        QFETCH(QString, to);
        // A zone the system cannot set skips the row rather than failing it.
        if (!ScopedTimeZone::canSet(zone.constData()))
            QSKIP(ScopedTimeZone::skipReason);
        const ScopedTimeZone local(zone.constData());
        const WallClockDays days = wallClockDays(first, last);
        // Both bounds must be valid before their text is compared; an invalid one would format to
        // nothing useful.
        QVERIFY(days.from.isValid() && days.to.isValid());
        QCOMPARE(storedDateTimeText(days.from), from);
        QCOMPARE(storedDateTimeText(days.to), to);
    }

    void noTimeNoText() {
        // NaN and infinity stand for no time, and both must give an empty string rather than a
        // formatted date.
        QCOMPARE(wallClockText(std::numeric_limits<double>::quiet_NaN()), QString());
        QCOMPARE(wallClockText(std::numeric_limits<double>::infinity()), QString());
    }
};

QTEST_MAIN(WallClockTextTest)
#include "test_wall_clock_text.moc"
