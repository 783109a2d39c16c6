/*
 * Works out where the program's settings live: the user's config folder under the program's name,
 * or a path beside the executable with its extension swapped. The file beside the program is used
 * whenever it can be written.
 */
#include "platform/ProgramPaths.h"

#include "platform/WritableLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kProgramName = QStringLiteral("GeovantrixDLSTClient");
}

QString userConfigFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(kProgramName);
}

QString programFileName() {
    const QString path = QCoreApplication::applicationFilePath();
    // When Qt reports no executable path, the program name is returned instead.
    return path.isEmpty() ? kProgramName : QFileInfo(path).fileName();
}

QString programPathWithExtension(const QString& extension) {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // completeBaseName drops only the last suffix: "a.b.exe" with ".INI" gives "a.b.INI".
    const QString base = program.fileName().isEmpty() ? kProgramName : program.completeBaseName();
    return QDir(program.absolutePath()).filePath(base + extension);
}

QString settingsPathIn(const QString& besideProgram, const QString& userFolder, bool besideProgramWritable) {
    if (besideProgramWritable)
        return besideProgram;
    const QString userCopy = QDir(userFolder).filePath(QFileInfo(besideProgram).fileName());
    // A file beside the program that cannot be written still holds the installation's settings (base
    // dates, colours): the user's own copy starts from it instead of from nothing.
    if (!QFileInfo::exists(userCopy) && QFileInfo::exists(besideProgram)) {
        QDir().mkpath(userFolder);
        // Owner write permission is added so the user's copy can be edited even when the installed
        // file was read-only. A failed copy still returns the user path.
        if (QFile::copy(besideProgram, userCopy))
            QFile::setPermissions(userCopy, QFile::permissions(userCopy) | QFileDevice::WriteOwner);
    }
    return userCopy;
}

QString writableSettingsPath(const QString& extension) {
    const QString besideProgram = programPathWithExtension(extension);
    return settingsPathIn(besideProgram, userConfigFolder(),
                          canWriteFile(QFileInfo(besideProgram).filesystemAbsoluteFilePath()));
}
