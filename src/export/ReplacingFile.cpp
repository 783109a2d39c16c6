#include "export/ReplacingFile.h"

#include "export/FileWriteProblem.h"
#include "export/SeparateProcess.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#ifdef Q_OS_WIN
#include "platform/Win32Api.h"
#else
#include <csignal>
#include <filesystem>
#include <system_error>
#endif

namespace {

#ifdef Q_OS_WIN
QString inUseText(const QString& path) {
    return QStringLiteral("다른 프로그램이 사용 중인 파일입니다.\n%1").arg(QDir::toNativeSeparators(path));
}
#endif

QString detailText(const QString& path, const QString& detail) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), detail);
}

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

bool isProcessRunning(qint64 processId) {
    if (processId == QCoreApplication::applicationPid())
        return true; // another export of this program may be writing it now
#ifdef Q_OS_WIN
    return win32::isProcessRunning(static_cast<unsigned long>(processId));
#else
    if (processId <= 0 || processId > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(processId), 0) == 0 || errno == EPERM;
#endif
}

// The temporary files of this process that are not finished yet. When the program ends while an export
// still runs, its worker may not get to remove them: they go as the process exits.
class UnfinishedTemporaries {
public:
    static UnfinishedTemporaries& instance() {
        // Never destroyed: workers may still use it while static objects are torn down.
        static UnfinishedTemporaries* const temporaries = [] {
            auto* made = new UnfinishedTemporaries;
            std::atexit([] { UnfinishedTemporaries::instance().removeAll(); });
            return made;
        }();
        return *temporaries;
    }
    QMutex& mutex() { return mutex_; }
    // Both with the mutex held.
    void add(const QString& path) { paths_.insert(path); }
    void remove(const QString& path) { paths_.remove(path); }
    bool contains(const QString& path) const { return paths_.contains(path); }

private:
    void removeAll() {
        // A copy of the process completing a workbook would make its file again.
        stopSeparateSteps();
        QMutexLocker lock(&mutex_);
        for (const QString& path : std::as_const(paths_))
            removeFile(path);
        paths_.clear();
    }
    QMutex mutex_;
    QSet<QString> paths_;
};

QString randomLetters(int count) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    for (int i = 0; i < count; ++i)
        text.append(QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]));
    return text;
}

} // namespace

ReplacingFile::ReplacingFile(const QString& targetPath) : target_(QFileInfo(targetPath).absoluteFilePath()) {}

ReplacingFile::~ReplacingFile() {
    if (!committed_)
        removeTemporary();
}

void ReplacingFile::removeTemporary() {
    if (temporary_.isEmpty())
        return;
    UnfinishedTemporaries& unfinished = UnfinishedTemporaries::instance();
    QMutexLocker lock(&unfinished.mutex());
    removeFile(temporary_);
    unfinished.remove(temporary_);
}

bool ReplacingFile::create(QString* error) {
    if (!temporary_.isEmpty())
        return true;
    removeStaleTemporaries();
    const QFileInfo target(target_);
    if (isReadOnlyTarget(target)) {
        *error = readOnlyText(target_);
        return false;
    }
    const QString stem = target.absoluteDir().filePath(
        QStringLiteral("%1.%2.").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
    UnfinishedTemporaries& unfinished = UnfinishedTemporaries::instance();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = stem + randomLetters(6) + QStringLiteral(".part");
        QFile file(name);
        // Made as any new file of this process is, so that its permissions are what the umask gives.
        QMutexLocker lock(&unfinished.mutex());
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            unfinished.add(name);
            temporary_ = name;
            newFilePermissions_ = file.permissions();
#ifndef Q_OS_WIN
            // Nobody else reads a half-written file; commit gives it its final permissions.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
#endif
            return true;
        }
        if (file.exists())
            continue;
        *error = hasNoRoomLeft(target.absolutePath()) ? noRoomText(target_)
                                                      : detailText(target_, file.errorString());
        return false;
    }
    *error = detailText(target_, QStringLiteral("임시 파일 이름을 정할 수 없습니다."));
    return false;
}

