/*
 * Builds the MDI frame. Named actions, menus, the toolbar and a four-slot status bar are built
 * from the mainActions, mainMenuEntries and mainToolbarEntries tables. The constructor publishes
 * the frame through the global MainForm, and FormCreate then loads the stored settings and leaves
 * the refresh timer stopped. A connect click runs the FPassword dialog, stores what it returns,
 * reconnects through ServerSession, saves the connection and opens a status view. From then on
 * each interval-timer tick refreshes the latest status view. The view slots hand off to the
 * ViewFactories functions, which add their windows through addView. findView lets the sum chart
 * stay single.
 */
#include "shell/TMainForm.h"

#include "platform/ProgramPaths.h"
#include "platform/RegistryStore.h"
#include "platform/ShellOpen.h"
#include "shell/MainMenuLayout.h"
#include "shell/TFPassword.h"
#include "shell/UserDialogs.h"
#include "shell/ViewFactories.h"

#include <map>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

// MainForm is set by the constructor. FPassword is only read here, and Server_ConnectClick
// dereferences it unchecked, so it must point to a dialog before any connect click.
TMainForm* MainForm = nullptr;
TFPassword* FPassword = nullptr;

namespace {

// The pictures of both picture lists, by number, drawn from the platform's own icon set.
QIcon picture(int number) {
    // Numbers without a case here give a null icon, so those entries show their text only.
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
    default:
        return {};
    }
}

} // namespace

// settingsStore_ is built from *registry_, which works because registry_ is declared before it.
// session_ has this window as its parent, so Qt frees it with the window.
TMainForm::TMainForm(std::unique_ptr<RegistryStore> registry, QString defaultPassword, QWidget* parent)
    : QMainWindow(parent), registry_(std::move(registry)),
      settingsStore_(*registry_, std::move(defaultPassword)), session_(new ServerSession(this)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Geovantrix For QTX4820K(Client)"));
    resize(936, 696);
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    intervalTimer_.setObjectName(QStringLiteral("Interval_Timer"));
    buildMenusAndToolbar();
    buildStatusBar();
    connectSignals();
    // MainForm is set only once the menus and status bar exist. FormCreate runs last because it
    // writes to panel 0, which buildStatusBar creates.
    MainForm = this;
    setWindowState(Qt::WindowMaximized);
    FormCreate();
}

