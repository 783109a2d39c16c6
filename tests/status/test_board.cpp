#include "core/DateTimeText.h"
#include "shell/MainWindow.h"
#include "status/StatusBoardLayout.h"
#include "status/StatusBoardWindow.h"
#include "support/HeldReads.h"
#include "support/RecordingDialogs.h"
#include "support/TdsTestServer.h"
#include "support/TestSite.h"
#include "work/TaskRunner.h"

#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

namespace {

const QString kNotConnected = QStringLiteral("데이터 베이스에 연결되어 있지 않습니다.");

// A site whose seven area tables exist; `areas` overrides or drops (empty list) a table's statements.
void addAreaTables(TestSite& site, const QMap<QString, QStringList>& areas) {
    QStringList statements;
    for (const QString letter : {"A", "B", "C", "D", "E", "F", "G"}) {
        if (areas.contains(letter))
            statements += areas.value(letter);
        else
            statements << QStringLiteral("CREATE TABLE Area_%1 (날짜 TEXT)").arg(letter);
    }
    site.exec("ST_Data", statements);
}

QString cellText(StatusBoardWindow& board, const QString& code) {
    QLabel* cell = board.cell(code);
    return cell ? cell->text() : QStringLiteral("<no cell>");
}

// The page and group a cell lies in, and its place in the group.
struct CellPlace {
    QString page;
    QString group;
    QRect geometry;
};

constexpr int kWaitMs = 20000;

// Waits until the board's refresh is shown (or reported); false when it is still on its way.
bool settled(StatusBoardWindow* board) {
    return board && QTest::qWaitFor([board] { return !board->refreshRunner()->isBusy(); }, kWaitMs);
}

CellPlace placeOf(StatusBoardWindow& board, const QString& code) {
    QLabel* cell = board.findChild<QLabel*>(code);
    if (!cell)
        return {};
    auto* group = qobject_cast<QGroupBox*>(cell->parentWidget());
    return {group ? group->parentWidget()->objectName() : QString(), group ? group->title() : QString(),
            cell->geometry()};
}

} // namespace

