#pragma once

#include "shell/ServerSession.h"
#include "shell/SettingsStore.h"

#include <memory>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class RegistryStore;
class TFPassword;

// The MDI frame: menu bar, toolbar, status bar, the per-user settings, the three server connections and
// the refresh timer. Every view is opened here as an MDI child and reaches the frame through MainForm.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The registry store and the installation's default password come from outside so tests can use their
    // own.
    TMainForm(std::unique_ptr<RegistryStore> registry, QString defaultPassword, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Connection settings and limits (loaded at start-up).
    StoredSettings& settings() { return settings_; }
    // Writes Limit, VLimitX, VLimitY and VLimitZ; the chart windows call it after each change.
    void SaveLimits();

    ServerSession& session() { return *session_; }
    bool Connected() const { return session_->connected(); }
    bool LoggedIn() const { return session_->loggedIn(); }
    QSqlDatabase SensorIDConnection() { return session_->sensorIdConnection(); }
    QSqlDatabase DBConnection() { return session_->dbConnection(); }
    QSqlDatabase RawDBConnection() { return session_->rawDbConnection(); }

    QTimer& Interval_Timer() { return intervalTimer_; }
    QMdiArea* mdiArea() const { return mdiArea_; }
    // Status bar: panels 0, 1 and 3 are texts, panel 2 a progress bar (0-100).
    void setStatusPanelText(int panel, const QString& text);
    QString statusPanelText(int panel) const;
    QProgressBar* statusProgress() const { return progress_; }

    // Adds a view as an MDI child that frees itself when closed, shown at normal size.
    QMdiSubWindow* addView(QWidget* view);
    // The MDI child whose form name is given, searched from the last child down; nullptr if none.
    QWidget* findView(const QString& formName) const;

public slots:
    void Server_ConnectClick();
    void Server_DisConnectClick();
    void Interval_TimerTimer();
    void Chart_ViewExecute();
    void Data_ViewExecute();
    void SumChart_ViewExecute();
    void Status_ViewClick();
    void SpTBX_CloseClick();
    void SpTBX_SHelpClick();

    void ConnectServer();
    void DisconnectServer();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void buildMenusAndToolbar();
    void buildStatusBar();
    void connectSignals();

    std::unique_ptr<RegistryStore> registry_;
    SettingsStore settingsStore_;
    StoredSettings settings_;
    ServerSession* session_ = nullptr;
    QTimer intervalTimer_;
    QMdiArea* mdiArea_ = nullptr;
    QLabel* panels_[4] = {};
    QProgressBar* progress_ = nullptr;
};

// The main window and the login dialog of the running program.
extern TMainForm* MainForm;
extern TFPassword* FPassword;
