#include "client/LevelDialog.h"
#include "client/ServerSession.h"
#include "core/DateTimeText.h"
#include "demo/DemoSite.h"
#include "levels/LevelSettings.h"
#include "platform/IniFile.h"
#include "shell/MainWindow.h"
#include "status/StatusBoardWindow.h"
#include "status/StatusMarks.h"
#include "status/StatusReadings.h"
#include "status/StatusValueFormat.h"
#include "support/RecordingDialogs.h"
#include "support/SiteFaults.h"
#include "support/TdsTestServer.h"
#include "support/TestSite.h"
#include "work/TaskRunner.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

constexpr int kWaitMs = 20000;

bool settled(StatusBoardWindow* board) {
    return board && QTest::qWaitFor([board] { return !board->refreshRunner()->isBusy(); }, kWaitMs);
}

// Reading times `minutes` apart, the latest `agoMinutes` before now, oldest first, as stored.
QStringList timesBefore(int count, int minutes, int agoMinutes) {
    const QDateTime now = QDateTime::currentDateTime();
    QStringList times;
    for (int i = count - 1; i >= 0; --i)
        times << storedDateTimeText(now.addSecs(-60LL * (agoMinutes + i * minutes)));
    return times;
}

// Rows of an area: every row but the last holds `filler` in each channel, the last row `last`.
QStringList areaRows(const QString& letter, const QStringList& channels, const QStringList& times,
                     const QStringList& last, const QString& filler = QStringLiteral("1")) {
    QStringList columns{QStringLiteral("날짜 TEXT")};
    for (const QString& channel : channels)
        columns << channel + QStringLiteral(" REAL");
    QStringList statements{QStringLiteral("CREATE TABLE Area_%1 (%2)").arg(letter, columns.join(", "))};
    for (qsizetype i = 0; i < times.size(); ++i) {
        QStringList values{QLatin1Char('\'') + times.at(i) + QLatin1Char('\'')};
        for (qsizetype c = 0; c < channels.size(); ++c)
            values << (i + 1 == times.size() ? last.at(c) : filler);
        statements << QStringLiteral("INSERT INTO Area_%1 VALUES (%2)").arg(letter, values.join(", "));
    }
    return statements;
}

void writeLevelFile(TestMainWindow& window, const QByteArray& text) {
    QFile file(levelSettingsPath(window.chartSettingsPath()));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the level settings");
}

// One area's latest readings as a refresh hands them to the marks, read just now and every 10 minutes.
AreaLatest freshArea(const QString& letter, const QList<ChannelReading>& readings, double nowMs) {
    AreaLatest area{letter, readings, std::nullopt, {}, std::nullopt, true};
    for (int i = 0; i < 21; ++i)
        area.recentTimes.push_back(nowMs - (1 + 10 * i) * 60'000.0);
    return area;
}

QString markOf(StatusBoardWindow& board, const QString& code) {
    QLabel* cell = board.cell(code);
    return cell ? cell->property("statusMark").toString() : QStringLiteral("<no cell>");
}

// A small site with one of each case:
//   A: every 10 minutes from 0 (its base reading, as no base date is stored), just read: an empty value, a
//      negative value at the alarm level (Limit 25), one at the alert level (80 %), one just under it, one
//      over its type's alarm level but under its own.
//   B: an empty table.   C: hourly, read 2.5 hours ago (fresh by its own interval), strain at alert.
//   D: every 10 minutes but 45 minutes ago (stale), with a value that moved over the alarm level.
//   G: a single reading 2 hours ago (fresh by the fallback interval), a type without levels.
void writeMarkedSite(TestSite& site, bool withAreaE = true) {
    site.addEmptyDatabases();
    site.exec("Sensor_ID",
              {"INSERT INTO Sensor_Type VALUES (20, '지중경사계', 140, -50, 50, 1440, 25, 0, 'mm'),"
               " (3, '변형률계', 11, -300, 300, 10080, 200, 3, 'με')"});
    QStringList statements;
    statements << areaRows("A", {"A2011011", "A2011012", "A2011021", "A2011022", "A2011031"},
                           timesBefore(21, 10, 2), {"NULL", "-25", "20", "19.99", "33"}, "0");
    statements << QStringLiteral("CREATE TABLE Area_B (날짜 TEXT, B2011011 REAL)");
    statements << areaRows("C", {"C0311011"}, timesBefore(21, 60, 150), {"170"});
    statements << areaRows("D", {"D2011011"}, timesBefore(21, 10, 45), {"100"});
    if (withAreaE)
        statements << QStringLiteral("CREATE TABLE Area_E (날짜 TEXT)");
    statements << QStringLiteral("CREATE TABLE Area_F (날짜 TEXT)");
    statements << areaRows("G", {"G0511011"}, timesBefore(1, 10, 120), {"1"});
    site.exec("ST_Data", statements);
}

// The board of a main window logged on to the marked site, with a channel override in the level file.
struct MarkedBoard {
    TestSite site;
    TestMainWindow window;
    StatusBoardWindow* board = nullptr;

    explicit MarkedBoard(const QByteArray& levelFile = "[Alarm Levels]\nA2011031.Alarm=40\n",
                         bool withAreaE = true) {
        writeMarkedSite(site, withAreaE);
        writeLevelFile(window, levelFile);
        window.connect(site.folder());
        board = window.main().latestStatusBoard();
    }
};

} // namespace

