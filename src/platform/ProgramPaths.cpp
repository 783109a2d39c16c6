#include "platform/ProgramPaths.h"

#include "platform/WritableLocation.h"

#include <QCoreApplication>
#include <QDir>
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
    return path.isEmpty() ? kProgramName : QFileInfo(path).fileName();
}

QString programPathWithExtension(const QString& extension) {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString base = program.fileName().isEmpty() ? kProgramName : program.completeBaseName();
    return QDir(program.absolutePath()).filePath(base + extension);
}

QString writableSettingsPath(const QString& extension) {
    const QString besideProgram = programPathWithExtension(extension);
    if (canWriteFile(QFileInfo(besideProgram).filesystemAbsoluteFilePath()))
        return besideProgram;
    return QDir(userConfigFolder()).filePath(QFileInfo(besideProgram).fileName());
}
