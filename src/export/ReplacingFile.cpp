#include "export/ReplacingFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_WIN
#include "platform/Win32Api.h"
#else
#include <filesystem>
#include <system_error>
#endif

namespace {

QString readOnlyText() {
    return QStringLiteral("읽기 전용 파일이라 바꿀 수 없습니다.");
}

#ifdef Q_OS_WIN
QString inUseText() {
    return QStringLiteral("다른 프로그램이 사용 중인 파일입니다.");
}
#endif

bool isReadOnlyTarget(const QFileInfo& target) {
#ifdef Q_OS_WIN
    return win32::isReadOnlyFile(QDir::toNativeSeparators(target.absoluteFilePath()).toStdWString());
#else
    // The owner's write bit is what a file manager shows as "read-only"; the superuser passes the access
    // check but is refused all the same.
    return target.isFile() && (!target.isWritable() || !(target.permissions() & QFile::WriteOwner));
#endif
}

bool removeFile(const QString& path) {
#ifdef Q_OS_WIN
    return win32::removeFile(QDir::toNativeSeparators(path).toStdWString());
#else
    return QFile::remove(path);
#endif
}

} // namespace

ReplacingFile::ReplacingFile(const QString& targetPath) : target_(QFileInfo(targetPath).absoluteFilePath()) {
    const QFileInfo info(target_);
    temporary_.setFileTemplate(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX.part")));
}

bool ReplacingFile::create(QString* error) {
    removeStaleTemporaries();
    if (isReadOnlyTarget(QFileInfo(target_))) {
        *error = readOnlyText();
        return false;
    }
    if (!temporary_.open()) {
        *error = temporary_.errorString();
        return false;
    }
    temporary_.close(); // the name stays reserved; the writer opens it itself
    return true;
}

bool ReplacingFile::commit(QString* error) {
#ifdef Q_OS_WIN
    // The system keeps the old file's attributes and access rights, and a new file gets the folder's.
    const win32::ReplaceResult result =
        win32::replaceFile(QDir::toNativeSeparators(temporary_.fileName()).toStdWString(),
                           QDir::toNativeSeparators(target_).toStdWString());
    switch (result.outcome) {
    case win32::ReplaceOutcome::Replaced:
        temporary_.setAutoRemove(false);
        return true;
    case win32::ReplaceOutcome::TargetReadOnly:
        *error = readOnlyText();
        break;
    case win32::ReplaceOutcome::TargetInUse:
        *error = inUseText();
        break;
    case win32::ReplaceOutcome::Failed:
        *error = QString::fromStdWString(result.message);
        break;
    }
#else
    const QFileInfo target(target_);
    if (isReadOnlyTarget(target)) {
        *error = readOnlyText();
        temporary_.remove();
        return false;
    }
    // The temporary file is private to its owner; the workbook gets the old file's permissions or the
    // usual ones of a new document.
    const QFile::Permissions permissions = target.exists()
                                               ? target.permissions()
                                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                     QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(temporary_.fileName(), permissions);
    // Unlike QFile::rename this replaces an existing target, atomically.
    std::error_code failure;
    std::filesystem::rename(QFileInfo(temporary_.fileName()).filesystemAbsoluteFilePath(),
                            target.filesystemAbsoluteFilePath(), failure);
    if (!failure) {
        temporary_.setAutoRemove(false);
        return true;
    }
    *error = QString::fromStdString(failure.message());
#endif
    temporary_.remove();
    return false;
}

void ReplacingFile::removeStaleTemporaries() const {
    const QFileInfo target(target_);
    if (target.suffix().isEmpty())
        return;
    // Only names this class makes: "<name>.<same extension>.<six letters or digits>.part".
    const QRegularExpression ours(
        QStringLiteral("^.+\\.%1\\.[A-Za-z0-9]{6}\\.part$").arg(QRegularExpression::escape(target.suffix())),
        QRegularExpression::CaseInsensitiveOption);
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-staleAfterSeconds);
    const QFileInfoList candidates = target.absoluteDir().entryInfoList(
        {QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : candidates) {
        if (ours.match(file.fileName()).hasMatch() && file.lastModified() < staleBefore)
            removeFile(file.absoluteFilePath());
    }
}
