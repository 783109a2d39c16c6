/*
 * The main MDI window. It builds the menu bar, toolbar and status bar from the layout tables, owns
 * the server session, the refresh timer and the single login dialog, and opens child views that
 * all share one ClientContext. Each menu or toolbar item either triggers one of the named actions
 * or calls a handler, and most view commands wait through whenCatalogueRead until the session's
 * catalogue is in. A login that leaves the session connected opens a status board. The timer
 * refreshes the most recently opened board, and the level-summary button jumps to its first
 * flagged area page. Closing or disconnecting ends the session and clears the summary.
 */
#include "shell/MainWindow.h"

#include "charts/SensorChartWindow.h"
#include "client/ServerSession.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/RegistryStore.h"
#include "platform/ShellOpen.h"
#include "profiles/DisplacementProfileWindow.h"
#include "profiles/ProfileBaseDates.h"
#include "profiles/ProfileQueries.h"
#include "reportui/ReportDialog.h"
#include "search/DataSearchWindow.h"
#include "shell/LoginDialog.h"
#include "shell/MainMenuLayout.h"
#include "status/StatusBoardWindow.h"
#include "ui/UserDialogs.h"
#include "ui/WindowPlacement.h"

#include <algorithm>
#include <functional>
#include <map>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// This default tip comes back whenever the summary has no failure or is cleared.
const QString kLevelSummaryTip =
    QStringLiteral("경보·주의 채널과 데이터가 지연된 채널의 수 (누르면 데이터 수집 상황)");

// The pictures of both picture lists, by number, drawn from the platform's own icon set.
QIcon picture(int number) {
    QStyle* style = QApplication::style();
    switch (number) {
    case 5:
        return style->standardIcon(QStyle::SP_DialogCloseButton);
    case 6:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 12:
        return style->standardIcon(QStyle::SP_ArrowDown);
    case 14:
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 15:
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case 16:
        return style->standardIcon(QStyle::SP_FileDialogInfoView);
    case 18:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    case 19:
        return style->standardIcon(QStyle::SP_BrowserStop);
    case 20: // the period report
        return style->standardIcon(QStyle::SP_FileIcon);
    // Any other number, including an entry's default of -1, gives a null icon, so the item shows
    // no picture.
    default:
        return {};
    }
}

} // namespace

