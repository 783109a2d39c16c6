/*
 * Tests the alarm-level rules: judging a reading against alert and alarm levels, finding a
 * channel's levels, estimating the usual reading interval, and judging whether an area's data is
 * fresh. It also checks the age and summary texts, and writing and reading level settings in an
 * INI file, including the notes raised for rejected entries. Each `_data` slot builds a table of
 * rows that QFETCH hands to the test slot of the same name. Tests that touch files each work in
 * their own QTemporaryDir, so no file is shared between them.
 */
#include "levels/AlarmLevels.h"
#include "levels/Freshness.h"
#include "levels/LevelSettings.h"
#include "levels/LevelSummary.h"
#include "platform/IniFile.h"

#include <cmath>
#include <limits>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// These declarations let the enums and structs travel through QTest::addColumn and QFETCH; a
// column of an undeclared type fails to compile.
Q_DECLARE_METATYPE(LevelState)
Q_DECLARE_METATYPE(Freshness)
Q_DECLARE_METATYPE(LevelTable)
Q_DECLARE_METATYPE(LevelSettings)
Q_DECLARE_METATYPE(FreshnessRule)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// NaN stands for an empty reading, an unset level and, in expected columns, "no result".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Reading times are in milliseconds, so minutes are scaled by this before any call and expected
// thresholds are scaled the same way.
constexpr double kMinute = 60'000.0;

// Reading times every `minutes`, the last at `last` (minutes), oldest first.
std::vector<double> everyMinutes(int count, double minutes, double last = 10'000) {
    // The index counts down so the vector runs oldest first, e.g. everyMinutes(3, 10) gives 9980,
    // 9990 and 10000 minutes, each times kMinute.
    std::vector<double> times;
    for (int i = count - 1; i >= 0; --i)
        times.push_back((last - i * minutes) * kMinute);
    return times;
}

// The file is always named AlarmLevels.ini, because the notes checked below must name that file.
QString writeIni(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath(QStringLiteral("AlarmLevels.ini"));
    QFile file(path);
    // A short write aborts the whole run through qFatal, rather than letting a test read half a
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the test file");
    return path;
}

} // namespace

