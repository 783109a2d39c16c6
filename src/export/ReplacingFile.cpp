#include "export/ReplacingFile.h"

#include <filesystem>
#include <QDir>
#include <QFileInfo>
#include <system_error>

ReplacingFile::ReplacingFile(const QString& targetPath) : target_(QFileInfo(targetPath).absoluteFilePath()) {
    const QFileInfo info(target_);
    temporary_.setFileTemplate(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX.part")));
}

bool ReplacingFile::create(QString* error) {
    if (!temporary_.open()) {
        *error = temporary_.errorString();
        return false;
    }
    temporary_.close(); // the name stays reserved; the writer opens it itself
    return true;
}

bool ReplacingFile::commit(QString* error) {
    const QFileInfo target(target_);
    // The temporary file is private to its owner; the workbook gets the old file's permissions or the
    // usual ones of a new document.
    const QFile::Permissions permissions = target.exists()
                                               ? target.permissions()
                                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                     QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(temporary_.fileName(), permissions);

    // Unlike QFile::rename this replaces an existing target, atomically where the system can.
    std::error_code failure;
    std::filesystem::rename(QFileInfo(temporary_.fileName()).filesystemAbsoluteFilePath(),
                            target.filesystemAbsoluteFilePath(), failure);
    if (failure) {
        *error = QString::fromStdString(failure.message());
        return false;
    }
    temporary_.setAutoRemove(false);
    return true;
}
