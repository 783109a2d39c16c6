#include "platform/ShellOpen.h"

#include <QDir>
#include <QWidget>

#ifdef Q_OS_WIN
#include "platform/Win32Api.h"

bool shellOpen(QWidget* parent, const QString& fileName) {
    return win32::shellOpen(parent ? reinterpret_cast<void*>(parent->winId()) : nullptr,
                            QDir::toNativeSeparators(fileName).toStdWString(), true);
}
#else
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool shellOpen(QWidget*, const QString& fileName) {
    // A bare name is looked for in the working directory, as the Windows shell does; a missing file is
    // not handed on, so that no desktop error window appears either.
    const QFileInfo file(QDir::current().filePath(fileName));
    return file.exists() && QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}
#endif