class LevelsTest : public QObject {
    Q_OBJECT
private slots:
    // Judging goes by distance from zero, and both bounds are inclusive: -10 with an alarm at 10
    // is Alarm. A NaN reading is NoValue even without levels, and an infinite reading counts as
    // huge. Zero, negative and NaN levels count as unset, and the alarm is tested first: 11 with
    // alert 12 and alarm 10 is Alarm.
    void readingsAreJudgedByTheirDistanceFromZero_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("alert");
        QTest::addColumn<double>("alarm");
        QTest::addColumn<LevelState>("state");
        QTest::newRow("below the alert level") << 7.9 << 8.0 << 10.0 << LevelState::Normal;
        QTest::newRow("exactly at the alert level") << 8.0 << 8.0 << 10.0 << LevelState::Alert;
        QTest::newRow("between the levels") << 9.99 << 8.0 << 10.0 << LevelState::Alert;
        QTest::newRow("exactly at the alarm level") << 10.0 << 8.0 << 10.0 << LevelState::Alarm;
        QTest::newRow("negative, at the alarm level") << -10.0 << 8.0 << 10.0 << LevelState::Alarm;
        QTest::newRow("negative, between the levels") << -8.5 << 8.0 << 10.0 << LevelState::Alert;
        QTest::newRow("negative, small") << -7.0 << 8.0 << 10.0 << LevelState::Normal;
        QTest::newRow("zero") << 0.0 << 8.0 << 10.0 << LevelState::Normal;
        QTest::newRow("empty reading") << kNaN << 8.0 << 10.0 << LevelState::NoValue;
        QTest::newRow("empty reading, no levels") << kNaN << kNaN << kNaN << LevelState::NoValue;
        QTest::newRow("infinite reading") << -kInf << 8.0 << 10.0 << LevelState::Alarm;
        QTest::newRow("no levels at all") << 1e9 << kNaN << kNaN << LevelState::Normal;
        QTest::newRow("zero levels are none") << 5.0 << 0.0 << 0.0 << LevelState::Normal;
        QTest::newRow("negative levels are none") << 5.0 << -1.0 << -2.0 << LevelState::Normal;
        QTest::newRow("alert only") << 9.0 << 8.0 << kNaN << LevelState::Alert;
        QTest::newRow("alarm only") << 9.0 << kNaN << 8.0 << LevelState::Alarm;
        QTest::newRow("alert above alarm: alarm wins") << 11.0 << 12.0 << 10.0 << LevelState::Alarm;
    }
    void readingsAreJudgedByTheirDistanceFromZero() {
        QFETCH(double, value);
        QFETCH(double, alert);
        QFETCH(double, alarm);
        QFETCH(LevelState, state);
        QCOMPARE(classifyReading(value, {alert, alarm}), state);
    }

    // Each level is taken from the channel override, then the override for type 3, then the
    // catalogue limit. An alert left unset follows at 80 % of the alarm in force: a limit of 10
    // gives 8, a type alarm of 20 gives 16, and a channel alarm of 50 gives 40. A limit of 0 gives
    // no levels at all.
    void channelLevelsFallBackFromChannelToTypeToCatalogue_data() {
        QTest::addColumn<LevelTable>("table");
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("alert");
        QTest::addColumn<double>("alarm");
        // The table holds the code in upper case while the lookup passes it in lower case, so
        // channel codes must match regardless of case.
        const QString code = QStringLiteral("C0311011");
        QTest::newRow("catalogue only: alert at 80 %") << LevelTable{} << 10.0 << 8.0 << 10.0;
        QTest::newRow("no limit in the catalogue") << LevelTable{} << 0.0 << kNaN << kNaN;
        // As these rows read it, a LevelTable is {type overrides, channel overrides}, and each
        // override is {alert, alarm} with either side optional.
        QTest::newRow("type alarm moves the default alert")
            << LevelTable{{{3, {std::nullopt, 20.0}}}, {}} << 10.0 << 16.0 << 20.0;
        QTest::newRow("type alert alone")
            << LevelTable{{{3, {5.0, std::nullopt}}}, {}} << 10.0 << 5.0 << 10.0;
        QTest::newRow("other type's levels do not apply")
            << LevelTable{{{5, {1.0, 2.0}}}, {}} << 10.0 << 8.0 << 10.0;
        QTest::newRow("channel over type")
            << LevelTable{{{3, {5.0, 6.0}}}, {{code, {7.0, 9.0}}}} << 10.0 << 7.0 << 9.0;
        QTest::newRow("channel alarm, type alert")
            << LevelTable{{{3, {5.0, 6.0}}}, {{code, {std::nullopt, 9.0}}}} << 10.0 << 5.0 << 9.0;
        QTest::newRow("channel alarm with nothing else")
            << LevelTable{{}, {{code, {std::nullopt, 50.0}}}} << 10.0 << 40.0 << 50.0;
        QTest::newRow("another channel's override")
            << LevelTable{{}, {{QStringLiteral("C0311021"), {1.0, 2.0}}}} << 10.0 << 8.0 << 10.0;
    }
    void channelLevelsFallBackFromChannelToTypeToCatalogue() {
        QFETCH(LevelTable, table);
        QFETCH(double, limit);
        QFETCH(double, alert);
        QFETCH(double, alarm);
        const ChannelLevels levels = table.levelsOf(QStringLiteral("c0311011"), 3, limit);
        // Whether each level is unset is compared first; the values are compared only where a
        // level is expected.
        QCOMPARE(std::isnan(levels.alert), std::isnan(alert));
        QCOMPARE(std::isnan(levels.alarm), std::isnan(alarm));
        if (!std::isnan(alert))
            QCOMPARE(levels.alert, alert);
        if (!std::isnan(alarm))
            QCOMPARE(levels.alarm, alarm);
    }

    // Times are sorted and deduplicated, and the median of the latest 20 intervals is taken. For
    // "a gap and a burst", the intervals 10, 10, 980, 10, 1 and 10 sort to 1, 10, 10, 10, 10, 980,
    // so the median is (10 + 10) / 2 = 10. For the even count, 10 and 20 give 15. Fewer than two
    // distinct times give no interval.
    void usualIntervalIsTheMedianOfTheLatestIntervals_data() {
        QTest::addColumn<std::vector<double>>("times");
        QTest::addColumn<double>("minutes"); // NaN: none
        QTest::newRow("regular") << everyMinutes(21, 10) << 10.0;
        QTest::newRow("no rows") << std::vector<double>{} << kNaN;
        QTest::newRow("one row") << everyMinutes(1, 10) << kNaN;
        QTest::newRow("one row twice") << std::vector<double>{5 * kMinute, 5 * kMinute} << kNaN;
        QTest::newRow("two rows") << everyMinutes(2, 30) << 30.0;
        QTest::newRow("newest first")
            << std::vector<double>{30 * kMinute, 20 * kMinute, 10 * kMinute} << 10.0;
        // One long outage and one burst do not move the median of regular readings.
        QTest::newRow("a gap and a burst") << std::vector<double>{0,
                                                                  10 * kMinute,
                                                                  20 * kMinute,
                                                                  1000 * kMinute,
                                                                  1010 * kMinute,
                                                                  1011 * kMinute,
                                                                  1021 * kMinute}
                                           << 10.0;
        QTest::newRow("even count: mean of the middle two")
            << std::vector<double>{0, 10 * kMinute, 30 * kMinute} << 15.0;
        QTest::newRow("duplicated times count once")
            << std::vector<double>{0, 0, 10 * kMinute, 10 * kMinute, 20 * kMinute} << 10.0;
        // The interval changed from hourly to every 10 minutes: only the latest 20 intervals count.
        std::vector<double> changed = everyMinutes(30, 60, 0);
        // The hourly run ends at minute 0, so the readings at minutes 10 to 200 add exactly 20
        // intervals of 10 minutes, the first from 0 to 10. The 29 hourly intervals all fall
        // outside the window.
        for (int i = 1; i <= 20; ++i)
            changed.push_back(i * 10 * kMinute);
        QTest::newRow("only the latest 20 intervals") << changed << 10.0;
    }
    void usualIntervalIsTheMedianOfTheLatestIntervals() {
        QFETCH(std::vector<double>, times);
        QFETCH(double, minutes);
        const std::optional<double> interval = usualIntervalMs(times);
        QCOMPARE(interval.has_value(), !std::isnan(minutes));
        if (interval)
            QCOMPARE(*interval, minutes * kMinute);
    }

    // The default rule scales the usual interval by 3: 10 minutes gives a threshold of 30 and an
    // hour gives 180. With no interval it falls back to 180. Data is stale only when its age is
    // strictly past the threshold (30 fresh, 31 stale). As the rows read it, FreshnessRule is
    // {factor, fixed threshold, fallback}, and a fixed threshold of 45 replaces the scaled one.
    void areasAreStaleOnceOlderThanTheirThreshold_data() {
        QTest::addColumn<std::vector<double>>("times");
        QTest::addColumn<double>("nowMinutes");
        QTest::addColumn<FreshnessRule>("rule");
        QTest::addColumn<Freshness>("state");
        QTest::addColumn<double>("thresholdMinutes");
        const FreshnessRule byInterval;
        const double last = 10'000;
        QTest::newRow("just read") << everyMinutes(21, 10) << last << byInterval << Freshness::Fresh << 30.0;
        QTest::newRow("exactly at the threshold")
            << everyMinutes(21, 10) << last + 30 << byInterval << Freshness::Fresh << 30.0;
        QTest::newRow("a minute past it")
            << everyMinutes(21, 10) << last + 31 << byInterval << Freshness::Stale << 30.0;
        QTest::newRow("hourly area, two hours")
            << everyMinutes(21, 60) << last + 120 << byInterval << Freshness::Fresh << 180.0;
        // The intervals 10, 970, 10 and 10 have a median of 10, so the threshold stays 30 and an
        // age of 40 is stale.
        QTest::newRow("irregular: gap does not stretch the threshold")
            << std::vector<double>{(last - 1000) * kMinute, (last - 990) * kMinute, (last - 20) * kMinute,
                                   (last - 10) * kMinute, last * kMinute}
            << last + 40 << byInterval << Freshness::Stale << 30.0;
        QTest::newRow("one row: fallback interval")
            << everyMinutes(1, 10) << last + 179 << byInterval << Freshness::Fresh << 180.0;
        QTest::newRow("one row, long ago")
            << everyMinutes(1, 10) << last + 181 << byInterval << Freshness::Stale << 180.0;
        QTest::newRow("empty table") << std::vector<double>{} << last << byInterval << Freshness::NoData
                                     << 180.0;
        QTest::newRow("factor 6") << everyMinutes(21, 10) << last + 50 << FreshnessRule{6.0, {}, 60.0}
                                  << Freshness::Fresh << 60.0;
        QTest::newRow("fixed threshold") << everyMinutes(21, 10) << last + 50
                                         << FreshnessRule{3.0, 45.0, 60.0} << Freshness::Stale << 45.0;
        // A clock behind the last reading still counts as fresh, and the test below requires the
        // age never to go negative.
        QTest::newRow("reading ahead of the clock")
            << everyMinutes(21, 10) << last - 100 << byInterval << Freshness::Fresh << 30.0;
    }
    void areasAreStaleOnceOlderThanTheirThreshold() {
        QFETCH(std::vector<double>, times);
        QFETCH(double, nowMinutes);
        QFETCH(FreshnessRule, rule);
        QFETCH(Freshness, state);
        QFETCH(double, thresholdMinutes);
        const AreaFreshness judged = judgeFreshness(times, nowMinutes * kMinute, rule);
        QCOMPARE(judged.state, state);
        QCOMPARE(judged.thresholdMs, thresholdMinutes * kMinute);
        QVERIFY(judged.ageMs >= 0);
    }

    // Parts are truncated, not rounded: 59.9 minutes reads as 59 minutes, and once there are days
    // the minutes are dropped, so 3 days 4 hours 7 minutes shows only days and hours.
    void agesReadInWords_data() {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << 0.5 << "1분 미만";
        QTest::newRow("minutes") << 59.9 << "59분";
        QTest::newRow("whole hours") << 120.0 << "2시간";
        QTest::newRow("hours and minutes") << 125.0 << "2시간 5분";
        QTest::newRow("days and hours") << (3 * 24 + 4) * 60.0 + 7 << "3일 4시간";
        QTest::newRow("whole days") << 2 * 24 * 60.0 << "2일";
    }
    void agesReadInWords() {
        QFETCH(double, minutes);
        QFETCH(QString, text);
        QCOMPARE(ageText(minutes * kMinute), text);
    }

    // An empty summary gives the all-clear text. The counts are printed in the order second field,
    // first, then third, so {2, 1, 70, ...} lists 1, 2, 70.
    void summaryNamesTheCounts() {
        QCOMPARE(levelSummaryText({}), QStringLiteral("이상 없음"));
        QCOMPARE(levelSummaryText({2, 1, 70, 0, {}, {}}), QStringLiteral("경보 1 · 주의 2 · 지연 70"));
        // A failed refresh never reads as all clear: it says so with the last known counts.
        QCOMPARE(
            levelSummaryText({2, 1, 0, 0, QStringLiteral("down"), QStringLiteral("2026-03-01 10:00:00")}),
            QStringLiteral("갱신 실패 (마지막 성공 2026-03-01 10:00:00) · 경보 1 · 주의 2 · 지연 0"));
        // When the last-success text is empty, the failure prefix uses its own wording instead of
        // a time.
        QCOMPARE(levelSummaryText({0, 0, 0, -1, QStringLiteral("down"), QString()}),
                 QStringLiteral("갱신 실패 (마지막 성공 없음) · 경보 0 · 주의 0 · 지연 0"));
    }

    // The level settings share their INI file with other sections, and the unrelated ASeries Color
    // entry must survive the write.
    void settingsSurviveARoundTrip() {
        QTemporaryDir dir;
        LevelSettings settings;
        settings.levels.types[3] = {7.5, 9.25};
        settings.levels.types[20] = {std::nullopt, 40.0};
        settings.levels.channels[QStringLiteral("C0311011")] = {1e-3, std::nullopt};
        settings.freshness = {4.5, 90.0, 15.0};
        const QString path = dir.filePath(QStringLiteral("AlarmLevels.ini"));
        {
            // Each IniFile lives in its own block, so every read below opens the saved file
            // afresh.
            IniFile ini(path);
            ini.setValue(QStringLiteral("ASeries Color"), QStringLiteral("A0311011"), QStringLiteral("255"));
            writeLevelSettings(settings, ini);
            QVERIFY(ini.save(QStringLiteral("경보 수준 설정")));
        }
        QStringList notes;
        QCOMPARE(readLevelSettings(IniFile(path), &notes), settings);
        QCOMPARE(notes, QStringList());
        QCOMPARE(IniFile(path).value(QStringLiteral("ASeries Color"), QStringLiteral("A0311011")), "255");

        // Settings taken away are gone after the next write, not left behind from the old file.
        LevelSettings fewer;
        fewer.levels.types[5] = {1.0, 2.0};
        {
            IniFile ini(path);
            writeLevelSettings(fewer, ini);
            QVERIFY(ini.save(QStringLiteral("경보 수준 설정")));
        }
        QCOMPARE(readLevelSettings(IniFile(path), &notes), fewer);
        QCOMPARE(notes, QStringList());
    }

    // Each rejected entry gives one note, in file order, quoting the entry and naming the file.
    // The other entries still apply, as with 03.Alarm beside 03.Alert=abc. Spaces and key case are
    // tolerated, and empty values are skipped without a note. Keys outside the type and channel
    // forms, such as a seven-character code, a three-digit type or a field other than Alarm and
    // Alert, are rejected.
    void brokenValuesFallBackWithANote_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<LevelSettings>("expected");
        QTest::addColumn<QStringList>("noted"); // a part of each note, in order
        LevelSettings typeThree;
        typeThree.levels.types[3] = {std::nullopt, 10.0};
        QTest::newRow("hand-edited, valid, spaces and case")
            << QByteArray("[Alarm Levels]\n3.alarm = 10\n\n[Data Freshness]\nFactor=3\n") << typeThree
            << QStringList{};
        QTest::newRow("not a number") << QByteArray("[Alarm Levels]\n03.Alarm=10\n03.Alert=abc\n")
                                      << typeThree << QStringList{"03.Alert=abc"};
        QTest::newRow("zero, negative, nan and inf")
            << QByteArray(
                   "[Alarm Levels]\n03.Alarm=10\n05.Alarm=0\n08.Alert=-3\n20.Alarm=nan\n20.Alert=inf\n")
            << typeThree << QStringList{"05.Alarm=0", "08.Alert=-3", "20.Alarm=nan", "20.Alert=inf"};
        QTest::newRow("keys that name nothing")
            << QByteArray("[Alarm Levels]\n03.Alarm=10\nC031101.Alarm=3\n03.Limit=4\n123.Alarm=5\nAlarm=6\n")
            << typeThree << QStringList{"C031101.Alarm=3", "03.Limit=4", "123.Alarm=5", "Alarm=6"};
        QTest::newRow("empty values are no settings")
            << QByteArray("[Alarm Levels]\n03.Alarm=10\n03.Alert=\nC0311011.Alarm=\n") << typeThree
            << QStringList{};
        LevelSettings defaults;
        QTest::newRow("broken freshness")
            << QByteArray("[Data Freshness]\nFactor=-1\nThresholdMinutes=soon\nFallbackMinutes=0\n")
            << defaults << QStringList{"Factor=-1", "ThresholdMinutes=soon", "FallbackMinutes=0"};
        // The explicit length keeps the embedded NUL bytes; bytes that are no INI text give the
        // defaults with no note.
        QTest::newRow("not an INI file at all")
            << QByteArray("\x00\x01garbage\xff", 11) << defaults << QStringList{};
    }
    void brokenValuesFallBackWithANote() {
        QFETCH(QByteArray, text);
        QFETCH(LevelSettings, expected);
        QFETCH(QStringList, noted);
        QTemporaryDir dir;
        const QString path = writeIni(dir, text);
        QStringList notes;
        const LevelSettings settings = readLevelSettings(IniFile(path), &notes);
        QCOMPARE(settings, expected);
        QCOMPARE(notes.size(), noted.size());
        for (qsizetype i = 0; i < noted.size(); ++i) {
            QVERIFY2(notes.at(i).contains(noted.at(i)), qPrintable(notes.at(i)));
            QVERIFY(notes.at(i).contains(QStringLiteral("AlarmLevels.ini")));
        }
    }

    // takeNotes hands out the pending notes and clears them, and replace writes the file and emits
    // changed once. A fresh LevelBook on the same path confirms that the new settings were saved.
    void bookHandsOutItsNotesOnceAndAnnouncesChanges() {
        QTemporaryDir dir;
        LevelBook book(writeIni(dir, "[Alarm Levels]\n03.Alarm=x\n"));
        QCOMPARE(book.settings(), LevelSettings{});
        QCOMPARE(book.takeNotes().size(), 1);
        QCOMPARE(book.takeNotes(), QStringList());

        QSignalSpy changed(&book, &LevelBook::changed);
        LevelSettings settings;
        settings.levels.types[3] = {1.0, 2.0};
        QString error;
        QVERIFY2(book.replace(settings, &error), qPrintable(error));
        QCOMPARE(changed.size(), 1);
        LevelBook reread(book.path());
        QCOMPARE(reread.settings(), settings);
        QCOMPARE(reread.takeNotes(), QStringList());
    }

    // A file far larger than any level file is not read (nor overwritten): the defaults apply and the
    // note says why in Korean, with the file.
    void implausiblyLargeFileIsRefused() {
        QTemporaryDir dir;
        QByteArray text("[Alarm Levels]\n03.Alarm=7\n[Filler]\n");
        // The file grows until it passes kMaxLevelFileBytes, and each filler key carries the
        // current size, so no key repeats.
        while (text.size() <= kMaxLevelFileBytes)
            text += "Key" + QByteArray::number(text.size()) + "=some value of a line\n";
        const QString path = writeIni(dir, text);
        LevelBook book(path);
        QCOMPARE(book.settings(), LevelSettings{});
        const QStringList notes = book.takeNotes();
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().startsWith(QStringLiteral("경보 수준 설정 파일이 너무 커서")),
                 qPrintable(notes.first()));
        QVERIFY(notes.first().contains(QStringLiteral("AlarmLevels.ini")));

        LevelSettings settings;
        settings.levels.types[3] = {1.0, 2.0};
        QString error;
        // The refused file is not written, yet the new settings take effect in memory.
        QVERIFY(!book.replace(settings, &error));
        QVERIFY2(error.startsWith(QStringLiteral("경보 수준 설정 파일이 너무 커서")), qPrintable(error));
        QCOMPARE(book.settings(), settings); // in force for this run
        // An unchanged size shows the oversized file was left as it was.
        QFile file(path);
        QCOMPARE(file.size(), qint64(text.size()));
    }

    // Only the file name is replaced; the folder of the chart settings is kept, whatever the case
    // of that file's name.
    void levelFileSitsBesideTheChartSettings() {
        QCOMPARE(levelSettingsPath(QStringLiteral("some/folder/Chart.INI")),
                 QStringLiteral("some/folder/AlarmLevels.ini"));
    }
};

// No widget is used, so the tests run without a GUI application; the moc include below is needed
// because the Q_OBJECT class sits in this .cpp file.
QTEST_GUILESS_MAIN(LevelsTest)
#include "test_levels.moc"