bool ReplacingFile::write(const QByteArray& content, QString* error) {
    if (!create(error))
        return false;
    QFile file(temporary_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = writeFailureText(file.errorString());
        return false;
    }
    errno = 0;
    const bool written = file.write(content) == content.size() && file.flush();
    const int osError = errno;
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return true;
    *error = writeFailureText(file.errorString(), osError);
    return false;
}

QString ReplacingFile::writeFailureText(const QString& detail, int osError) const {
    if (isNoRoomError(osError) || hasNoRoomLeft(QFileInfo(target_).absolutePath()))
        return noRoomText(target_);
    return detailText(target_, detail.isEmpty() ? QStringLiteral("알 수 없는 오류입니다.") : detail);
}

bool ReplacingFile::commit(QString* error) {
    UnfinishedTemporaries& unfinished = UnfinishedTemporaries::instance();
    QMutexLocker lock(&unfinished.mutex());
    if (!unfinished.contains(temporary_)) {
        // The program is ending and took the file away.
        *error = detailText(target_, QStringLiteral("프로그램이 끝나 저장을 멈췄습니다."));
        return false;
    }
#ifdef Q_OS_WIN
    // The system keeps the old file's attributes and access rights, and a new file gets the folder's.
    const win32::ReplaceResult result =
        win32::replaceFile(QDir::toNativeSeparators(temporary_).toStdWString(),
                           QDir::toNativeSeparators(target_).toStdWString());
    switch (result.outcome) {
    case win32::ReplaceOutcome::Replaced:
        committed_ = true;
        unfinished.remove(temporary_);
        return true;
    case win32::ReplaceOutcome::TargetReadOnly:
        *error = readOnlyText(target_);
        break;
    case win32::ReplaceOutcome::TargetInUse:
        *error = inUseText(target_);
        break;
    case win32::ReplaceOutcome::Failed:
        *error = detailText(target_, QString::fromStdWString(result.message));
        break;
    }
#else
    const QFileInfo target(target_);
    if (isReadOnlyTarget(target)) {
        *error = readOnlyText(target_);
        return false;
    }
    // The finished file gets the old file's permissions, or those of any new file of this process.
    QFile::setPermissions(temporary_, target.exists() ? target.permissions() : newFilePermissions_);
    // Unlike QFile::rename this replaces an existing target, atomically.
    std::error_code failure;
    std::filesystem::rename(QFileInfo(temporary_).filesystemAbsoluteFilePath(),
                            target.filesystemAbsoluteFilePath(), failure);
    if (!failure) {
        committed_ = true;
        unfinished.remove(temporary_);
        return true;
    }
    *error = detailText(target_, QString::fromStdString(failure.message()));
#endif
    return false;
}

void ReplacingFile::removeStaleTemporaries() const {
    const QFileInfo target(target_);
    if (target.suffix().isEmpty())
        return;
    // Only names this class makes: "<name>.<same extension>.[<process id>.]<six letters or digits>.part".
    const QRegularExpression ours(QStringLiteral("^.+\\.%1\\.(?:(\\d{1,10})\\.)?[A-Za-z0-9]{6}\\.part$")
                                      .arg(QRegularExpression::escape(target.suffix())),
                                  QRegularExpression::CaseInsensitiveOption);
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-staleAfterSeconds);
    const QFileInfoList candidates = target.absoluteDir().entryInfoList(
        {QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : candidates) {
        const QRegularExpressionMatch match = ours.match(file.fileName());
        if (!match.hasMatch())
            continue;
        const bool writerGone = match.hasCaptured(1) && !isProcessRunning(match.captured(1).toLongLong());
        if (writerGone || file.lastModified() < staleBefore)
            removeFile(file.absoluteFilePath());
    }
}

bool replaceFileWith(const QString& path, const QByteArray& content, QString* error) {
    ReplacingFile file(path);
    return file.write(content, error) && file.commit(error);
}
