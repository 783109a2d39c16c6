#include "shell/ClientApplication.h"

#include "data/DatabaseError.h"
#include "shell/UserDialogs.h"

#include <exception>

ClientApplication::ClientApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ClientApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const DatabaseError& error) {
        reportError(activeWindow(), error.text);
    } catch (const std::exception& error) {
        reportError(activeWindow(), QString::fromLocal8Bit(error.what()));
    }
    return false;
}
