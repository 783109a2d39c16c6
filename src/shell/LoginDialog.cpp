/*
 * Edits the connection fields and the refresh period. When confirmed, it sets up the refresh timer
 * it was given before accepting; cancel only rejects. Callers fill the fields with setFields and
 * hand over the timer before runModal, then read the fields back when runModal returns true.
 * Without a timer, confirming only accepts.
 */
#include "shell/LoginDialog.h"

#include "ui/UserDialogs.h"
#include "ui_LoginDialog.h"

#include <QPushButton>
#include <QTimer>

LoginDialog::LoginDialog(UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), ui_(std::make_unique<Ui::LoginDialog>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // A copy of the field's font is captured by value, so the lambda always starts from the same
    // base font.
    QFont prompt = ui_->serverEdit->font();
    prompt.setItalic(true);
    // The prompt text is italic while the field is empty; typed text is upright.
    auto updateItalic = [this, prompt](const QString& text) {
        QFont font = prompt;
        font.setItalic(text.isEmpty());
        ui_->serverEdit->setFont(font);
    };
    connect(ui_->serverEdit, &QLineEdit::textChanged, this, updateItalic);
    // Run once so the field starts in italics, because no textChanged signal has fired yet.
    updateItalic(QString());
    connectSignals();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::connectSignals() {
    connect(ui_->loginButton, &QPushButton::clicked, this, &LoginDialog::confirmLogin);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &LoginDialog::cancelLogin);
}

void LoginDialog::setFields(const QString& server, const QString& user, const QString& password) {
    ui_->serverEdit->setText(server);
    ui_->loginEdit->setText(user);
    ui_->passwordEdit->setText(password);
}

QString LoginDialog::server() const {
    return ui_->serverEdit->text();
}
QString LoginDialog::user() const {
    return ui_->loginEdit->text();
}
QString LoginDialog::password() const {
    return ui_->passwordEdit->text();
}
int LoginDialog::refreshPeriod() const {
    return ui_->refreshPeriodSpin->value();
}
void LoginDialog::setRefreshPeriod(int minutes) {
    ui_->refreshPeriodSpin->setValue(minutes);
}

bool LoginDialog::runModal() {
    return dialogs_.execDialog(*this) == QDialog::Accepted;
}

void LoginDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus moves to the login button after the base class has shown the dialog, rather than
    // staying on the first field.
    ui_->loginButton->setFocus();
}

void LoginDialog::confirmLogin() {
    if (refreshTimer_) {
        // Minutes times 60000, so 5 gives 300000 ms. The interval is set even when it is zero, and
        // a period of 0 stops the timer.
        const int interval = refreshIntervalMilliseconds(refreshPeriod());
        refreshTimer_->setInterval(interval);
        if (interval > 0)
            refreshTimer_->start();
        else
            refreshTimer_->stop();
    }
    // The timer is set up before accept, so it is already running or stopped when runModal
    // returns.
    accept();
}

void LoginDialog::cancelLogin() {
    reject();
}
