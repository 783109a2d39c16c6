#pragma once

#include <memory>
#include <QDialog>

namespace Ui {
class LoginDialog;
}
class QTimer;
class UserDialogs;

// The login dialog: server address, login name, masked password and the refresh period in minutes.
// Created once and reused; the refresh period is kept between uses within a run and never stored.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(UserDialogs& dialogs, QWidget* parent = nullptr);
    ~LoginDialog() override;

    // Fills the fields before the dialog is shown.
    void setFields(const QString& server, const QString& user, const QString& password);
    QString server() const;
    QString user() const;
    QString password() const;
    int refreshPeriod() const;
    void setRefreshPeriod(int minutes);

    // The timer that "로그인" sets from the refresh period.
    void setRefreshTimer(QTimer* timer) { refreshTimer_ = timer; }

    // Runs the dialog through the application's modal seam; true when confirmed.
    bool runModal();

public slots:
    void confirmLogin();
    void cancelLogin();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectSignals();

    UserDialogs& dialogs_;
    std::unique_ptr<Ui::LoginDialog> ui_;
    QTimer* refreshTimer_ = nullptr;
};

// The refresh timer's interval for a period in minutes; the timer runs only when it is above zero.
constexpr int refreshIntervalMilliseconds(int minutes) {
    return minutes * 60000;
}