class BoardMarksTest : public QObject {
    Q_OBJECT
private slots:
    void cellsAreMarkedByLevelAndFreshness() {
        MarkedBoard marked;
        StatusBoardWindow* board = marked.board;
        QVERIFY(settled(board));
        QCOMPARE(marked.window.dialogs().errors, QStringList());

        struct Case {
            const char* code;
            const char* mark;
            const char* text;
            const char* tipPart; // empty: no tool tip
        };
        const Case cases[] = {
            {"A2011011", "novalue", "0", "값 없음"},
            {"A2011012", "alarm", "-25", "주의 20 / 경보 25"},
            {"A2011021", "alert", "20", "주의 수준"},
            {"A2011022", "", "19.99", "주의 20 / 경보 25"},
            {"A2011031", "alert", "33", "주의 32 / 경보 40"}, // its own alarm level, 80 % of it for alert
            {"B2011011", "stale", "0", "데이터 없음"},
            {"C0311011", "alert", "170", "주의 160 / 경보 200"},
            {"D2011011", "staleAlarm", "100", "지연"}, // over the alarm level: old, and still in sight
            {"G0511011", "", "1", ""},
            {"A2011032", "", "0.00", ""}, // no column: not reached, not judged
        };
        for (const Case& c : cases) {
            QLabel* cell = board->cell(c.code);
            QVERIFY2(cell, c.code);
            QCOMPARE(cell->property("statusMark").toString(), QString::fromUtf8(c.mark));
            QCOMPARE(cell->text(), QString::fromUtf8(c.text));
            const QString tip = QString::fromUtf8(c.tipPart);
            QVERIFY2(tip.isEmpty() ? cell->toolTip().isEmpty() : cell->toolTip().contains(tip),
                     qPrintable(QStringLiteral("%1: %2").arg(c.code, cell->toolTip())));
        }

        // The look differs by the mark...
        const QColor normal = board->cell("A2011022")->palette().color(QPalette::Window);
        QVERIFY(board->cell("A2011012")->palette().color(QPalette::Window) != normal);
        QVERIFY(board->cell("A2011012")->palette().color(QPalette::Window).lightness() <
                board->cell("A2011021")->palette().color(QPalette::Window).lightness());
        // ...and the cell draws it: the fill left of the digits, the frame at the edge.
        const QImage alarm = board->cell("A2011012")->grab().toImage();
        QCOMPARE(alarm.pixelColor(3, alarm.height() / 2), QColor(0xA3, 0x00, 0x1B));
        QCOMPARE(alarm.pixelColor(0, alarm.height() / 2), QColor(0x4D, 0x00, 0x0C));

        // Stale pages carry a mark on their tab and say so on their reading line; fresh ones do not.
        QTabWidget* pages = board->areaPages();
        const QList<bool> staleTabs{false, true, false, true, true, true, false};
        for (int page = 0; page < pages->count(); ++page) {
            QVERIFY2(pages->tabIcon(page).isNull() != staleTabs[page], qPrintable(pages->tabText(page)));
            QCOMPARE(pages->tabBar()->tabTextColor(page).isValid(), staleTabs[page]);
        }
        auto lineOf = [&](int page) {
            return pages->widget(page)->findChild<QLabel*>(QStringLiteral("latestReadingLabel"))->text();
        };
        QVERIFY2(lineOf(3).endsWith(QStringLiteral("(45분 전, 지연)")), qPrintable(lineOf(3)));
        QVERIFY2(lineOf(2).endsWith(QStringLiteral("(2시간 30분 전)")), qPrintable(lineOf(2)));
        QVERIFY2(lineOf(6).endsWith(QStringLiteral("(2시간 전)")), qPrintable(lineOf(6)));
        QCOMPARE(lineOf(1), QStringLiteral("최근 데이터: 없음"));
        QCOMPARE(pages->tabText(3), QStringLiteral("출입구2 INC_1")); // the caption stays

        // The legend names every look.
        for (const char* name :
             {"legend_normal", "legend_alert", "legend_alarm", "legend_stale", "legend_novalue"})
            QVERIFY2(board->findChild<QLabel*>(name), name);

        QCOMPARE(board->levelSummary(),
                 (LevelSummary{3, 2, 2, 0, {}, board->levelSummary().lastGoodRefresh}));
        QVERIFY(!board->levelSummary().lastGoodRefresh.isEmpty());
        QVERIFY(board->cell("D2011011")->toolTip().contains(QStringLiteral("경보 수준 이상")));
        // The old alarm keeps the alarm's colour, told apart from a current one.
        QCOMPARE(board->cell("D2011011")->palette().color(QPalette::WindowText),
                 board->cell("A2011012")->palette().color(QPalette::WindowText));
        QVERIFY(board->findChild<QLabel*>("legend_staleAlarm"));
    }

