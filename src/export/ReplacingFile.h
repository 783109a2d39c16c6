#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A file that is written under a temporary name in the target's folder ("<target>.<process id>.XXXXXX.part")
// and takes the target's name only on commit, in one step. Until then an existing target stays as it
// was; without a successful commit the temporary file is removed. A read-only target is refused, not
// replaced. Errors are complete texts for the user, naming the file.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& targetPath);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // Temporary files of this kind whose process no longer runs were left by an export that never ended
    // (the program was stopped, the machine failed); the next export into the folder removes them. Those
    // whose process cannot be told (a name without it, a process id in use again) go once older than this.
    static constexpr int staleAfterSeconds = 10 * 60;

    // Creates the temporary file (empty, closed) so that a writer can open it by name.
    bool create(QString* error);
    QString temporaryPath() const { return temporary_; }
    QString targetPath() const { return target_; }
    // Writes the whole content into the temporary file (created if need be).
    bool write(const QByteArray& content, QString* error);
    bool commit(QString* error);
    // What to tell the user about a failed write into the temporary file: a full disk when the system said
    // so (osError) or the folder has no room left, otherwise the detail with the file's name.
    QString writeFailureText(const QString& detail, int osError = 0) const;

private:
    void removeStaleTemporaries() const;
    void removeTemporary();

    QString target_;
    QString temporary_;
    bool committed_ = false;
    // What a new file gets in this folder with this process' umask.
    QFile::Permissions newFilePermissions_;
};

// Writes content to path through a ReplacingFile: the old file stays until the new one is complete.
bool replaceFileWith(const QString& path, const QByteArray& content, QString* error);
