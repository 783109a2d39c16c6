/*
 * Drives the main window through a harness that records dialogs instead of showing them, checking
 * where MDI child windows land, the start-up state, action captions and hints, menu order, view
 * lookup by name, help without a help file, and when connection settings get saved. Each test
 * builds its own TestMainWindow, and those that need data connect it to a TestSite folder holding
 * empty databases. The layout tests first show the window at a fixed normal size through shownAt,
 * because every child frame is checked against the MDI viewport of that size.
 */
#include "client/ServerSession.h"
#include "shell/MainWindow.h"
#include "status/StatusBoardWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TestSite.h"

#include <functional>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// The main window shown as a normal window of the given size.
bool shownAt(MainWindow& main, QSize size) {
    // Clearing the state first lets the resize below take effect even if the window had been
    // maximised.
    main.setWindowState(Qt::WindowNoState);
    main.show();
    main.resize(size);
    // Returns false when the window is never exposed, so callers wrap it in QVERIFY before reading
    // any geometry.
    return QTest::qWaitForWindowExposed(&main);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // At 1366 x 768 every window opened one after the other lies wholly inside the visible MDI area.
    void newWindowsOpenInsideTheMdiArea() {
        // Empty databases are enough for connect to succeed; no readings are needed for layout.
        TestSite site;
        site.addEmptyDatabases();
        TestMainWindow window;
        MainWindow& main = window.main();
        QVERIFY(shownAt(main, QSize(1366, 768)));
        // Data search is opened twice below; the count check asks only for four frames, so a
        // second open that reuses the first search window still passes.
        window.connect(site.folder());
        main.openSensorChart();
        main.openDataSearch();
        main.openDisplacementProfile();
        main.openDataSearch();
        // Sub-windows are children of the viewport, so their geometry and this rect share one
        // coordinate system.
        const QRect area = main.mdiArea()->viewport()->rect();
        const auto frames = main.mdiArea()->subWindowList();
        QVERIFY(frames.size() >= 4);
        for (QMdiSubWindow* frame : frames)
            // A maximised child hides the area's frame: the viewport is a pixel taller while it is there.
            QVERIFY2(area.adjusted(0, 0, 0, 1).contains(frame->geometry()),
                     qPrintable(frame->windowTitle() + QStringLiteral(" at %1,%2 %3x%4")
                                                           .arg(frame->x())
                                                           .arg(frame->y())
                                                           .arg(frame->width())
                                                           .arg(frame->height())));

        // A window moved out of sight comes back whole when chosen from "윈도우".
        QMdiSubWindow* first = frames.front();
        // With the top-left corner 50 by 30 pixels short of the bottom-right corner, nearly all of
        // the frame lies outside the visible area.
        first->move(area.width() - 50, area.height() - 30);
        QMenu* windows = nullptr;
        // The menu is found by its visible title, so a changed caption makes the QVERIFY below
        // fail.
        for (QAction* menu : main.menuBar()->actions())
            if (menu->text() == QStringLiteral("윈도우"))
                windows = menu->menu();
        QVERIFY(windows);
        // Emitting aboutToShow lets the menu build its window list as it would when the user opens
        // it, before the entries are searched.
        emit windows->aboutToShow();
        for (QAction* item : windows->actions())
            if (item->text() == first->windowTitle()) {
                item->trigger();
                break;
            }
        // Choosing the entry must both bring the frame wholly back into the area and make it the
        // active one.
        QVERIFY(area.contains(first->geometry()));
        QCOMPARE(main.mdiArea()->activeSubWindow(), first);
    }

    // Over a maximised active view every kind of window opens as a normal window inside the area, and a
    // login again over a maximised board brings a board of its own size; the progress panel reads empty
    // whenever nothing is waiting.
    void newWindowsOpenNormalOverAMaximisedView() {
        TestSite site;
        site.addEmptyDatabases();
        TestMainWindow window;
        MainWindow& main = window.main();
        QVERIFY(shownAt(main, QSize(1600, 1000)));
        // The progress panel must read empty before anything has been asked of the server.
        auto* progress = main.findChild<QProgressBar*>(QStringLiteral("StatusPanel2"));
        QCOMPARE(progress->text(), QString());
        window.connect(site.folder());
        const QRect area = main.mdiArea()->viewport()->rect();
        // Each entry opens one kind of view; the loop maximises whatever is active before each
        // open, so every kind opens over a maximised view, including the one opened in the round
        // before.
        const std::pair<const char*, std::function<QWidget*()>> kinds[] = {
            {"chart", [&] { return main.openSensorChart(); }},
            {"search", [&] { return main.openDataSearch(); }},
            {"displacement", [&] { return main.openDisplacementProfile(); }},
            {"board", [&] { return main.openStatusBoard(); }},
        };
        for (const auto& [name, open] : kinds) {
            QMdiSubWindow* active = main.mdiArea()->activeSubWindow();
            QVERIFY(active);
            active->showMaximized();
            QWidget* view = open();
            QVERIFY2(view, name);
            // Views are wrapped in a QMdiSubWindow, so geometry and maximised state are read from
            // the parent frame.
            auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
            // Lets pending show and geometry events reach the new frame before its state is
            // checked.
            QApplication::processEvents();
            QVERIFY2(!frame->isMaximized(), name);
            // A maximised child hides the area's frame: the viewport is a pixel taller while it is there.
            QVERIFY2(area.adjusted(0, 0, 0, 1).contains(frame->geometry()),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                    .arg(name)
                                    .arg(frame->x())
                                    .arg(frame->y())
                                    .arg(frame->width())
                                    .arg(frame->height())
                                    .arg(area.width())
                                    .arg(area.height())));
            // Being smaller than the area in at least one direction shows the frame kept a normal
            // size instead of taking the whole area.
            QVERIFY2(frame->width() < area.width() || frame->height() < area.height(), name);
        }

        // Maximising the latest board and making it active sets up a second login over a maximised
        // board.
        QMdiSubWindow* board = qobject_cast<QMdiSubWindow*>(main.latestStatusBoard()->parentWidget());
        main.mdiArea()->setActiveSubWindow(board);
        board->showMaximized();
        window.connect(site.folder());
        QMdiSubWindow* again = qobject_cast<QMdiSubWindow*>(main.latestStatusBoard()->parentWidget());
        // A new login must add a new board frame, not reuse the maximised one.
        QVERIFY(again != board);
        QApplication::processEvents();
        QVERIFY(!again->isMaximized());
        QVERIFY2(area.adjusted(0, 0, 0, 1).contains(again->geometry()),
                 qPrintable(QStringLiteral("board at %1,%2 %3x%4")
                                .arg(again->x())
                                .arg(again->y())
                                .arg(again->width())
                                .arg(again->height())));
        // The new board must be narrower than the area, so it has its own size rather than the
        // maximised one.
        QVERIFY(again->width() < area.width());
        // QTRY_COMPARE waits, since the panel may still show text right after the login and must
        // empty once nothing is waiting.
        QTRY_COMPARE(progress->text(), QString());
    }

    // Before any connection the title, the first status panel, both session flags and the refresh
    // timer all show the disconnected state.
    void startsDisconnected() {
        TestMainWindow window;
        QCOMPARE(window.main().windowTitle(), QStringLiteral("Geovantrix For QTX4820K(Client)"));
        QCOMPARE(window.main().statusPanelText(0), QStringLiteral("DisConnected."));
        QVERIFY(!window.main().session().connected());
        QVERIFY(!window.main().session().loggedIn());
        QVERIFY(!window.main().refreshTimer().isActive());
    }

    // The comparison is exact: the displacement menu caption ends in a space and the toolbar
    // caption holds a line break, so both must be kept as they are.
    void itemsTakeCaptionAndHintFromActionsOnlyWhereTheyHaveNone_data() {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("menu chart") << "sensorChartMenuItem"
                                    << "챠트 보기"
                                    << "챠트보기";
        QTest::newRow("menu search") << "dataSearchMenuItem"
                                     << "데이터 검색"
                                     << "데이터 보기";
        QTest::newRow("menu profiles") << "displacementMenuItem"
                                       << "변위 챠트(지중경사) "
                                       << "변위 챠트 (지중경사) 보기";
        QTest::newRow("toolbar data") << "dataSearchButton"
                                      << "데이터 보기"
                                      << "Static 데이터 보기";
        QTest::newRow("toolbar connect") << "connectButton"
                                         << "연결 하기"
                                         << "데이터 서버 연결 하기";
        QTest::newRow("toolbar profiles") << "displacementButton"
                                          << "변위 챠트\n(지중경사)"
                                          << "변위 챠트 (지중경사) 보기";
    }
    void itemsTakeCaptionAndHintFromActionsOnlyWhereTheyHaveNone() {
        QFETCH(QString, component);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        TestMainWindow window;
        auto* item = window.main().findChild<QAction*>(component);
        QVERIFY(item);
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->statusTip(), hint);
    }

    // Menu bar actions come back in display order, so this checks the left-to-right order of the
    // menus.
    void menusAreInOrder() {
        TestMainWindow window;
        QStringList titles;
        for (QAction* menu : window.main().menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, (QStringList{"파일", "보기", "데이터베이스", "윈도우", "도움말"}));
    }

    // Both views share one object name, so findView must choose between them.
    void viewsOpenAsNormalChildrenAndClearTheirReference() {
        TestMainWindow window;
        MainWindow& main = window.main();
        auto* first = new QWidget;
        first->setObjectName("FTestView");
        QMdiSubWindow* firstWindow = main.addView(first);
        // A maximised first view checks that the second still opens as a normal child.
        firstWindow->showMaximized();
        // QPointer becomes null once the closed frame deletes its view, which QTRY_VERIFY waits
        // for.
        QPointer<QWidget> latest = new QWidget;
        latest->setObjectName("FTestView");
        QMdiSubWindow* secondWindow = main.addView(latest);
        QVERIFY(!secondWindow->isMaximized());
        // With two views of one name, findView returns the one added last.
        QCOMPARE(main.findView("FTestView"), latest.data());
        secondWindow->close();
        QTRY_VERIFY(latest.isNull());
        // Once the latest view is gone, the lookup falls back to the first; a name never added
        // gives nullptr.
        QCOMPARE(main.findView("FTestView"), first);
        QCOMPARE(main.findView("displacementProfileWindow"), nullptr);
    }

    // Help is the program's name with ".chm" in the working folder. Missing there, the program says so
    // itself (no system window that would block), also when a file of that name lies beside the program.
    void helpWithoutFileInTheWorkingFolderSaysSo_data() {
        QTest::addColumn<bool>("besideProgram");
        QTest::newRow("nowhere") << false;
        QTest::newRow("only beside the program") << true;
    }
    void helpWithoutFileInTheWorkingFolderSaysSo() {
        QFETCH(bool, besideProgram);
        // A test binary named test_main_window, for example, looks for test_main_window.chm.
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".chm";
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        // Opening the file for writing is enough to create an empty file beside the program.
        if (besideProgram) {
            QFile file(beside);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The guard removes the file however the test ends, so a later run starts without it.
        const auto removeBeside = qScopeGuard([&] { QFile::remove(beside); });
        QTemporaryDir workingFolder;
        const QString before = QDir::currentPath();
        // An empty temporary working folder makes sure no help file lies there; the guard below
        // puts the old folder back.
        QVERIFY(QDir::setCurrent(workingFolder.path()));
        const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });

        TestMainWindow window;
        window.main().openHelp();
        // Exactly one message and no error: missing help is told to the user, not reported as a
        // failure.
        QCOMPARE(window.dialogs().messages.size(), 1);
        const QString message = window.dialogs().messages.constFirst();
        QVERIFY2(message.startsWith(QStringLiteral("도움말 파일이 없습니다.")), qPrintable(message));
        // The message names the full path in the working folder with native separators, even when
        // a file lies beside the program.
        QVERIFY2(message.contains(QDir::toNativeSeparators(QDir(workingFolder.path()).filePath(name))),
                 qPrintable(message));
        QVERIFY(window.dialogs().errors.isEmpty());
    }

    void connectSavesSettingsOnlyAfterSuccess() {
        TestMainWindow window;
        // A folder that does not exist makes the connect fail, so nothing may be saved here.
        window.connect(QStringLiteral("/no/such/site"));
        QVERIFY(!window.main().session().connected());
        TestSite site;
        site.addEmptyDatabases();
        // This connect passes 1; the refresh interval checked below is 60000 ms.
        window.connect(site.folder(), 1);
        QVERIFY(window.main().session().connected());
        // The saved server address must equal what the harness recorded last, the address of the
        // connect that succeeded.
        QCOMPARE(window.main().settings().serverAddress, window.lastServerAddress());
        QCOMPARE(window.main().refreshTimer().interval(), 60000);
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