MainWindow::MainWindow(std::unique_ptr<RegistryStore> registry, QString defaultPassword, UserDialogs& dialogs,
                       QString chartSettingsPath, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), settings_(std::move(registry), std::move(defaultPassword)),
      session_(new ServerSession(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Geovantrix For QTX4820K(Client)"));
    resize(936, 696);
    // The context takes references to the session, the settings, the dialogs and this window's
    // status panels, so it is built after those exist. Every view opened later receives it.
    context_ = std::make_unique<ClientContext>(
        *session_, settings_, dialogs_, static_cast<StatusBarPanels&>(*this), std::move(chartSettingsPath));
    // Created once and reused for every login, so the refresh period it holds lasts for the run.
    loginDialog_ = std::make_unique<LoginDialog>(dialogs_, this);
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A window that becomes active keeps its own state: a new view opened over a maximised one would
    // otherwise open maximised too, over everything, at a size it was never laid out for.
    mdiArea_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(mdiArea_);
    refreshTimer_.setObjectName(QStringLiteral("refreshTimer"));
    buildMenusAndToolbar();
    buildStatusBar();
    connectSignals();
    setWindowState(Qt::WindowMaximized);
    // Must come last: it writes the connection state into panel 0, which only exists after
    // buildStatusBar.
    loadSettings();
}

MainWindow::~MainWindow() {
    // The windows go first: they hold the context.
    delete mdiArea_;
    mdiArea_ = nullptr;
}

void MainWindow::buildMenusAndToolbar() {
    // Actions are kept by name so that menu and toolbar entries can find them through their
    // command string.
    std::map<QString, QAction*> actions;
    for (const ActionEntry& entry : mainActions()) {
        auto* action = new QAction(entry.caption, this);
        action->setObjectName(entry.name);
        action->setToolTip(entry.hint);
        action->setStatusTip(entry.hint);
        actions[entry.name] = action;
    }
    // A window asked for while the catalogue is still coming in opens once it is there.
    connect(actions[QStringLiteral("sensorChartAction")], &QAction::triggered, this,
            [this] { session_->whenCatalogueRead(this, [this] { openSensorChart(); }); });
    connect(actions[QStringLiteral("dataSearchAction")], &QAction::triggered, this,
            [this] { session_->whenCatalogueRead(this, [this] { openDataSearch(); }); });
    connect(actions[QStringLiteral("displacementAction")], &QAction::triggered, this,
            [this] { session_->whenCatalogueRead(this, [this] { openDisplacementProfile(); }); });

    // These are the commands that are not actions. The status board and the report wait for the
    // catalogue like the actions do; connect, disconnect, close and help run at once.
    const std::map<QString, std::function<void()>> handlers{
        {QStringLiteral("connectToServer"), [this] { connectToServer(); }},
        {QStringLiteral("disconnectFromServer"), [this] { disconnectFromServer(); }},
        {QStringLiteral("closeProgram"), [this] { closeProgram(); }},
        {QStringLiteral("openHelp"), [this] { openHelp(); }},
        {QStringLiteral("openStatusBoard"),
         [this] { session_->whenCatalogueRead(this, [this] { openStatusBoard(); }); }},
        {QStringLiteral("openReport"),
         [this] { session_->whenCatalogueRead(this, [this] { openReport(); }); }},
    };

    // An entry bound to an action shows the action's caption and hint only where it has none of its own.
    auto makeItem = [&](const MenuEntry& entry) {
        auto* item = new QAction(this);
        item->setObjectName(entry.component);
        QString caption = entry.caption;
        QString hint = entry.hint;
        // Actions are looked up before handlers, so a name found in both is bound to the action. A
        // command found in neither gets no connection.
        if (const auto bound = actions.find(entry.command); bound != actions.end()) {
            if (caption.isEmpty())
                caption = bound->second->text();
            if (hint.isEmpty())
                hint = bound->second->toolTip();
            // The item triggers the shared action, so a menu item and a toolbar button for one
            // command both run that action's single handler.
            connect(item, &QAction::triggered, bound->second, &QAction::trigger);
        } else if (const auto handler = handlers.find(entry.command); handler != handlers.end()) {
            connect(item, &QAction::triggered, this, handler->second);
        }
        item->setText(caption);
        // Without a hint, the tip is the caption with line breaks turned into spaces, so "A\nB"
        // gives "A B".
        item->setToolTip(hint.isEmpty() ? QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' '))
                                        : hint);
        item->setStatusTip(hint);
        item->setIcon(picture(entry.picture));
        return item;
    };

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    std::map<QString, QMenu*> menus;
    for (const MenuEntry& entry : mainMenuEntries()) {
        // A menu is created the first time its caption appears, so entries with the same caption
        // join one menu and menus follow the order of first appearance.
        QMenu*& menu = menus[entry.menu];
        if (!menu) {
            menu = bar->addMenu(entry.menu);
            menu->setToolTipsVisible(true);
        }
        if (entry.component.isEmpty()) {
            menu->addSeparator();
        } else if (entry.command == QLatin1String("WindowList")) {
            // Lists the open child windows each time the menu opens; choosing one activates it.
            connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                // Rebuilt on every opening, so the list matches the windows open at that moment.
                // The check marks the active window.
                menu->clear();
                const auto windows = mdiArea_->subWindowList();
                for (QMdiSubWindow* window : windows) {
                    QAction* item = menu->addAction(window->windowTitle());
                    item->setCheckable(true);
                    item->setChecked(window == mdiArea_->activeSubWindow());
                    connect(item, &QAction::triggered, mdiArea_, [this, window] {
                        // A window chosen from the list comes into view, whole.
                        if (window->isMinimized())
                            window->showNormal();
                        mdiArea_->setActiveSubWindow(window);
                        placeInsideMdiArea(window->widget());
                    });
                }
            });
        } else {
            menu->addAction(makeItem(entry));
        }
    }

    auto* toolbar = new QToolBar(QStringLiteral("Toolbar"), this);
    toolbar->setObjectName(QStringLiteral("ButtonToolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, toolbar);
    for (const MenuEntry& entry : mainToolbarEntries()) {
        if (entry.component.isEmpty())
            toolbar->addSeparator();
        else
            toolbar->addAction(makeItem(entry));
    }
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    // Panels 0 and 1 take fixed widths, panel 2 is the progress bar's slot, and panel 3 stretches
    // with factor 1 instead of taking a fixed width.
    const int widths[4] = {230, 150, 130, 1490};
    for (int i = 0; i < 4; ++i) {
        // Slot 2 holds the progress bar rather than a label, so panels_[2] is not assigned here.
        // statusPanelText checks for a null panel.
        if (i == 2) {
            progress_ = new QProgressBar(bar);
            progress_->setObjectName(QStringLiteral("StatusPanel2"));
            progress_->setRange(0, 100);
            // At rest the bar holds no value, so it reads empty rather than "0%".
            progress_->reset();
            progress_->setTextVisible(true);
            progress_->setFormat(QStringLiteral("%p%"));
            progress_->setFixedWidth(widths[i]);
            bar->addWidget(progress_);
            continue;
        }
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        if (i == 3)
            bar->addWidget(panels_[i], 1);
        else
            panels_[i]->setFixedWidth(widths[i]), bar->addWidget(panels_[i]);
    }
    // Beside the four panels, shown once a board has refreshed.
    levelSummary_ = new QToolButton(bar);
    levelSummary_->setObjectName(QStringLiteral("levelSummary"));
    levelSummary_->setAutoRaise(true);
    levelSummary_->setToolTip(kLevelSummaryTip);
    levelSummary_->hide();
    bar->addPermanentWidget(levelSummary_);
    connect(levelSummary_, &QToolButton::clicked, this, &MainWindow::showFlaggedArea);
}

void MainWindow::showLevelSummary(const LevelSummary& summary) {
    // A refresh that ends after a disconnect tells nothing about the session there is now.
    if (!session_->connected())
        return;
    // Kept so that a later click can open the flagged page.
    lastSummary_ = summary;
    levelSummary_->setText(levelSummaryText(summary));
    // Bold when something needs a look, so it stands out without colour.
    QFont font = levelSummary_->font();
    // A page number of zero or more means some area page is flagged.
    font.setBold(summary.firstFlaggedPage >= 0);
    levelSummary_->setFont(font);
    // Red when any alarm count is above zero or the refresh failed. A failed refresh also puts its
    // failure text in the tip.
    levelSummary_->setStyleSheet(summary.alarm > 0 || summary.failed() ? QStringLiteral("color: #A3001B;")
                                                                       : QString());
    levelSummary_->setToolTip(summary.failed() ? summary.failure : kLevelSummaryTip);
    levelSummary_->show();
}

// Without a session the counts of an earlier one would read as the state of the site.
void MainWindow::clearLevelSummary() {
    lastSummary_ = {};
    levelSummary_->setText(QString());
    levelSummary_->setToolTip(kLevelSummaryTip);
    levelSummary_->hide();
}

void MainWindow::showFlaggedArea() {
    StatusBoardWindow* board = latestBoard_;
    if (!board)
        board = qobject_cast<StatusBoardWindow*>(openStatusBoard());
    if (!board)
        return;
    // The page changes only when a flagged page was recorded; otherwise the board keeps its
    // current page.
    if (lastSummary_.firstFlaggedPage >= 0)
        board->areaPages()->setCurrentIndex(lastSummary_.firstFlaggedPage);
    // addView put the board in an MDI frame, which becomes the board's parent; that frame is the
    // one activated.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(board->parentWidget()))
        mdiArea_->setActiveSubWindow(frame);
}

void MainWindow::connectSignals() {
    // The interval is set by the login dialog and zeroed on disconnect.
    connect(&refreshTimer_, &QTimer::timeout, this, &MainWindow::refreshStatusBoard);
    connect(session_, &ServerSession::stateTextChanged, this,
            [this](const QString& text) { showConnectionState(text); });
}

void MainWindow::loadSettings() {
    // Loading reports its notices and errors through the application's dialogs, parented to this
    // window.
    settings_.load({[this](const QString& text) { dialogs_.message(this, text); },
                    [this](const QString& text) { dialogs_.error(this, text); }});
    // The timer stays idle with a zero interval until a login sets a period.
    refreshTimer_.stop();
    refreshTimer_.setInterval(0);
    showConnectionState(QStringLiteral("DisConnected."));
}

void MainWindow::showConnectionState(const QString& text) {
    panels_[0]->setText(text);
}

void MainWindow::showLatestReadingTime(const QString& text) {
    panels_[1]->setText(text);
}

void MainWindow::showSelectedNode(const QString& text) {
    panels_[3]->setText(text);
}

// Panels 0, 1 and 3 are labels. Panel 2 and any index outside 0–3 give an empty string.
QString MainWindow::statusPanelText(int panel) const {
    return panel >= 0 && panel < 4 && panels_[panel] ? panels_[panel]->text() : QString();
}

QMdiSubWindow* MainWindow::addView(QWidget* view) {
    // Both the view and its frame delete themselves on close, which is why the open functions hold
    // views through QPointer.
    view->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* window = mdiArea_->addSubWindow(view);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A child opened while another is maximised would open maximised too.
    window->showNormal();
    return window;
}

QWidget* MainWindow::findView(const QString& formName) const {
    // Walks creation order backwards so the newest matching view is returned.
    const auto windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if ((*it)->widget() && (*it)->widget()->objectName() == formName)
            return (*it)->widget();
    }
    return nullptr;
}

