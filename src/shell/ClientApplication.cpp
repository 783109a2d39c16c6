#include "shell/ClientApplication.h"

#include "data/DatabaseError.h"
#include "ui/UserDialogs.h"

#include <exception>

ClientApplication::ClientApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ClientApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const DatabaseError& error) {
        report(error.text);
    } catch (const std::exception& error) {
        report(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void ClientApplication::report(const QString& text) {
    if (dialogs_)
        dialogs_->error(activeWindow(), text);
    else
        qWarning("%s", qUtf8Printable(text));
}
