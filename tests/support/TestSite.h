#pragma once

#include <functional>
#include <memory>
#include <QStringList>
#include <QTemporaryDir>

class RecordingDialogs;
class MainWindow;
class ClientContext;
class TdsTestServer;

// A small embedded site in a temporary folder, written by SQL statements of the test's own.
class TestSite {
public:
    TestSite();
    QString folder() const { return dir_.path(); }
    // Runs statements on "<database>.sqlite" in the site folder (created when missing).
    void exec(const QString& database, const QStringList& statements);
    // Adds the standard catalogue tables (empty) to Sensor_ID and empty ST_Data / ST_DataRaw files.
    void addEmptyDatabases();

private:
    QTemporaryDir dir_;
};

// A main window on a private settings file, its login dialog, and recording dialogs; connect() logs on
// to a site folder as the login dialog would.
class TestMainWindow {
public:
    TestMainWindow();
    ~TestMainWindow();
    MainWindow& main() { return *main_; }
    ClientContext& context();
    RecordingDialogs& dialogs() { return *dialogs_; }
    // The chart settings file of this main window (in its private settings folder).
    QString chartSettingsPath() const;
    // Confirms the login dialog with the folder as server address and the refresh period in minutes. With
    // GEO_TEST_BACKEND=sqlserver the folder is served by the TDS test server and the login goes to it.
    // The board that opens reads in the background; unless `waitForBoard` is false, its first read has ended
    // when this returns. `afterLogin` runs once the login has made the session's connections, before any
    // window reads (and so before any worker opens a connection of this login).
    void connect(const QString& siteFolder, int refreshMinutes = 0, bool waitForBoard = true,
                 const std::function<void()>& afterLogin = {});
    // Whether this run of the tests goes through SQL Server (the TDS test server) instead of the files.
    static bool throughSqlServer();
    // The server address the last connect typed into the login dialog.
    const QString& lastServerAddress() const { return lastServerAddress_; }
    // The TDS test server of the last connect through SQL Server, else nullptr.
    TdsTestServer* server() const { return server_.get(); }

private:
    QTemporaryDir settingsDir_;
    std::unique_ptr<RecordingDialogs> dialogs_;
    std::unique_ptr<TdsTestServer> server_;
    QString lastServerAddress_;
    std::unique_ptr<MainWindow> main_;
};