TMainForm::~TMainForm() {
    // The global is cleared only while it still points here, so a frame created later keeps its
    // entry.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::buildMenusAndToolbar() {
    // The named actions are created first so that menu and toolbar items can find them by command
    // name. Three of them are wired straight to the view slots below.
    std::map<QString, QAction*> actions;
    for (const ActionEntry& entry : mainActions()) {
        auto* action = new QAction(entry.caption, this);
        action->setObjectName(entry.name);
        action->setToolTip(entry.hint);
        action->setStatusTip(entry.hint);
        actions[entry.name] = action;
    }
    connect(actions[QStringLiteral("Chart_View")], &QAction::triggered, this, &TMainForm::Chart_ViewExecute);
    connect(actions[QStringLiteral("Data_View")], &QAction::triggered, this, &TMainForm::Data_ViewExecute);
    connect(actions[QStringLiteral("SumChart_View")], &QAction::triggered, this,
            &TMainForm::SumChart_ViewExecute);

    // Commands that name no action map directly to a slot. A command found in neither map leaves
    // its item unconnected.
    const std::map<QString, void (TMainForm::*)()> handlers{
        {QStringLiteral("Server_ConnectClick"), &TMainForm::Server_ConnectClick},
        {QStringLiteral("Server_DisConnectClick"), &TMainForm::Server_DisConnectClick},
        {QStringLiteral("SpTBX_CloseClick"), &TMainForm::SpTBX_CloseClick},
        {QStringLiteral("SpTBX_SHelpClick"), &TMainForm::SpTBX_SHelpClick},
        {QStringLiteral("Status_ViewClick"), &TMainForm::Status_ViewClick},
    };

    // An entry bound to an action shows the action's caption and hint only where it has none of its own.
    auto makeItem = [&](const MenuEntry& entry) {
        auto* item = new QAction(this);
        item->setObjectName(entry.component);
        QString caption = entry.caption;
        QString hint = entry.hint;
        // An action bound by name takes priority over the handler map, and the item forwards its
        // trigger to that action.
        if (const auto bound = actions.find(entry.command); bound != actions.end()) {
            if (caption.isEmpty())
                caption = bound->second->text();
            if (hint.isEmpty())
                hint = bound->second->toolTip();
            connect(item, &QAction::triggered, bound->second, &QAction::trigger);
        } else if (const auto handler = handlers.find(entry.command); handler != handlers.end()) {
            connect(item, &QAction::triggered, this, handler->second);
        }
        item->setText(caption);
        // With no hint, the tool tip is the caption with line breaks turned into spaces, so
        // "Chart\nView" becomes "Chart View".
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
        // operator[] yields null the first time a menu name is seen. Menus are therefore created
        // lazily, in the order their names first appear.
        QMenu*& menu = menus[entry.menu];
        if (!menu) {
            menu = bar->addMenu(entry.menu);
            menu->setToolTipsVisible(true);
        }
        // An entry with no component stands for a separator.
        if (entry.component.isEmpty()) {
            menu->addSeparator();
        } else if (entry.command == QLatin1String("WindowList")) {
            // Lists the open child windows each time the menu opens; choosing one activates it.
            connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                // The list is rebuilt on every opening so that closed windows disappear, and the
                // active child is shown checked.
                menu->clear();
                const auto windows = mdiArea_->subWindowList();
                for (QMdiSubWindow* window : windows) {
                    QAction* item = menu->addAction(window->windowTitle());
                    item->setCheckable(true);
                    item->setChecked(window == mdiArea_->activeSubWindow());
                    connect(item, &QAction::triggered, mdiArea_,
                            [this, window] { mdiArea_->setActiveSubWindow(window); });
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

void TMainForm::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("AdvOfficeStatusBar1"));
    // Panel 3 is added with stretch 1 instead of a fixed width, so it fills whatever space is
    // left.
    const int widths[4] = {230, 100, 130, 1490};
    for (int i = 0; i < 4; ++i) {
        // Slot 2 is the progress bar, so panels_[2] stays null. This is why the text accessors
        // check for null.
        if (i == 2) {
            progress_ = new QProgressBar(bar);
            progress_->setObjectName(QStringLiteral("StatusPanel2"));
            progress_->setRange(0, 100);
            progress_->setValue(0);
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
}

void TMainForm::connectSignals() {
    // Timer ticks refresh the latest status view, and the session's state text goes to panel 0.
    connect(&intervalTimer_, &QTimer::timeout, this, &TMainForm::Interval_TimerTimer);
    connect(session_, &ServerSession::stateTextChanged, this,
            [this](const QString& text) { setStatusPanelText(0, text); });
}

void TMainForm::FormCreate() {
    // Messages from loading go to the user dialog and failures to reportError. The timer is then
    // stopped with interval 0, so nothing refreshes until the login dialog sets a period.
    settingsStore_.load(settings_, {[this](const QString& text) { userDialogs().message(this, text); },
                                    [this](const QString& text) { reportError(this, text); }});
    intervalTimer_.stop();
    intervalTimer_.setInterval(0);
    setStatusPanelText(0, QStringLiteral("DisConnected."));
}

void TMainForm::setStatusPanelText(int panel, const QString& text) {
    // Indices outside 0..3 and the progress slot are ignored. statusPanelText returns an empty
    // string for them.
    if (panel >= 0 && panel < 4 && panels_[panel])
        panels_[panel]->setText(text);
}

QString TMainForm::statusPanelText(int panel) const {
    return panel >= 0 && panel < 4 && panels_[panel] ? panels_[panel]->text() : QString();
}

void TMainForm::SaveLimits() {
    QString error;
    // The error text is reported only when the save fails.
    if (!settingsStore_.saveLimits(settings_, &error))
        reportError(this, error);
}

QMdiSubWindow* TMainForm::addView(QWidget* view) {
    // Both the view and its sub-window delete themselves on close, so closing the child frees
    // both.
    view->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* window = mdiArea_->addSubWindow(view);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A child opened while another is maximised would open maximised too.
    window->showNormal();
    return window;
}

QWidget* TMainForm::findView(const QString& formName) const {
    // Scanned in reverse creation order, so the most recently created child wins when form names
    // repeat.
    const auto windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if ((*it)->widget() && (*it)->widget()->objectName() == formName)
            return (*it)->widget();
    }
    return nullptr;
}

void TMainForm::ConnectServer() {
    // The credentials come from settings_ as Server_ConnectClick stored them. Messages from the
    // connect are shown through userDialogs.
    session_->connectServer({settings_.serverAddress, settings_.loginUser, settings_.loginPassword},
                            [this](const QString& text) { userDialogs().message(this, text); });
}

void TMainForm::DisconnectServer() {
    session_->disconnectServer();
}

void TMainForm::Server_ConnectClick() {
    // The dialog is prefilled from the settings and gets the timer, so that OK can reprogram it.
    // After OK the new values replace the stored ones, any existing login is dropped before the
    // new connect, and the wait cursor is restored once ConnectServer returns.
    FPassword->setFields(settings_.serverAddress, settings_.loginUser, settings_.loginPassword);
    FPassword->setRefreshTimer(&intervalTimer_);
    if (FPassword->runModal()) {
        settings_.serverAddress = FPassword->server();
        settings_.loginUser = FPassword->user();
        settings_.loginPassword = FPassword->password();
        if (LoggedIn())
            DisconnectServer();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ConnectServer();
        QApplication::restoreOverrideCursor();
    }
    // This also runs after a cancel. If the session is still connected, the connection is saved
    // again and another status view is opened.
    if (Connected()) {
        QString error;
        if (!settingsStore_.saveConnection(settings_, &error))
            reportError(this, error);
        Status_ViewClick();
    }
}

void TMainForm::Server_DisConnectClick() {
    // The timer is stopped first so that no refresh reaches a session that is going away.
    intervalTimer_.stop();
    intervalTimer_.setInterval(0);
    DisconnectServer();
}

void TMainForm::Interval_TimerTimer() {
    refreshLatestStatusView();
}

void TMainForm::Chart_ViewExecute() {
    openChartView(*this);
}

void TMainForm::Data_ViewExecute() {
    openDataView(*this);
}

void TMainForm::Status_ViewClick() {
    openStatusView(*this);
}

void TMainForm::SumChart_ViewExecute() {
    // Only one sum chart view is kept. An existing one is restored when it is minimised or
    // maximised, and otherwise left as it is. Its parent widget is the MDI sub-window that addView
    // created.
    if (QWidget* existing = findView(QStringLiteral("FSumChartView"))) {
        if (auto* window = qobject_cast<QMdiSubWindow*>(existing->parentWidget());
            window && (window->isMinimized() || window->isMaximized()))
            window->showNormal();
        return;
    }
    openSumChartView(*this);
}

void TMainForm::SpTBX_CloseClick() {
    close();
}

void TMainForm::SpTBX_SHelpClick() {
    // The help file takes the program file's base name, so client.exe opens client.chm.
    shellOpen(this, QFileInfo(programFileName()).completeBaseName() + QStringLiteral(".chm"));
}

bool TMainForm::event(QEvent* event) {
    // Hints are shown as tool tips; as status tips they would cover the connection state in panel 0.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The server session is closed before the window closes.
    session_->disconnectServer();
    QMainWindow::closeEvent(event);
}
