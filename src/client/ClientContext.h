#pragma once

#include "client/SettingsStore.h"
#include "levels/LevelSettings.h"
#include "levels/LevelSummary.h"

#include <memory>
#include <QString>

class QProgressBar;
class RegistryStore;
class ServerSession;
class QWidget;
class UserDialogs;

// The main window's status bar as the windows see it, one method per panel, from left to right.
class StatusBarPanels {
public:
    virtual ~StatusBarPanels() = default;
    // Panel 0: "Connected." or "DisConnected.".
    virtual void showConnectionState(const QString& text) = 0;
    // Panel 1: the time of the latest reading the chart window shows (empty when none).
    virtual void showLatestReadingTime(const QString& text) = 0;
    // Panel 2: the progress of the window's work under way.
    virtual QProgressBar* progressBar() const = 0;
    // Panel 3: the node selected in the chart window's sensor tree.
    virtual void showSelectedNode(const QString& text) = 0;
    // The status board's count of channels in alert, in alarm and stale; shown where the frame has room.
    virtual void showLevelSummary(const LevelSummary& summary) { (void)summary; }
};

// The per-user settings of the program: the stored connection values and limits, loaded at start-up and
// written back through the store.
class ClientSettings {
public:
    ClientSettings(std::unique_ptr<RegistryStore> registry, QString defaultPassword);
    ~ClientSettings();

    StoredSettings& values() { return values_; }
    // The user's store, for settings a window keeps of its own.
    RegistryStore& registry() { return *registry_; }
    const StoredSettings& values() const { return values_; }

    void load(const SettingsFeedback& feedback);
    // Writes Limit, VLimitX, VLimitY and VLimitZ; false and a reason when they could not be written.
    // A store that cannot be written (a key the user may only read) is said once: a later failure gives
    // false with no reason, until a save works again.
    bool saveLimits(QString* error);
    bool saveConnection(QString* error);

private:
    bool sayFailureOnce(bool saved, QString* error);

    std::unique_ptr<RegistryStore> registry_;
    SettingsStore store_;
    StoredSettings values_;
    bool failureSaid_ = false;
};

// Where the session stands, the one check a window makes before it reads.
enum class ServerState {
    NeverConnected, // no connect has succeeded yet, or the last one failed
    Disconnected,   // logged in once, the connections closed since
    Connected,      // the connections of the last connect are open
};

// What every window is given: the server session, the settings, the status bar, the modal seam and the
// chart settings file. The main window owns it and hands the same context to each window it opens.
class ClientContext {
public:
    ClientContext(ServerSession& session, ClientSettings& settings, UserDialogs& dialogs,
                  StatusBarPanels& statusBar, QString chartSettingsPath)
        : session_(session), settings_(settings), dialogs_(dialogs), statusBar_(statusBar),
          chartSettingsPath_(std::move(chartSettingsPath)) {}

    ServerSession& session() const { return session_; }
    ClientSettings& settings() const { return settings_; }
    UserDialogs& dialogs() const { return dialogs_; }
    StatusBarPanels& statusBar() const { return statusBar_; }
    // The INI file of chart ranges, series colours and base dates.
    const QString& chartSettingsPath() const { return chartSettingsPath_; }

    ServerState serverState() const;

    // Writes the limits and reports a failure through the error report.
    void saveLimits(QWidget* parent) const;

    // The alert and alarm levels and the freshness rule the windows share, kept in an INI file beside the
    // chart settings.
    LevelBook& levelBook() const;
    // The level settings; values the file held but that could not be read are reported (once per run)
    // through the error report.
    const LevelSettings& levelSettings(QWidget* parent) const;

private:
    ServerSession& session_;
    ClientSettings& settings_;
    UserDialogs& dialogs_;
    StatusBarPanels& statusBar_;
    QString chartSettingsPath_;
    mutable std::unique_ptr<LevelBook> levelBook_;
};
