/*
 * Starts the client program: the application object, bundled fonts and the dialogs that also serve
 * as its error report, then command-line options, the main window and the event loop. An optional
 * --server value replaces the settings' server address for this run before the window is shown.
 * Any exception escaping construction or the event loop is shown through two dialogs and the
 * program exits with 1.
 */
#include "client/SettingsStore.h"
#include "platform/BundledFonts.h"
#include "platform/ProgramPaths.h"
#include "platform/RegistryStore.h"
#include "shell/ClientApplication.h"
#include "shell/MainWindow.h"
#include "ui/UserDialogs.h"

#include <exception>
#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv) {
    ClientApplication app(argc, argv);
    loadBundledFonts();
    // Made before the try block so the catch handlers can still show messages through it after the
    // window inside the block is destroyed.
    const std::unique_ptr<UserDialogs> dialogs = makeQtUserDialogs();
    app.setErrorReport(dialogs.get());
    try {
        QApplication::setApplicationName(QStringLiteral("GeovantrixClient"));
        QCommandLineParser options;
        options.addHelpOption();
        // Fills a server address (or a site folder) into the login dialog for this run only; it is stored
        // like any other address once a connect with it succeeds.
        const QCommandLineOption serverOption(
            QStringLiteral("server"), QStringLiteral("Server address or site folder offered at login."),
            QStringLiteral("address"));
        options.addOption(serverOption);
        options.process(app);

        MainWindow mainWindow(userRegistryStore(), installationDefaultPassword(), *dialogs,
                              writableSettingsPath(QStringLiteral(".INI")));
        if (options.isSet(serverOption))
            mainWindow.settings().serverAddress = options.value(serverOption);
        mainWindow.show();
        // The exit code of the event loop becomes the program's; only the catch paths return 1.
        return app.exec();
    } catch (const std::exception& error) {
        dialogs->message(nullptr, QStringLiteral("Error Catch1"));
        dialogs->error(nullptr, QString::fromUtf8(error.what()));
    } catch (...) {
        dialogs->message(nullptr, QStringLiteral("Error Catch2"));
        dialogs->error(nullptr, QString());
    }
    return 1;
}