    void levelsEditedInTheDialogApplyAtOnceAndAreKept() {
        MarkedBoard marked;
        StatusBoardWindow* board = marked.board;
        QVERIFY(settled(board));
        const int requestsBefore =
            TestMainWindow::throughSqlServer() ? marked.window.server()->requestCount() : 0;
        marked.window.dialogs().dialogAnswers.push_back([](QDialog& dialog) {
            auto* levels = qobject_cast<LevelDialog*>(&dialog);
            if (!levels)
                return int(QDialog::Rejected);
            levels->typeChoice()->setCurrentIndex(
                levels->typeChoice()->findText(QStringLiteral("20 지중경사계")));
            levels->typeAlarm()->setText(QStringLiteral("30"));
            levels->addChannel(QStringLiteral("c0311011"));
            levels->channelTable()
                ->item(levels->channelTable()->rowCount() - 1, 2)
                ->setText(QStringLiteral("150"));
            return int(QDialog::Accepted);
        });
        board->editLevels();

        // Marked again from the readings in hand, without another read.
        QCOMPARE(markOf(*board, "A2011012"), QStringLiteral("alert")); // 25 >= 80 % of 30
        QCOMPARE(markOf(*board, "A2011021"), QStringLiteral(""));
        QCOMPARE(markOf(*board, "A2011031"), QStringLiteral("alert")); // its own level still wins
        QCOMPARE(markOf(*board, "C0311011"), QStringLiteral("alarm"));
        if (TestMainWindow::throughSqlServer())
            QCOMPARE(marked.window.server()->requestCount(), requestsBefore);
        // A refresh that reads the recent times as well is still one request on a server.
        marked.window.main().refreshStatusBoard();
        QVERIFY(settled(board));
        if (TestMainWindow::throughSqlServer())
            QCOMPARE(marked.window.server()->requestCount(), requestsBefore + 1);
        QCOMPARE(markOf(*board, "A2011012"), QStringLiteral("alert"));

        // A new run reads them back.
        QStringList notes;
        const LevelSettings kept =
            readLevelSettings(IniFile(levelSettingsPath(marked.window.chartSettingsPath())), &notes);
        QCOMPARE(notes, QStringList());
        QCOMPARE(kept.levels.types.value(20).alarm, std::optional<double>(30.0));
        QCOMPARE(kept.levels.channels.value("C0311011").alarm, std::optional<double>(150.0));
        QCOMPARE(kept.levels.channels.value("A2011031").alarm, std::optional<double>(40.0));
        QCOMPARE(marked.window.dialogs().errors, QStringList());
    }