class BoardTest : public QObject {
    Q_OBJECT
private slots:
    void boardHoldsTheLayoutsCells() {
        TestMainWindow window;
        StatusBoardWindow board(window.context());
        QCOMPARE(board.findChildren<QLabel*>(QRegularExpression("^[A-G]\\d{7}$")).size(), 337);
        QTabWidget* pages = board.areaPages();
        QCOMPARE(pages->count(), 7);
        const QStringList names{"areaAPage", "areaBPage", "areaCPage", "areaDPage",
                                "areaEPage", "areaFPage", "areaGPage"};
        const QStringList captions{"출입구1 INC_1", "출입구1 INC_2", "출입구1",         "출입구2 INC_1",
                                   "출입구2 INC_2", "출입구2",       "출입구2 지하수위"};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(pages->widget(i)->objectName(), names[i]);
            QCOMPARE(pages->tabText(i), captions[i]);
        }
        QCOMPARE(pages->currentIndex(), 0);
        const QList<int> cellsPerPage{70, 70, 25, 70, 70, 30, 2};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(pages->widget(i)->findChildren<QLabel*>(QRegularExpression("^[A-G]\\d{7}$")).size(),
                     cellsPerPage[i]);
    }

    void cellsSitWhereTheLayoutPutsThem_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("first inclinometer X") << "A2011011"
                                              << "areaAPage"
                                              << "지중경사계(mm)" << QRect(26, 46, 65, 18);
        QTest::newRow("inclinometer Y, block 1") << "B2011122"
                                                 << "areaBPage"
                                                 << "지중경사계(mm)" << QRect(100, 73 + 72, 65, 18);
        QTest::newRow("last inclinometer level") << "E2011352"
                                                 << "areaEPage"
                                                 << "지중경사계(mm)" << QRect(325, 73 + 216, 65, 18);
        QTest::newRow("strain gauge") << "C0311061"
                                      << "areaCPage"
                                      << "변형률계(σ)" << QRect(405, 46, 65, 18);
        QTest::newRow("water level W1-1") << "C0511021"
                                          << "areaCPage"
                                          << "지하수위계(m)" << QRect(101, 46, 65, 18);
        QTest::newRow("load cell R") << "C0811040"
                                     << "areaCPage"
                                     << "하중계(t)" << QRect(253, 124, 65, 18);
        QTest::newRow("sixth load cell of F") << "F0811063"
                                              << "areaFPage"
                                              << "하중계(t)" << QRect(407, 89, 65, 18);
        QTest::newRow("single water level of F") << "F0511031"
                                                 << "areaFPage"
                                                 << "지하수위계(m)" << QRect(30, 46, 65, 18);
        QTest::newRow("page G") << "G0511021"
                                << "areaGPage"
                                << "지하수위계(m)" << QRect(101, 46, 65, 18);
    }
    void cellsSitWhereTheLayoutPutsThem() {
        QFETCH(QString, code);
        QFETCH(QString, page);
        QFETCH(QString, group);
        QFETCH(QRect, geometry);
        TestMainWindow window;
        StatusBoardWindow board(window.context());
        const CellPlace place = placeOf(board, code);
        QCOMPARE(place.page, page);
        QCOMPARE(place.group, group);
        QCOMPARE(place.geometry, geometry);
        QCOMPARE(board.findChild<QLabel*>(code)->text(), QStringLiteral("0"));
    }

    // A value wider than its cell is drawn smaller, never cut: a person sees its sign and every digit, and
    // the tool tip holds the full value.
    void longValuesKeepEveryDigitInsideTheirCell_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative, four integer digits") << "A2011011" << -1234.5678 << "-1234.568";
        QTest::newRow("five integer digits") << "A2011012" << 12345.678 << "12345.678";
        QTest::newRow("combined load cell") << "C0811040" << -98765.4321 << "-98765.432";
        QTest::newRow("water level, twelve digits") << "G0511011" << -123456789.125 << "-123456789.125";
    }
    void longValuesKeepEveryDigitInsideTheirCell() {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, text);
        TestMainWindow window;
        StatusBoardWindow board(window.context());
        board.show();
        QLabel* cell = board.cell(code);
        const QFont normalFont = cell->font();

        board.showValue(code, value);
        QCOMPARE(cell->text(), text);
        QVERIFY2(QFontMetrics(cell->font()).horizontalAdvance(text) <= cell->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 px of text in a %2 px cell")
                                .arg(QFontMetrics(cell->font()).horizontalAdvance(text))
                                .arg(cell->contentsRect().width())));
        QVERIFY(cell->toolTip().contains(text));

        // A short value afterwards is shown at the board's normal size again.
        board.showValue(code, 1.5);
        QCOMPARE(cell->text(), QStringLiteral("1.5"));
        QCOMPARE(QFontInfo(cell->font()).pixelSize(), QFontInfo(normalFont).pixelSize());
        QVERIFY(!cell->toolTip().contains(text));
    }

    void captionsFollowTheLayout() {
        QStringList inclinometer;
        QList<QRect> rows;
        for (const StatusCaptionPlace& c : statusCaptions(statusBoardPages().at(0).groups.at(0))) {
            if (c.bold)
                rows << c.geometry;
            else
                inclinometer << c.text;
        }
        QCOMPARE(inclinometer.size(), 35);
        QCOMPARE(inclinometer.first(), QStringLiteral("A00"));
        QCOMPARE(inclinometer.last(), QStringLiteral("A68"));
        QCOMPARE(rows.size(), 8); // X and Y for each of the four bands
        QCOMPARE(rows.first(), QRect(10, 47, 14, 16));
        QStringList water;
        for (const StatusCaptionPlace& c : statusCaptions(statusBoardPages().at(2).groups.at(1)))
            water << c.text;
        QCOMPARE(water, (QStringList{"W1", "W1-1", "W2"}));
    }

    void refreshShowsTheLatestRowOfEveryArea() {
        TestSite site;
        site.addEmptyDatabases();
        site.exec("Sensor_ID",
                  {"INSERT INTO Area VALUES ('B', 'Bee'), ('A', 'Aye'), ('Z', 'Zed'), ('G', 'Gee')"});
        addAreaTables(
            site,
            {{"A",
              {"CREATE TABLE Area_A (날짜 TEXT, A2011011 REAL, A2011012 REAL, A2011021 REAL, A2011022 REAL, "
               "A2011991 REAL, B2011011 REAL, AXY REAL, a2011031 REAL)",
               // rows out of time order: the latest one is in the middle
               "INSERT INTO Area_A VALUES ('2026-01-01 00:00:00', 1, 1, 1, 1, 1, 1, 1, 1)",
               "INSERT INTO Area_A VALUES ('2026-03-01 00:00:00', 12.3456, NULL, 2.5, -0.0004, 5, 6, 7, 8)",
               "INSERT INTO Area_A VALUES ('2026-02-01 00:00:00', 9, 9, 9, 9, 9, 9, 9, 9)"}},
             {"B", {"CREATE TABLE Area_B (날짜 TEXT, B2011011 REAL, B2011012 REAL)"}},
             {"G",
              {"CREATE TABLE Area_G (날짜 TEXT, G0511011 REAL)",
               "INSERT INTO Area_G VALUES ('2026-03-01 00:00:00', 0.0125)"}}});
        TestMainWindow window;
        window.connect(site.folder());
        StatusBoardWindow* board = window.main().latestStatusBoard();
        QVERIFY(settled(board));
        QVERIFY(window.dialogs().errors.isEmpty());

        QCOMPARE(cellText(*board, "A2011011"), QStringLiteral("12.346"));
        QCOMPARE(cellText(*board, "A2011012"), QStringLiteral("0")); // empty reading
        QCOMPARE(cellText(*board, "A2011021"), QStringLiteral("2.5"));
        QCOMPARE(cellText(*board, "A2011022"), QStringLiteral("0"));
        QCOMPARE(cellText(*board, "A2011031"),
                 QStringLiteral("0.00")); // lower-case column is no channel of A
        QCOMPARE(cellText(*board, "A2011032"), QStringLiteral("0.00")); // no column
        QCOMPARE(cellText(*board, "B2011011"), QStringLiteral("0"));    // empty table, not Area_A's B column
        QCOMPARE(cellText(*board, "B2011012"), QStringLiteral("0"));
        QCOMPARE(cellText(*board, "B2011021"), QStringLiteral("0.00"));
        QCOMPARE(cellText(*board, "G0511011"), QStringLiteral("0.013"));

        QTabWidget* pages = board->areaPages();
        QCOMPARE(pages->tabText(0), QStringLiteral("Aye"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Bee"));
        QCOMPARE(pages->tabText(2), QStringLiteral("출입구1"));          // the catalogue ran out of rows
        QCOMPARE(pages->tabText(6), QStringLiteral("출입구2 지하수위")); // never named by the catalogue
        QCOMPARE(board->windowTitle(), QStringLiteral("데이터 수집 상황"));
        QCOMPARE(board->objectName(), QStringLiteral("statusBoardWindow"));
    }

    // The board says when it last read its values, and each page when its area's latest reading was taken.
    void labelsTellWhenTheValuesWereRead() {
        TestSite site;
        site.addEmptyDatabases();
        addAreaTables(site, {{"A",
                              {"CREATE TABLE Area_A (날짜 TEXT, A2011011 REAL)",
                               "INSERT INTO Area_A VALUES ('2026-03-01 23:59:59', 1)",
                               "INSERT INTO Area_A VALUES ('2026-03-02 11:50:00', 2)",
                               "INSERT INTO Area_A VALUES ('2026-02-28 12:00:00', 3)"}},
                             {"B", {"CREATE TABLE Area_B (날짜 TEXT, B2011011 REAL)"}},
                             {"G",
                              {"CREATE TABLE Area_G (날짜 TEXT, G0511011 REAL)",
                               "INSERT INTO Area_G VALUES ('2026-03-01 08:05:30', 1)"}}});
        TestMainWindow window;
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
        window.connect(site.folder());
        const QDateTime after = QDateTime::currentDateTime();
        StatusBoardWindow* board = window.main().latestStatusBoard();
        QVERIFY(settled(board));
        window.main().show();

        auto latestOf = [&](const QString& page) {
            QWidget* widget = board->findChild<QWidget*>(page);
            return widget ? widget->findChild<QLabel*>(QStringLiteral("latestReadingLabel")) : nullptr;
        };
        const QStringList pages{"areaAPage", "areaBPage", "areaCPage", "areaGPage"};
        const QStringList texts{"최근 데이터: 2026-03-02 11:50:00", "최근 데이터: 없음", "최근 데이터: 없음",
                                "최근 데이터: 2026-03-01 08:05:30"};
        // A page with a reading also says how old it is (these are long stopped).
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QLabel* label = latestOf(pages[i]);
            QVERIFY2(label, qPrintable(pages[i]));
            if (texts[i].endsWith(QStringLiteral("없음")))
                QCOMPARE(label->text(), texts[i]);
            else
                QCOMPARE(label->text().section(QStringLiteral(" ("), 0, 0), texts[i]);
        }

        auto* refreshed = board->findChild<QLabel*>(QStringLiteral("refreshTimeLabel"));
        QVERIFY(refreshed);
        QVERIFY(refreshed->text().startsWith(QStringLiteral("갱신: ")));
        const QDateTime shown = parseDateTimeText(refreshed->text().mid(4));
        QVERIFY2(shown >= before && shown <= after, qPrintable(refreshed->text()));

        // Both are in sight and not cut.
        for (QLabel* label : {refreshed, latestOf("areaAPage")}) {
            QVERIFY(label->isVisible());
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
            QVERIFY(label->fontMetrics().height() <= label->contentsRect().height());
        }

        // The next refresh reads the newer row.
        site.exec("ST_Data", {"INSERT INTO Area_A VALUES ('2026-03-02 12:00:05', 4)"});
        window.main().refreshStatusBoard();
        QVERIFY(settled(board));
        QCOMPARE(latestOf("areaAPage")->text().section(QStringLiteral(" ("), 0, 0),
                 QStringLiteral("최근 데이터: 2026-03-02 12:00:05"));
        QCOMPARE(latestOf("areaBPage")->text(), QStringLiteral("최근 데이터: 없음"));
    }

    void missingAreaTableStopsTheRefresh() {
        TestSite site;
        site.addEmptyDatabases();
        addAreaTables(site, {{"C",
                              {"CREATE TABLE Area_C (날짜 TEXT, C0311011 REAL)",
                               "INSERT INTO Area_C VALUES ('2026-03-01 00:00:00', 3.25)"}},
                             {"D", {}},
                             {"G",
                              {"CREATE TABLE Area_G (날짜 TEXT, G0511011 REAL)",
                               "INSERT INTO Area_G VALUES ('2026-03-01 00:00:00', 1)"}}});
        TestMainWindow window;
        window.connect(site.folder());
        StatusBoardWindow* board = window.main().latestStatusBoard();
        QVERIFY(settled(board));
        QCOMPARE(window.dialogs().errors.size(), 1);
        QVERIFY(window.dialogs().errors.first().contains("Area_D"));
        QCOMPARE(cellText(*board, "C0311011"), QStringLiteral("3.25"));
        QCOMPARE(cellText(*board, "G0511011"), QStringLiteral("0.00"));

        // Each tick tries again and reports again, once; a tick while a refresh is on its way replaces it
        // rather than adding a report.
        window.main().refreshStatusBoard();
        QVERIFY(settled(board));
        QCOMPARE(window.dialogs().errors.size(), 2);
        window.main().refreshStatusBoard();
        window.main().refreshStatusBoard();
        QVERIFY(settled(board));
        QCOMPARE(window.dialogs().errors.size(), 3);
    }

    void openingWhileDisconnectedClosesTheBoard() {
        TestSite site;
        site.addEmptyDatabases();
        site.exec("Sensor_ID", {"INSERT INTO Area VALUES ('A', 'Aye')"});
        addAreaTables(site, {});
        TestMainWindow window;
        window.connect(site.folder());
        window.main().disconnectFromServer();
        window.dialogs().clear();

        // Nothing is reopened behind the user's back: the board says so and gives up.
        MainWindow& main = window.main();
        QCOMPARE(main.openStatusBoard(), nullptr);
        QCOMPARE(window.dialogs().messages, QStringList{kNotConnected});
        QVERIFY(window.dialogs().errors.isEmpty());
        QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 1); // only the board of the login
    }

    void openingBeforeAnyLoginReportsTheCatalogueError() {
        TestMainWindow window;
        QWidget* board = window.main().openStatusBoard();
        QVERIFY(board);
        QCOMPARE(window.dialogs().errors.size(), 1);
        QVERIFY(window.dialogs().messages.isEmpty());
        QCOMPARE(qobject_cast<StatusBoardWindow*>(board)->cell("A2011011")->text(), QStringLiteral("0"));
        // Nothing was read: no refresh time either.
        QCOMPARE(board->findChild<QLabel*>(QStringLiteral("refreshTimeLabel"))->text(),
                 QStringLiteral("갱신: 없음"));
    }

    void timerRefreshesOnlyTheBoardOpenedLast() {
        TestSite site;
        site.addEmptyDatabases();
        addAreaTables(site, {{"G",
                              {"CREATE TABLE Area_G (날짜 TEXT, G0511011 REAL)",
                               "INSERT INTO Area_G VALUES ('2026-03-01 00:00:00', 1)"}}});
        TestMainWindow window;
        window.connect(site.folder(), 1);
        QPointer<StatusBoardWindow> first = window.main().latestStatusBoard();
        window.main().openStatusBoard();
        QPointer<StatusBoardWindow> second = window.main().latestStatusBoard();
        QVERIFY(first && second && first != second);
        QVERIFY(settled(first) && settled(second));

        site.exec("ST_Data", {"INSERT INTO Area_G VALUES ('2026-03-02 00:00:00', 2)"});
        window.main().refreshStatusBoard();
        QVERIFY(settled(second));
        QCOMPARE(cellText(*first, "G0511011"), QStringLiteral("1"));
        QCOMPARE(cellText(*second, "G0511011"), QStringLiteral("2"));

        // Closing the board ends its refreshes; ticks then do nothing.
        qobject_cast<QWidget*>(second->parent())->close();
        QTRY_VERIFY(!second);
        QVERIFY(!window.main().latestStatusBoard());
        site.exec("ST_Data", {"INSERT INTO Area_G VALUES ('2026-03-03 00:00:00', 3)"});
        window.main().refreshStatusBoard();
        QVERIFY(!first->refreshRunner()->isBusy());
        QCOMPARE(cellText(*first, "G0511011"), QStringLiteral("1"));
        QVERIFY(window.dialogs().errors.isEmpty());
    }

    void noRefreshStartsWhileItsErrorReportIsOpen() {
        TestSite site;
        site.addEmptyDatabases();
        addAreaTables(site, {{"A", {}}});
        TestMainWindow window;

        // The error report lets the refresh timer tick while it is open.
        MainWindow* main = nullptr;
        int errors = 0;
        window.dialogs().onError = [&] {
            ++errors;
            if (main)
                main->refreshStatusBoard();
        };
        window.connect(site.folder());
        QVERIFY(settled(window.main().latestStatusBoard()));
        QCOMPARE(errors, 1);

        main = &window.main();
        window.main().refreshStatusBoard();
        // A refresh started by the tick during the report would still be on its way here.
        QVERIFY(settled(window.main().latestStatusBoard()));
        QCOMPARE(errors, 2); // one per tick, none from the tick during the report
    }

    // While the reads wait, the window goes on: events are handled, the board says it is busy and keeps
    // its last values; closing the board ends the wait without a report or a crash.
    void stalledRefreshLeavesTheWindowFreeAndEndsWithTheBoard() {
        TestSite site;
        site.addEmptyDatabases();
        addAreaTables(site, {{"G",
                              {"CREATE TABLE Area_G (날짜 TEXT, G0511011 REAL)",
                               "INSERT INTO Area_G VALUES ('2026-03-01 00:00:00', 1)"}}});
        TestMainWindow window;
        window.connect(site.folder());
        QPointer<StatusBoardWindow> board = window.main().latestStatusBoard();
        QVERIFY(settled(board));
        window.main().show();
        QProgressBar* progress = window.context().statusBar().progressBar();

        HeldReads stall(window, site.folder(), QStringLiteral("Area_"), 3);
        stall.write({"INSERT INTO Area_G VALUES ('2026-03-02 00:00:00', 2)"});
        window.main().refreshStatusBoard();
        bool windowTurned = false;
        QTimer::singleShot(0, [&] { windowTurned = true; });
        QTRY_VERIFY(windowTurned);
        QTest::qWait(100);
        QVERIFY(board->refreshRunner()->isBusy());
        QCOMPARE(board->cursor().shape(), Qt::BusyCursor);
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->maximum(), 0); // a moving bar: the amount is not known
        QCOMPARE(cellText(*board, "G0511011"), QStringLiteral("1"));
        window.main().resize(900, 700);
        QCOMPARE(window.main().size(), QSize(900, 700));

        qobject_cast<QMdiSubWindow*>(board->parentWidget())->close();
        QTRY_VERIFY(!board);
        QVERIFY(progress->maximum() > 0);
        stall.release();
        // A new board reads what the stalled one would have shown; nothing came from the closed one.
        window.main().openStatusBoard();
        QVERIFY(settled(window.main().latestStatusBoard()));
        QCOMPARE(cellText(*window.main().latestStatusBoard(), "G0511011"), QStringLiteral("2"));
        QVERIFY(window.dialogs().errors.isEmpty());
    }

    // A tick while a refresh waits replaces it: the board shows the newer refresh and never the result of
    // the one it replaced, whenever that ends.
    void replacedRefreshIsNeverShown() {
        TestSite site;
        site.addEmptyDatabases();
        addAreaTables(site, {{"G",
                              {"CREATE TABLE Area_G (날짜 TEXT, G0511011 REAL)",
                               "INSERT INTO Area_G VALUES ('2026-03-01 00:00:00', 1)"}}});
        TestMainWindow window;
        window.connect(site.folder());
        StatusBoardWindow* board = window.main().latestStatusBoard();
        QVERIFY(settled(board));
        QList<QPair<quint64, TaskOutcome>> endings;
        connect(board->refreshRunner(), &TaskRunner::workerEnded,
                [&](quint64 generation, TaskOutcome outcome) {
                    endings.append({generation, outcome});
                });

        HeldReads stall(window, site.folder(), QStringLiteral("Area_"), 2.5);
        const int requestsBefore = TestMainWindow::throughSqlServer() ? window.server()->requestCount() : 0;
        window.main().refreshStatusBoard();
        const quint64 replaced = board->refreshRunner()->generation();
        // Through the server the replaced refresh has sent its read before the newer one starts; on the
        // site files it cannot read before the lock goes, whether it waits on it yet or not.
        if (TestMainWindow::throughSqlServer())
            QTRY_VERIFY(window.server()->requestCount() > requestsBefore);
        stall.write({"INSERT INTO Area_G VALUES ('2026-03-02 00:00:00', 2)"});
        stall.release();
        window.main().refreshStatusBoard();
        QVERIFY(settled(board));
        QCOMPARE(cellText(*board, "G0511011"), QStringLiteral("2"));

        // What the replaced refresh reads now would differ from what is shown.
        site.exec("ST_Data", {"INSERT INTO Area_G VALUES ('2026-03-03 00:00:00', 3)"});
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(endings.cbegin(), endings.cend(), [&](const auto& e) { return e.first == replaced; }),
            kWaitMs);
        QCOMPARE(cellText(*board, "G0511011"), QStringLiteral("2"));
        QVERIFY(window.dialogs().errors.isEmpty());
    }

    // A refresh that a newer one replaces is cancelled where it waits: the server holds its statement
    // until the client cancels it (and the query timeout is far off), so it can only end through the
    // cancel. The board reports nothing for the cancel it asked for and shows the newer refresh.
    void replacedRefreshIsCancelledWhereItWaits() {
        TestSite site;
        site.addEmptyDatabases();
        addAreaTables(site, {{"G",
                              {"CREATE TABLE Area_G (날짜 TEXT, G0511011 REAL)",
                               "INSERT INTO Area_G VALUES ('2026-03-01 00:00:00', 1)"}}});
        TestMainWindow window;
        window.connect(site.folder());
        StatusBoardWindow* board = window.main().latestStatusBoard();
        QVERIFY(settled(board));
        QList<QPair<quint64, TaskOutcome>> endings;
        connect(board->refreshRunner(), &TaskRunner::workerEnded,
                [&](quint64 generation, TaskOutcome outcome) {
                    endings.append({generation, outcome});
                });

        HeldReads stall(window, site.folder(), QStringLiteral("Area_"), -1);
        const int requestsBefore = TestMainWindow::throughSqlServer() ? window.server()->requestCount() : 0;
        window.main().refreshStatusBoard();
        const quint64 replaced = board->refreshRunner()->generation();
        // Through the server the replaced refresh's read has been sent, so it can only end through the
        // cancel; on the site files it cannot read before the lock goes, whether it waits on it yet or not.
        if (TestMainWindow::throughSqlServer())
            QTRY_VERIFY(window.server()->requestCount() > requestsBefore);
        stall.write({"INSERT INTO Area_G VALUES ('2026-03-02 00:00:00', 2)"});
        stall.release();
        window.main().refreshStatusBoard();
        QTRY_VERIFY_WITH_TIMEOUT(endings.contains({replaced, TaskOutcome::Cancelled}), kWaitMs);
        QVERIFY(settled(board));
        QCOMPARE(cellText(*board, "G0511011"), QStringLiteral("2"));
        QVERIFY(window.dialogs().errors.isEmpty());
    }
};

QTEST_MAIN(BoardTest)
#include "test_board.moc"
