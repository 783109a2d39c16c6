#include "client/LevelDialog.h"
#include "core/DateTimeText.h"
#include "demo/DemoSite.h"
#include "levels/LevelSettings.h"
#include "platform/IniFile.h"
#include "shell/MainWindow.h"
#include "status/StatusBoardWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TdsTestServer.h"
#include "support/TestSite.h"
#include "work/TaskRunner.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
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

QString markOf(StatusBoardWindow& board, const QString& code) {
    QLabel* cell = board.cell(code);
    return cell ? cell->property("statusMark").toString() : QStringLiteral("<no cell>");
}

// A small site with one of each case:
//   A: every 10 minutes, just read: an empty value, a negative value at the alarm level (Limit 25), one at
//      the alert level (80 %), one just under it, one over its type's alarm level but under its own.
//   B: an empty table.   C: hourly, read 2.5 hours ago (fresh by its own interval), strain at alert.
//   D: every 10 minutes but 45 minutes ago (stale), with a value over the alarm level.
//   G: a single reading 2 hours ago (fresh by the fallback interval), a type without levels.
void writeMarkedSite(TestSite& site, bool withAreaE = true) {
    site.addEmptyDatabases();
    site.exec("Sensor_ID",
              {"INSERT INTO Sensor_Type VALUES (20, '지중경사계', 140, -50, 50, 1440, 25, 0, 'mm'),"
               " (3, '변형률계', 11, -300, 300, 10080, 200, 3, 'με')"});
    QStringList statements;
    statements << areaRows("A", {"A2011011", "A2011012", "A2011021", "A2011022", "A2011031"},
                           timesBefore(21, 10, 2), {"NULL", "-25", "20", "19.99", "33"});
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
            {"D2011011", "stale", "100", "지연"}, // over the alarm level, but the value is old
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

        // The look differs: the style sheet colours the marked cells.
        const QColor normal = board->cell("A2011022")->palette().color(QPalette::Window);
        QVERIFY(board->cell("A2011012")->palette().color(QPalette::Window) != normal);
        QVERIFY(board->cell("A2011012")->palette().color(QPalette::Window).lightness() <
                board->cell("A2011021")->palette().color(QPalette::Window).lightness());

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

        QCOMPARE(board->levelSummary(), (LevelSummary{3, 1, 2, 0}));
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
        QCOMPARE(markOf(*marked.board, "A2011012"), QStringLiteral("alarm")); // the catalogue's Limit
        QCOMPARE(markOf(*marked.board, "D2011011"), QStringLiteral("stale")); // three intervals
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
        QCOMPARE(markOf(*marked.board, "D2011011"), QStringLiteral("stale"));
        QCOMPARE(markOf(*marked.board, "G0511011"), QStringLiteral(""));
        QCOMPARE(marked.board->cell("G0511011")->text(), QStringLiteral("0.00"));
        QCOMPARE(marked.board->levelSummary(),
                 (LevelSummary{2, 2, 2, 0})); // A2011031 over the catalogue level
    }

    void statusBarSummaryLeadsToTheFirstFlaggedPage() {
        MarkedBoard marked;
        QVERIFY(settled(marked.board));
        MainWindow& main = marked.window.main();
        QToolButton* summary = main.levelSummaryButton();
        QCOMPARE(summary->text(), QStringLiteral("경보 1 · 주의 3 · 지연 2"));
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
