#pragma once

#include "client/ClientContext.h"
#include "status/StatusBoardWindow.h"

#include <memory>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class LoginDialog;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QToolButton;
class RegistryStore;
class ServerSession;
class UserDialogs;

// The MDI frame: menu bar, toolbar, status bar, the per-user settings, the server session and the refresh
// timer. It owns the client context and hands it to every window it opens as an MDI child.
class MainWindow : public QMainWindow, private StatusBarPanels {
    Q_OBJECT
public:
    // The registry store, the installation's default password, the dialogs and the chart settings file
    // come from outside so tests can use their own.
    MainWindow(std::unique_ptr<RegistryStore> registry, QString defaultPassword, UserDialogs& dialogs,
               QString chartSettingsPath, QWidget* parent = nullptr);
    ~MainWindow() override;

    ClientContext& context() { return *context_; }
    StoredSettings& settings() { return settings_.values(); }
    ServerSession& session() { return *session_; }
    QTimer& refreshTimer() { return refreshTimer_; }
    QMdiArea* mdiArea() const { return mdiArea_; }
    // The text of a status-bar panel by its place from the left (the progress bar, panel 2, has none).
    QString statusPanelText(int panel) const;

    // The MDI child whose form name is given, searched from the last child down; nullptr if none.
    QWidget* findView(const QString& formName) const;
    // The status board opened last, while it is open.
    StatusBoardWindow* latestStatusBoard() const { return latestBoard_; }
    // The status-bar summary of the board's levels and freshness.
    QToolButton* levelSummaryButton() const { return levelSummary_; }

    // Adds a window as an MDI child that frees itself when closed, shown at normal size.
    QMdiSubWindow* addView(QWidget* view);
    // Each opens its window as an MDI child and returns it, or nullptr when it closed itself at once.
    QWidget* openSensorChart();
    QWidget* openDataSearch();
    QWidget* openStatusBoard();
    // The displacement window exists at most once: a second request brings the first back.
    QWidget* openDisplacementProfile();

public slots:
    void connectToServer();
    void disconnectFromServer();
    void refreshStatusBoard();
    // The summary was clicked: the board (opened when none is) shows its first page with a channel in
    // alarm, in alert or stale.
    void showFlaggedArea();
    void closeProgram();
    void openHelp();
    // "보고서": the period report dialog, run modally through the dialogs seam.
    void openReport();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showConnectionState(const QString& text) override;
    void showLatestReadingTime(const QString& text) override;
    QProgressBar* progressBar() const override { return progress_; }
    void showSelectedNode(const QString& text) override;
    void showLevelSummary(const LevelSummary& summary) override;
    void clearLevelSummary();

    void loadSettings();
    void buildMenusAndToolbar();
    void buildStatusBar();
    void connectSignals();

    UserDialogs& dialogs_;
    ClientSettings settings_;
    ServerSession* session_ = nullptr;
    std::unique_ptr<ClientContext> context_;
    std::unique_ptr<LoginDialog> loginDialog_;
    QTimer refreshTimer_;
    QMdiArea* mdiArea_ = nullptr;
    QLabel* panels_[4] = {};
    QProgressBar* progress_ = nullptr;
    QToolButton* levelSummary_ = nullptr;
    LevelSummary lastSummary_;
    QPointer<StatusBoardWindow> latestBoard_;
};