    void brokenLevelFileIsReportedOnceAndTheDefaultsApply() {
        MarkedBoard marked("[Alarm Levels]\n20.Alarm=lots\n[Data Freshness]\nFactor=0\n");
        QVERIFY(settled(marked.board));
        QCOMPARE(marked.window.dialogs().errors.size(), 1);
        QVERIFY(marked.window.dialogs().errors.first().contains(QStringLiteral("20.Alarm=lots")));
        QVERIFY(marked.window.dialogs().errors.first().contains(QStringLiteral("Factor=0")));
        QCOMPARE(markOf(*marked.board, "A2011012"), QStringLiteral("alarm"));      // the catalogue's Limit
        QCOMPARE(markOf(*marked.board, "D2011011"), QStringLiteral("staleAlarm")); // three intervals
        marked.window.main().refreshStatusBoard();
        QVERIFY(settled(marked.board));
        QCOMPARE(marked.window.dialogs().errors.size(), 1);
    }

    // A missing table ends the refresh (on a server the batch fails and the tables are read one by one):
    // the areas before it are still judged by their own recent times, those after it are not judged.
    void missingTableLeavesTheAreasBeforeItMarked() {
        MarkedBoard marked("", false);
        QVERIFY(settled(marked.board));
        QCOMPARE(marked.window.dialogs().errors.size(), 1);
        QCOMPARE(markOf(*marked.board, "A2011012"), QStringLiteral("alarm"));
        QCOMPARE(markOf(*marked.board, "C0311011"), QStringLiteral("alert")); // hourly: fresh at 2.5 hours
        QCOMPARE(markOf(*marked.board, "D2011011"), QStringLiteral("staleAlarm"));
        QCOMPARE(markOf(*marked.board, "G0511011"), QStringLiteral(""));
        QCOMPARE(marked.board->cell("G0511011")->text(), QStringLiteral("0.00"));
        const LevelSummary summary = marked.board->levelSummary();
        QCOMPARE(summary.alert, 2);
        QCOMPARE(summary.alarm, 3); // A2011031 over the catalogue level
        QCOMPARE(summary.stale, 2);
        QVERIFY(summary.failed()); // the areas after the missing table were not read
        QVERIFY(summary.lastGoodRefresh.isEmpty());
    }

    void statusBarSummaryLeadsToTheFirstFlaggedPage() {
        MarkedBoard marked;
        QVERIFY(settled(marked.board));
        MainWindow& main = marked.window.main();
        QToolButton* summary = main.levelSummaryButton();
        QCOMPARE(summary->text(), QStringLiteral("경보 2 · 주의 3 · 지연 2"));
        QVERIFY(!summary->isHidden());

        marked.board->areaPages()->setCurrentIndex(6);
        summary->click();
        QCOMPARE(marked.board->areaPages()->currentIndex(), 0);

        // With the board closed, the click opens one on that page.
        qobject_cast<QMdiSubWindow*>(marked.board->parentWidget())->close();
        QVERIFY(QTest::qWaitFor([&] { return !main.latestStatusBoard(); }, kWaitMs));
        summary->click();
        StatusBoardWindow* reopened = main.latestStatusBoard();
        QVERIFY(reopened);
        QCOMPARE(reopened->areaPages()->currentIndex(), 0);
        QVERIFY(settled(reopened));
    }

