#include "support/TestSite.h"

#include "client/ServerSession.h"
#include "platform/BundledFonts.h"
#include "platform/RegistryStore.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "status/StatusBoardWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TdsTestServer.h"
#include "work/TaskRunner.h"

#include <cstdio>
#include <cstdlib>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

TestSite::TestSite() {
    QVERIFY(dir_.isValid());
}

void TestSite::exec(const QString& database, const QStringList& statements) {
    const QString name = QStringLiteral("test-site-writer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(folder()).filePath(database + QStringLiteral(".sqlite")));
        if (!db.open())
            qFatal("cannot open test database: %s", qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (!query.exec(statement))
                qFatal("test statement failed: %s\n%s", qPrintable(statement),
                       qPrintable(query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void TestSite::addEmptyDatabases() {
    exec(QStringLiteral("Sensor_ID"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS Area (ID TEXT, 지역 TEXT)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS Position_Name (ID INTEGER, Name TEXT)"),
          QStringLiteral(
              "CREATE TABLE IF NOT EXISTS Sensor_Type (ID INTEGER, Type TEXT, Count INTEGER, VMin REAL, "
              "VMax REAL, MTime INTEGER, \"Limit\" REAL, ETC INTEGER, Unit TEXT)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS Sensor_Name (ID INTEGER, 지역_ID TEXT, 센서명 TEXT, "
                         "센서타입_ID INTEGER)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS Sensor_Info (센서코드 TEXT, 센서명 TEXT)")});
    exec(QStringLiteral("ST_Data"), {QStringLiteral("PRAGMA user_version = 1")});
    exec(QStringLiteral("ST_DataRaw"), {QStringLiteral("PRAGMA user_version = 1")});
}

TestMainWindow::TestMainWindow() : dialogs_(std::make_unique<RecordingDialogs>()) {
    // The SQL Server run needs the TDS test server, a Python program. Without python3 the whole program
    // is skipped with the reason (CTest's skip code) rather than failing case after case.
    if (throughSqlServer() && TdsTestServer::python().isEmpty()) {
        std::fputs(
            "SKIPPED: the SQL Server run needs python3 for the TDS test server; none is on PATH and no "
            "host launcher is given (GEO_HOST_LAUNCHER)\n",
            stdout);
        std::fflush(stdout);
        std::_Exit(77);
    }
    // The windows are drawn with the program's own fonts, as the program does from its start.
    loadBundledFonts();
    // Keeps the per-user key file and any other user settings out of the real configuration folder.
    QStandardPaths::setTestModeEnabled(true);
    main_ =
        std::make_unique<MainWindow>(fileRegistryStore(QDir(settingsDir_.path()).filePath("registry.json")),
                                     QStringLiteral("dflt"), *dialogs_, chartSettingsPath());
}

TestMainWindow::~TestMainWindow() {
    main_.reset();
    server_.reset();
}

ClientContext& TestMainWindow::context() {
    return main_->context();
}

QString TestMainWindow::chartSettingsPath() const {
    return QDir(settingsDir_.path()).filePath(QStringLiteral("GeovantrixDLSTClient.INI"));
}

bool TestMainWindow::throughSqlServer() {
    return qEnvironmentVariable("GEO_TEST_BACKEND") == QLatin1String("sqlserver");
}

void TestMainWindow::connect(const QString& siteFolder, int refreshMinutes, bool waitForBoard,
                             const std::function<void()>& afterLogin) {
    QString address = siteFolder;
    LoginSettings login;
    if (throughSqlServer() && !QFileInfo(siteFolder).isDir()) {
        // No site, no server: a port where nothing listens.
        address = QStringLiteral("127.0.0.1,1");
    } else if (throughSqlServer()) {
        // The same site served by the TDS test server: the views go through QODBC and FreeTDS.
        if (!server_ || server_->siteFolder() != siteFolder)
            server_ = std::make_unique<TdsTestServer>(siteFolder);
        QVERIFY2(server_->isRunning(), qPrintable(server_->error()));
        login = server_->login();
        address = login.serverAddress;
    }
    lastServerAddress_ = address;
    dialogs_->dialogAnswers.push_back([address, login, refreshMinutes](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("serverEdit"))->setText(address);
        if (!login.serverAddress.isEmpty()) {
            dialog.findChild<QLineEdit*>(QStringLiteral("loginEdit"))->setText(login.user);
            dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(login.password);
        }
        dialog.findChild<QSpinBox*>(QStringLiteral("refreshPeriodSpin"))->setValue(refreshMinutes);
        QMetaObject::invokeMethod(&dialog, "confirmLogin");
        return dialog.result();
    });
    main_->connectToServer();
    if (afterLogin)
        afterLogin();
    // The catalogue comes in on a task of its own; the board opens once it is there.
    QVERIFY(QTest::qWaitFor([this] { return !main_->session().catalogueReading(); }, 30000));
    QCoreApplication::processEvents();
    // The status board that opens after a login reads in the background: its first refresh ends (with
    // whatever it reports) before the test goes on.
    if (StatusBoardWindow* board = main_->latestStatusBoard(); board && waitForBoard)
        QVERIFY(QTest::qWaitFor([board] { return !board->refreshRunner()->isBusy(); }, 30000));
}
