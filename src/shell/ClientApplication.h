#pragma once

#include <QApplication>

// The application object. An error that escapes an event handler reaches the application's error report
// and the program goes on, instead of unwinding through the event loop.
class ClientApplication : public QApplication {
    Q_OBJECT
public:
    ClientApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
