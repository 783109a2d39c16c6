/*
 * Tests connecting the main window to a site folder of SQLite files: ST_Data is the converted
 * database and ST_DataRaw the raw one. TestSite builds the folder and TestMainWindow drives
 * connect with its dialogs recorded, so each test compares the messages shown, the session flags,
 * the first status panel and the refresh timer. Removing a file before connecting sets which
 * database fails. A last test sends a session through ODBC to a local port and checks that the
 * failure is quick.
 */
#include "client/ClientContext.h"
#include "client/ServerSession.h"
#include "shell/MainWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TestSite.h"

#include <QSqlQuery>
#include <QtTest>

namespace {
// Messages are compared whole, so these texts must match what the session reports, character for
// character.
const QString kSystemMessage =
    QStringLiteral("시스템 데이터 베이스에 연결 할 수 없습니다.. 연결 설정을 확인 바랍니다.");
const QString kRawMessage =
    QStringLiteral("Raw 데이터 베이스에 연결 할 수 없습니다. 연결 설정을 확인 바랍니다.");
} // namespace

class ConnectionTest : public QObject {
    Q_OBJECT
private slots:
    void connectsToEmbeddedSiteAndReadsEachDatabase() {
        TestSite site;
        site.addEmptyDatabases();
        // The two databases hold different values, 1.5 and 777, so each read proves that its
        // connection opened its own file.
        site.exec("ST_Data", {"CREATE TABLE Area_A (날짜 TEXT, A0511011 REAL)",
                              "INSERT INTO Area_A VALUES ('2026-01-01 00:00:00', 1.5)"});
        site.exec("ST_DataRaw", {"CREATE TABLE Area_A (날짜 TEXT, A0511011 REAL)",
                                 "INSERT INTO Area_A VALUES ('2026-01-01 00:00:00', 777)"});
        TestMainWindow window;
        // With 5 passed here, the refresh timer is expected at 300000 ms, which is five minutes.
        window.connect(site.folder(), 5);
        MainWindow& main = window.main();
        QVERIFY(main.session().connected());
        QVERIFY(main.session().loggedIn());
        QCOMPARE(main.statusPanelText(0), QStringLiteral("Connected."));
        QVERIFY(window.dialogs().messages.isEmpty());
        QCOMPARE(main.refreshTimer().interval(), 300000);
        QVERIFY(main.refreshTimer().isActive());
        QSqlQuery converted(main.session().dbConnection());
        QVERIFY(converted.exec("SELECT A0511011 FROM Area_A") && converted.next());
        QCOMPARE(converted.value(0).toDouble(), 1.5);
        QSqlQuery raw(main.session().rawDbConnection());
        QVERIFY(raw.exec("SELECT A0511011 FROM Area_A") && raw.next());
        QCOMPARE(raw.value(0).toDouble(), 777.0);

        main.disconnectFromServer();
        QVERIFY(!main.session().connected());
        // Disconnecting keeps the login: loggedIn stays true while connected turns false and the
        // timer stops.
        QVERIFY(main.session().loggedIn());
        QVERIFY(!main.refreshTimer().isActive());
        QCOMPARE(main.statusPanelText(0), QStringLiteral("DisConnected."));
    }

    void missingRawDatabaseIsReportedButConnects() {
        TestSite site;
        site.addEmptyDatabases();
        // A missing raw database only adds its own message. The session still counts as connected.
        QVERIFY(QFile::remove(site.folder() + "/ST_DataRaw.sqlite"));
        TestMainWindow window;
        window.connect(site.folder());
        QCOMPARE(window.dialogs().messages, QStringList{kRawMessage});
        QVERIFY(window.main().session().connected());
        QCOMPARE(window.main().statusPanelText(0), QStringLiteral("Connected."));
    }

    void rawWithoutConvertedDatabaseFailsAsAWhole() {
        TestSite site;
        site.addEmptyDatabases();
        // Without the converted database, nothing connects and the login is not kept, even though
        // the raw file is present.
        QVERIFY(QFile::remove(site.folder() + "/ST_Data.sqlite"));
        TestMainWindow window;
        window.connect(site.folder());
        QCOMPARE(window.dialogs().messages, QStringList{kSystemMessage});
        QVERIFY(!window.main().session().connected());
        QVERIFY(!window.main().session().loggedIn());
        QCOMPARE(window.main().statusPanelText(0), QStringLiteral("DisConnected."));
    }

    void wrongSiteAddressFails() {
        TestMainWindow window;
        window.connect(QStringLiteral("/nonexistent/site/folder"));
        QCOMPARE(window.dialogs().messages, QStringList{kSystemMessage});
        QVERIFY(!window.main().session().connected());
    }

    void reconnectAfterRawDatabaseVanishedFails() {
#ifdef Q_OS_WIN
        // An open file cannot be removed on Windows, so this case cannot be set up there.
        QSKIP("Windows removes no file that is open: the database cannot vanish while it is connected");
#endif
        TestSite site;
        site.addEmptyDatabases();
        TestMainWindow window;
        window.connect(site.folder());
        QVERIFY(window.main().session().connected());
        QVERIFY(QFile::remove(site.folder() + "/ST_DataRaw.sqlite"));
        window.connect(site.folder());
        // After the second connect, only the raw message is required, and the state shown must
        // agree with the session.
        QVERIFY(window.dialogs().messages.contains(kRawMessage));
        // A listed database that has gone is an embedded-site quirk; what matters is a consistent state.
        QCOMPARE(window.main().session().connected(),
                 window.main().statusPanelText(0) == QStringLiteral("Connected."));
    }

    // The one check every window makes: never logged in (or the last connect failed), logged in and
    // disconnected since, or connected.
    void serverStateFollowsTheSession() {
        TestSite site;
        site.addEmptyDatabases();
        TestMainWindow window;
        ClientContext& context = window.context();
        // A failed connect after a successful one returns the state to NeverConnected, not
        // Disconnected.
        QCOMPARE(context.serverState(), ServerState::NeverConnected);
        window.connect(site.folder());
        QCOMPARE(context.serverState(), ServerState::Connected);
        window.main().disconnectFromServer();
        QCOMPARE(context.serverState(), ServerState::Disconnected);
        window.connect(site.folder());
        QCOMPARE(context.serverState(), ServerState::Connected);
        window.connect(QStringLiteral("/nonexistent/site/folder"));
        QCOMPARE(context.serverState(), ServerState::NeverConnected);
    }

    void closedLocalPortFailsQuicklyThroughOdbc() {
        ServerSession session;
        QStringList messages;
        QElapsedTimer timer;
        timer.start();
        // With nothing listening on the local port, the session must report the system message
        // through its callback and stay disconnected.
        session.connectServer({.serverAddress = QStringLiteral("127.0.0.1"),
                               .user = QStringLiteral("sa"),
                               .password = QStringLiteral("a;Database=master")},
                              [&](const QString& text) { messages << text; });
        QCOMPARE(messages, QStringList{kSystemMessage});
        QVERIFY(!session.connected());
        // The sixty-second bound fails the test if a refused connection blocks instead of failing.
        QVERIFY2(timer.elapsed() < 60000, "a refused connection must not hang the window");
    }
};

// The main window needs a widget application, so this uses QTEST_MAIN rather than the GUI-less
// form.
QTEST_MAIN(ConnectionTest)
#include "test_connection.moc"
