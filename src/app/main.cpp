#include "platform/RegistryStore.h"
#include "shell/ClientApplication.h"
#include "shell/SettingsStore.h"
#include "shell/TFPassword.h"
#include "shell/TMainForm.h"
#include "shell/UserDialogs.h"

#include <exception>
#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv) {
    ClientApplication app(argc, argv);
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

        TMainForm mainForm(userRegistryStore(), installationDefaultPassword());
        TFPassword password(&mainForm);
        FPassword = &password;
        if (options.isSet(serverOption))
            mainForm.settings().serverAddress = options.value(serverOption);
        mainForm.show();
        const int result = app.exec();
        FPassword = nullptr;
        (void)result;
    } catch (const std::exception& error) {
        userDialogs().message(nullptr, QStringLiteral("Error Catch1"));
        reportError(nullptr, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        userDialogs().message(nullptr, QStringLiteral("Error Catch2"));
        reportError(nullptr, QString());
    }
    return 0;
}