void MainWindow::connectToServer() {
    StoredSettings& values = settings_.values();
    // The fields are refilled from the stored settings each time, and the timer is handed over so
    // that confirming can set it.
    loginDialog_->setFields(values.serverAddress, values.loginUser, values.loginPassword);
    loginDialog_->setRefreshTimer(&refreshTimer_);
    if (loginDialog_->runModal()) {
        values.serverAddress = loginDialog_->server();
        values.loginUser = loginDialog_->user();
        values.loginPassword = loginDialog_->password();
        // Any current login is dropped before connecting again.
        if (session_->loggedIn())
            session_->disconnectServer();
        // The wait cursor covers only the connectServer call and is restored right after it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        session_->connectServer({.serverAddress = values.serverAddress,
                                 .user = values.loginUser,
                                 .password = values.loginPassword,
                                 .queryTimeoutSeconds = values.queryTimeoutSeconds},
                                [this](const QString& text) { dialogs_.message(this, text); });
        QApplication::restoreOverrideCursor();
        // A failed connect clears the summary so that counts from an earlier session are not
        // shown.
        if (!session_->connected())
            clearLevelSummary();
    }
    // This block runs whenever a session is connected, whether or not the dialog was confirmed. It
    // saves the connection and schedules a board.
    if (session_->connected()) {
        QString error;
        // An error is shown only when saving failed and produced a text.
        if (!settings_.saveConnection(&error) && !error.isEmpty())
            dialogs_.error(this, error);
        // The board opens on the catalogue of this login, unless another connect or a disconnect came
        // first.
        const quint64 epoch = session_->epoch();
        session_->whenCatalogueRead(this, [this, epoch] {
            if (session_->connected() && session_->epoch() == epoch)
                openStatusBoard();
        });
    }
}