    // A cell's colour and its digits agree: the value is judged as the cell shows it.
    void valuesAreJudgedAsShown_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("alert");
        QTest::addColumn<double>("alarm");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("look");
        QTest::newRow("rounds up to the alert level") << "C0311011" << 159.9996 << 160.0 << 200.0 << "160"
                                                      << "alert";
        QTest::newRow("rounds up to the alarm level") << "C0311011" << -199.9996 << 160.0 << 200.0 << "-200"
                                                      << "alarm";
        QTest::newRow("many nines") << "C0511011" << 63.99999999 << 64.0 << 80.0 << "64"
                                    << "alert";
        QTest::newRow("stays under") << "C0511011" << 63.9994 << 64.0 << 80.0 << "63.999"
                                     << "";
        QTest::newRow("two decimals of type 7") << "C0711011" << 9.995 << 10.0 << 20.0 << "10"
                                                << "alert";
        QTest::newRow("rounds down under the alarm level")
            << "C0311011" << 199.9994 << 160.0 << 200.0 << "199.999"
            << "alert";
    }
    void valuesAreJudgedAsShown() {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(double, alert);
        QFETCH(double, alarm);
        QFETCH(QString, text);
        QFETCH(QString, look);
        const double now = 1e12;
        BoardReadings readings;
        readings.areas << freshArea("C", {{code, value}}, now);
        LevelTable levels;
        levels.channels[code] = {alert, alarm};
        const BoardMarks marks =
            markBoard(readings, levels, {}, now, [](int) { return std::nan(""); }, {"A", "B", "C"});
        QCOMPARE(formatReadingText(value, statusDecimals(code.mid(1, 2).toInt())), text);
        QCOMPARE(cellLook(marks.cells.value(code)), look);
    }

    // An inclinometer's levels are displacements: each level is judged by its movement since the
    // inclinometer's base reading, and its tip tells the movement, the base date and the levels.
    void inclinometersAreJudgedByTheirDisplacement_data() {
        QTest::addColumn<double>("reading");
        QTest::addColumn<double>("base");
        QTest::addColumn<QString>("look");
        QTest::addColumn<QString>("tip");
        QTest::newRow("tilted at the start, never moved") << 30.5 << 30.0 << ""
                                                          << "변위 0.5 (기준: 2026-03-01 09:00:00)";
        QTest::newRow("moved from a tilted start") << 12.0 << -10.0 << "alert"
                                                   << "변위 22 (기준: 2026-03-01 09:00:00)";
        QTest::newRow("moved back over the alarm level") << -20.0 << 5.0 << "alarm"
                                                         << "변위 -25";
        QTest::newRow("no base value") << 1.0 << std::nan("") << "novalue"
                                       << "기준값 없음";
    }
    void inclinometersAreJudgedByTheirDisplacement() {
        QFETCH(double, reading);
        QFETCH(double, base);
        QFETCH(QString, look);
        QFETCH(QString, tip);
        const double now = 1e12;
        BoardReadings readings;
        readings.areas << freshArea("A", {{"A2011011", reading}}, now);
        readings.areas.last().base = AreaBase{"2026-03-01 09:00:00", {{"A2011011", base}}};
        const BoardMarks marks = markBoard(readings, {}, {}, now,
                                           [](int type) { return type == 20 ? 25.0 : std::nan(""); }, {"A"});
        const CellState state = marks.cells.value("A2011011");
        QCOMPARE(cellLook(state), look);
        const QString shown = cellToolTip(state, marks.areas.first().freshness);
        QVERIFY2(shown.contains(tip), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("주의 20 / 경보 25")), qPrintable(shown));
    }

    // On both back ends the base reading is the displacement window's: its stored base date, or the first
    // reading where none is stored; a new base date is read at the next refresh, an unchanged one is not
    // read again.
    void inclinometerBaseIsTheStoredBaseDate() {
        TestSite site;
        site.addEmptyDatabases();
        site.exec("Sensor_ID",
                  {"INSERT INTO Sensor_Type VALUES (20, '지중경사계', 140, -50, 50, 1440, 25, 0, 'mm')"});
        const QStringList times = timesBefore(21, 10, 2);
        QStringList statements{"CREATE TABLE Area_A (날짜 TEXT, A2011011 REAL, A2011012 REAL)"};
        for (qsizetype i = 0; i < times.size(); ++i) {
            const QString values = i == 0 ? "30, -10" : i + 1 == times.size() ? "30.5, 12" : "5, 0";
            statements << QStringLiteral("INSERT INTO Area_A VALUES ('%1', %2)").arg(times.at(i), values);
        }
        for (const char* letter : {"B", "C", "D", "E", "F", "G"})
            statements << QStringLiteral("CREATE TABLE Area_%1 (날짜 TEXT)").arg(letter);
        site.exec("ST_Data", statements);
        TestMainWindow window;
        window.connect(site.folder());
        StatusBoardWindow* board = window.main().latestStatusBoard();
        QVERIFY(settled(board));
        QCOMPARE(window.dialogs().errors, QStringList());
        // The raw 30.5 is over 25; it moved 0.5 since the first reading. -10 to 12 moved 22.
        QCOMPARE(markOf(*board, "A2011011"), QStringLiteral(""));
        QCOMPARE(markOf(*board, "A2011012"), QStringLiteral("alert"));
        QCOMPARE(board->cell("A2011011")->text(), QStringLiteral("30.5")); // the cell keeps the reading
        QVERIFY2(board->cell("A2011012")->toolTip().contains(QStringLiteral("변위 22 (기준: 첫 데이터)")),
                 qPrintable(board->cell("A2011012")->toolTip()));

        {
            IniFile ini(window.chartSettingsPath());
            ini.setValue(QStringLiteral("BaseDATE"), QStringLiteral("DATE0"), times.at(1));
            QVERIFY(ini.save(QStringLiteral("설정")));
        }
        window.main().refreshStatusBoard();
        QVERIFY(settled(board));
        QCOMPARE(markOf(*board, "A2011011"), QStringLiteral("alarm")); // 30.5 - 5
        QCOMPARE(markOf(*board, "A2011012"), QStringLiteral(""));      // 12 - 0
        QVERIFY2(board->cell("A2011011")
                     ->toolTip()
                     .contains(QStringLiteral("변위 25.5 (기준: %1)").arg(times.at(1))),
                 qPrintable(board->cell("A2011011")->toolTip()));

        const int before = TestMainWindow::throughSqlServer() ? window.server()->requestCount() : 0;
        window.main().refreshStatusBoard();
        QVERIFY(settled(board));
        if (TestMainWindow::throughSqlServer())
            QCOMPARE(window.server()->requestCount(), before + 1);
        QCOMPARE(markOf(*board, "A2011011"), QStringLiteral("alarm"));
    }

    // A refresh that fails says so and keeps the last known values and levels in sight as not current;
    // it never reads as all clear.
    void failedRefreshKeepsTheLastKnownLevels_data() {
        QTest::addColumn<SiteFault>("fault");
        // Cut off its data: on a server the link drops at the next reading and the server takes no new
        // login; on the embedded site the readings file is no database, or another program holds it locked.
        const std::pair<SiteFault, const char*> faults[] = {{SiteFault::LostLink, "no server"},
                                                            {SiteFault::NotADatabase, "no database"},
                                                            {SiteFault::Locked, "locked"}};
        for (const auto& [fault, name] : faults)
            if (faultHappensOnThisBackEnd(fault))
                QTest::newRow(name) << fault;
    }
    void failedRefreshKeepsTheLastKnownLevels() {
        QFETCH(SiteFault, fault);
        MarkedBoard marked;
        StatusBoardWindow* board = marked.board;
        QVERIFY(settled(board));
        MainWindow& main = marked.window.main();
        QCOMPARE(main.levelSummaryButton()->text(), QStringLiteral("경보 2 · 주의 3 · 지연 2"));
        const QString lastGood = board->levelSummary().lastGoodRefresh;
        marked.window.dialogs().clear();

        const SiteFaultInPlace broken(marked.window, marked.site.folder(), fault);
        main.refreshStatusBoard();
        QVERIFY(settled(board));
        QCOMPARE(marked.window.dialogs().errors.size(), 1);
        QCOMPARE(main.levelSummaryButton()->text(),
                 QStringLiteral("갱신 실패 (마지막 성공 %1) · 경보 2 · 주의 3 · 지연 2").arg(lastGood));
        const struct {
            const char* code;
            const char* look;
            const char* text;
        } cases[] = {{"A2011012", "staleAlarm", "-25"},
                     {"C0311011", "staleAlert", "170"},
                     {"D2011011", "staleAlarm", "100"},
                     {"G0511011", "stale", "1"}};
        for (const auto& c : cases) {
            QCOMPARE(markOf(*board, c.code), QString::fromUtf8(c.look));
            QCOMPARE(board->cell(c.code)->text(), QString::fromUtf8(c.text));
            QVERIFY(board->cell(c.code)->toolTip().contains(QStringLiteral("갱신 실패")));
        }
        QVERIFY(
            board->findChild<QLabel*>("refreshTimeLabel")->text().startsWith(QStringLiteral("갱신 실패: ")));
        QVERIFY(board->areaPages()
                    ->widget(0)
                    ->findChild<QLabel*>("latestReadingLabel")
                    ->text()
                    .contains(QStringLiteral("갱신 실패")));
        for (int page = 0; page < board->areaPages()->count(); ++page)
            QVERIFY(!board->areaPages()->tabIcon(page).isNull());

        // A second failure still tells the last good refresh and the last known levels.
        main.refreshStatusBoard();
        QVERIFY(settled(board));
        QCOMPARE(main.levelSummaryButton()->text(),
                 QStringLiteral("갱신 실패 (마지막 성공 %1) · 경보 2 · 주의 3 · 지연 2").arg(lastGood));
    }

    // The summary belongs to a session: it goes with a disconnect and with a failed connect.
    void summaryGoesWithTheSession() {
        MarkedBoard marked;
        QVERIFY(settled(marked.board));
        MainWindow& main = marked.window.main();
        QToolButton* summary = main.levelSummaryButton();
        QVERIFY(!summary->isHidden());
        main.disconnectFromServer();
        QVERIFY(summary->isHidden());
        QCOMPARE(main.statusPanelText(0), QStringLiteral("DisConnected."));

        marked.window.connect(marked.site.folder());
        QVERIFY(settled(main.latestStatusBoard()));
        QVERIFY(!summary->isHidden());
        TestSite broken;
        broken.addEmptyDatabases();
        QVERIFY(QFile::remove(broken.folder() + "/ST_Data.sqlite"));
        marked.window.connect(broken.folder());
        QVERIFY(!main.session().connected());
        QVERIFY(summary->isHidden());
    }

    // When every area is stale, every tab (with its clock) stays in sight at the board's size, and the clock
    // is the same picture at every refresh rather than a new one each time (a new one per refresh grew the
    // memory by some hundred bytes per stale page and refresh).
    void everyStaleTabStaysInSight() {
        TestSite site;
        site.addEmptyDatabases();
        QStringList statements;
        for (const QString& code :
             QStringList{"A2011011", "B2011011", "C0311011", "D2011011", "E2011011", "F0311011", "G0511011"})
            statements << areaRows(code.left(1), {code}, timesBefore(3, 10, 600), {"1"});
        site.exec("ST_Data", statements);
        TestMainWindow window;
        window.main().resize(1366, 768);
        window.main().show();
        window.connect(site.folder());
        StatusBoardWindow* board = window.main().latestStatusBoard();
        QVERIFY(settled(board));
        QVERIFY(QTest::qWaitForWindowExposed(board));
        QTabBar* tabs = board->areaPages()->tabBar();
        QCOMPARE(board->levelSummary().stale, 7);
        QList<qint64> icons;
        for (int page = 0; page < tabs->count(); ++page) {
            QVERIFY(!tabs->tabIcon(page).isNull());
            icons << tabs->tabIcon(page).pixmap(tabs->iconSize()).cacheKey();
            QVERIFY2(tabs->rect().contains(tabs->tabRect(page)),
                     qPrintable(QStringLiteral("tab %1 at %2..%3 of %4")
                                    .arg(page)
                                    .arg(tabs->tabRect(page).left())
                                    .arg(tabs->tabRect(page).right())
                                    .arg(tabs->width())));
        }
        for (QToolButton* arrow : tabs->findChildren<QToolButton*>())
            QVERIFY(!arrow->isVisible());
        window.main().refreshStatusBoard();
        QVERIFY(settled(board));
        for (int page = 0; page < tabs->count(); ++page)
            QCOMPARE(tabs->tabIcon(page).pixmap(tabs->iconSize()).cacheKey(), icons.at(page));
    }

    // The board's first read runs on the worker like every refresh (its captions come from the session's
    // catalogue, read when logging in): a server that takes the statement and never answers leaves the
    // window free, and the board fills once it answers.
    void firstReadLeavesTheWindowFree() {
        TestSite site;
        site.addEmptyDatabases();
        site.exec("Sensor_ID", {"INSERT INTO Area VALUES ('A', 'Aye')"});
        QStringList statements{"CREATE TABLE Area_G (날짜 TEXT, G0511011 REAL)",
                               "INSERT INTO Area_G VALUES ('2026-03-01 00:00:00', 1)"};
        for (const char* letter : {"A", "B", "C", "D", "E", "F"})
            statements << QStringLiteral("CREATE TABLE Area_%1 (날짜 TEXT)").arg(letter);
        site.exec("ST_Data", statements);
        TestMainWindow window;
        // The readings are held: on a server their statements stall, on the embedded site their file is
        // locked.
        QSqlDatabase lock =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("readings-lock"));
        if (TestMainWindow::throughSqlServer()) {
            window.connect(site.folder());
            window.server()->stallMatching(QStringLiteral("Area_G"), 4);
        } else {
            lock.setDatabaseName(QDir(site.folder()).filePath(QStringLiteral("ST_Data.sqlite")));
            QVERIFY(lock.open());
            QVERIFY(QSqlQuery(lock).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        window.connect(site.folder(), 0, false); // a new session, a new board
        StatusBoardWindow* board = window.main().latestStatusBoard();
        QVERIFY(board);
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        QTRY_VERIFY(turned); // the window turned while it waited
        QVERIFY(board->refreshRunner()->isBusy());
        QCOMPARE(board->areaPages()->tabText(0), QStringLiteral("Aye"));
        if (!TestMainWindow::throughSqlServer()) {
            QVERIFY(QSqlQuery(lock).exec(QStringLiteral("COMMIT")));
            lock.close();
        }
        QVERIFY(settled(board));
        QCOMPARE(board->cell("G0511011")->text(), QStringLiteral("1"));
        QCOMPARE(window.dialogs().errors, QStringList());
        lock = {};
        QSqlDatabase::removeDatabase(QStringLiteral("readings-lock"));
    }

    // The demo generator's stopped area and level crossings come out on the board as such.
    void demoSiteShowsItsStoppedAreaAndCrossings() {
        QTemporaryDir dir;
        DemoSiteOptions options;
        options.folder = dir.filePath(QStringLiteral("site"));
        options.days = 2;
        options.seed = 3;
        options.stoppedArea = QStringLiteral("E");
        options.stoppedHours = 5;
        options.alarmChannels = QStringList{QStringLiteral("A2011011"), QStringLiteral("F0811010")};
        options.alertChannels = QStringList{QStringLiteral("C0311021")};
        QString error;
        QVERIFY2(writeDemoSite(options, &error), qPrintable(error));
        TestMainWindow window;
        // A level of the type's own in the client's file takes the place of the catalogue's Limit.
        writeLevelFile(window, "[Alarm Levels]\n05.Alarm=20\n");
        window.connect(options.folder);
        StatusBoardWindow* board = window.main().latestStatusBoard();
        QVERIFY(settled(board));
        QCOMPARE(window.dialogs().errors, QStringList());

        QCOMPARE(markOf(*board, "A2011011"), QStringLiteral("alarm"));
        QCOMPARE(markOf(*board, "F0811010"), QStringLiteral("alarm"));
        QCOMPARE(markOf(*board, "C0311021"), QStringLiteral("alert"));
        QCOMPARE(markOf(*board, "A2011012"), QStringLiteral(""));
        QCOMPARE(markOf(*board, "C0511011"), QStringLiteral(""));
        for (const QLabel* cell :
             board->areaPages()->widget(4)->findChildren<QLabel*>(QRegularExpression("^E\\d{7}$")))
            QCOMPARE(cell->property("statusMark").toString(), QStringLiteral("stale"));
        // The summary counts what the cells show (the demo's own readings may reach an alert level too).
        QMap<QString, int> shown;
        for (const QLabel* cell : board->findChildren<QLabel*>(QRegularExpression("^[A-G]\\d{7}$")))
            ++shown[cell->property("statusMark").toString()];
        const LevelSummary summary = board->levelSummary();
        QCOMPARE(summary.stale, 70);
        QCOMPARE(summary.alarm, shown.value("alarm"));
        QCOMPARE(summary.alert, shown.value("alert"));
        QVERIFY(summary.alarm >= 2 && summary.alert >= 1);
        QCOMPARE(summary.firstFlaggedPage, 0);
    }
};

QTEST_MAIN(BoardMarksTest)
#include "test_board_marks.moc"
