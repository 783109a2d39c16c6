#pragma once

#include <QString>
#include <QTemporaryFile>

// A file that is written under a temporary name in the target's folder ("<target>.XXXXXX.part") and takes
// the target's name only on commit, in one step. Until then an existing target stays as it was; without a
// successful commit the temporary file is removed. A read-only target is refused, not replaced.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& targetPath);

    // Temporary files of this kind that are older than this were left by an export that never ended
    // (the program was stopped, the machine failed); the next export into the folder removes them.
    static constexpr int staleAfterSeconds = 10 * 60;

    // Creates the temporary file (empty, closed) so that a writer can open it by name.
    bool create(QString* error);
    QString temporaryPath() const { return temporary_.fileName(); }
    bool commit(QString* error);

private:
    void removeStaleTemporaries() const;

    QString target_;
    QTemporaryFile temporary_;
};