void MainWindow::disconnectFromServer() {
    // Returns the timer to the idle state that loadSettings leaves, before the session ends.
    refreshTimer_.stop();
    refreshTimer_.setInterval(0);
    session_->disconnectServer();
    clearLevelSummary();
}

void MainWindow::refreshStatusBoard() {
    // Only the most recently opened board is refreshed; any older boards are not.
    if (latestBoard_)
        latestBoard_->refreshValues();
}

QWidget* MainWindow::openSensorChart() {
    QPointer<SensorChartWindow> view = new SensorChartWindow(*context_);
    addView(view);
    view->start(); // places itself at its design size
    return view;
}

QWidget* MainWindow::openDataSearch() {
    QPointer<DataSearchWindow> view = new DataSearchWindow(*context_);
    addView(view);
    view->start();
    placeInsideMdiArea(view, QSize(980, 650)); // the window's outer size, frame included
    return view;
}

QWidget* MainWindow::openStatusBoard() {
    QPointer<StatusBoardWindow> board = new StatusBoardWindow(*context_);
    addView(board);
    // Set before start, so latestBoard_ points to this board even when start fails and nullptr is
    // returned.
    latestBoard_ = board;
    if (!board->start())
        return nullptr;
    placeInsideMdiArea(board);
    return board;
}

