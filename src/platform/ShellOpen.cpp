#include "platform/ShellOpen.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include "platform/Win32Api.h"

void shellOpen(QWidget* parent, const QString& bareFileName) {
    win32::shellOpen(parent ? reinterpret_cast<void*>(parent->winId()) : nullptr,
                     bareFileName.toStdWString());
}
#else
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

void shellOpen(QWidget*, const QString& bareFileName) {
    // A bare name is looked for in the working directory, as the Windows shell does; a missing file is
    // left alone so that no desktop error window appears either.
    const QFileInfo file(QDir::current().filePath(bareFileName));
    if (file.exists())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}
#endif
