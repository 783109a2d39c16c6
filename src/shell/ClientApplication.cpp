#include "shell/ClientApplication.h"

#include "data/DatabaseError.h"
#include "ui/UserDialogs.h"

#include <exception>
#include <QLibraryInfo>
#include <QTranslator>

ClientApplication::ClientApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt's own texts (dialog buttons, context menus, the print preview) in Korean like the rest: from
    // the translations shipped beside the program, else from Qt's installed ones.
    auto* translator = new QTranslator(this);
    const QString file = QStringLiteral("qtbase_ko");
    if (translator->load(file, applicationDirPath() + QStringLiteral("/translations")) ||
        translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

bool ClientApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const DatabaseError& error) {
        report(error.text);
    } catch (const std::exception& error) {
        // Our own error texts are UTF-8 on every platform, whatever the system's code page.
        report(QString::fromUtf8(error.what()));
    }
    return false;
}

void ClientApplication::report(const QString& text) {
    if (dialogs_)
        dialogs_->error(activeWindow(), text);
    else
        qWarning("%s", qUtf8Printable(text));
}