QWidget* MainWindow::openDisplacementProfile() {
    // Only one profile window exists at a time. An existing one is restored from minimised or
    // maximised and returned, but is not activated here.
    if (QWidget* existing = findView(QStringLiteral("displacementProfileWindow"))) {
        if (auto* window = qobject_cast<QMdiSubWindow*>(existing->parentWidget());
            window && (window->isMinimized() || window->isMaximized()))
            window->showNormal();
        return existing;
    }
    QPointer<DisplacementProfileWindow> view = new DisplacementProfileWindow(*context_);
    addView(view);
    view->start(); // places itself at its design size
    return view.data();
}

void MainWindow::closeProgram() {
    close();
}

void MainWindow::openHelp() {
    // The help file is looked for in the working folder only; the full name keeps a shell from finding
    // another one beside the program, and a missing file is our own message, not a system window.
    const QString name = QFileInfo(programFileName()).completeBaseName() + QStringLiteral(".chm");
    const QString path = QDir::current().absoluteFilePath(name);
    if (!QFileInfo(path).isFile())
        dialogs_.message(this,
                         QStringLiteral("도움말 파일이 없습니다.\n%1").arg(QDir::toNativeSeparators(path)));
    else if (!shellOpen(this, path))
        dialogs_.message(
            this, QStringLiteral("도움말 파일을 열 수 없습니다.\n%1").arg(QDir::toNativeSeparators(path)));
}

void MainWindow::openReport() {
    // Without a login, the report dialog is not built at all.
    if (!session_->loggedIn()) {
        dialogs_.message(this, QStringLiteral("로그인 되어 있지 않습니다."));
        return;
    }
    // The inclinometers' base dates are the profiles window's, kept in the chart settings file.
    const QString iniPath = context_->chartSettingsPath();
    // Finds the letter's position k in inclinometers() and reads the stored base date for that
    // index. An unknown letter gives an empty string.
    ReportDialog dialog(
        *context_,
        [iniPath](const QString& letter) {
            const QList<Inclinometer>& all = inclinometers();
            for (qsizetype k = 0; k < all.size(); ++k) {
                if (all.at(k).letter == letter)
                    return ProfileBaseDates::stored(IniFile(iniPath), int(k));
            }
            return QString();
        },
        this);
    // Runs through the same modal path as the login dialog.
    dialogs_.execDialog(dialog);
}

bool MainWindow::event(QEvent* event) {
    // Hints are shown as tool tips; as status tips they would cover the connection state in panel 0.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The session ends before the base class handles the close event.
    session_->disconnectServer();
    QMainWindow::closeEvent(event);
}
