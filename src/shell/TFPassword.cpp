/*
 * A login dialog that edits the server address, user name, password and a refresh period in
 * minutes. A caller fills the fields with setFields, hands over a timer with setRefreshTimer, then
 * calls runModal and reads the fields back when it returns true. Button1 accepts the dialog and
 * first reprograms that timer from the period. Button3 rejects it and leaves the timer alone.
 */
#include "shell/TFPassword.h"

#include "shell/UserDialogs.h"
#include "ui_tfpassword.h"

#include <QPushButton>
#include <QTimer>

TFPassword::TFPassword(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TFPassword>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont prompt = ui_->Server1->font();
    prompt.setItalic(true);
    // The prompt text is italic while the field is empty; typed text is upright.
    auto updateItalic = [this, prompt](const QString& text) {
        QFont font = prompt;
        font.setItalic(text.isEmpty());
        ui_->Server1->setFont(font);
    };
    connect(ui_->Server1, &QLineEdit::textChanged, this, updateItalic);
    // Run once by hand with an empty string because textChanged fires only on a change, so the
    // empty field starts out italic.
    updateItalic(QString());
    connectSignals();
}

TFPassword::~TFPassword() = default;

void TFPassword::connectSignals() {
    connect(ui_->Button1, &QPushButton::clicked, this, &TFPassword::Button1Click);
    connect(ui_->Button3, &QPushButton::clicked, this, &TFPassword::Button3Click);
}

void TFPassword::setFields(const QString& server, const QString& user, const QString& password) {
    ui_->Server1->setText(server);
    ui_->ElEdit1->setText(user);
    ui_->ElEdit2->setText(password);
}

QString TFPassword::server() const {
    return ui_->Server1->text();
}
QString TFPassword::user() const {
    return ui_->ElEdit1->text();
}
QString TFPassword::password() const {
    return ui_->ElEdit2->text();
}
int TFPassword::RefreshPeriod() const {
    return ui_->ElSpinEdit1->value();
}
void TFPassword::setRefreshPeriod(int minutes) {
    ui_->ElSpinEdit1->setValue(minutes);
}

// True only after Button1Click has called accept; Button3 or closing the window gives false.
bool TFPassword::runModal() {
    return userDialogs().execDialog(*this) == QDialog::Accepted;
}

void TFPassword::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Button1 takes the focus on every show, so the text fields do not get it first.
    ui_->Button1->setFocus();
}

void TFPassword::Button1Click() {
    // With no timer handed in, OK only accepts. Otherwise the minutes go through
    // refreshIntervalMilliseconds, and a result of zero or less stops the timer instead of
    // starting it with a zero interval.
    if (refreshTimer_) {
        const int interval = refreshIntervalMilliseconds(RefreshPeriod());
        refreshTimer_->setInterval(interval);
        if (interval > 0)
            refreshTimer_->start();
        else
            refreshTimer_->stop();
    }
    accept();
}

void TFPassword::Button3Click() {
    reject();
}
