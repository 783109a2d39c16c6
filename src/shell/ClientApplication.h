#pragma once

#include <QApplication>

class UserDialogs;

// The application object, with Qt's own texts in Korean. An error that escapes an event handler reaches the
// application's error report and the program goes on, instead of unwinding through the event loop.
class ClientApplication : public QApplication {
    Q_OBJECT
public:
    ClientApplication(int& argc, char** argv);

    // Where escaped errors are reported; without one they are written to the standard error stream.
    void setErrorReport(UserDialogs* dialogs) { dialogs_ = dialogs; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(const QString& text);

    UserDialogs* dialogs_ = nullptr;
};
