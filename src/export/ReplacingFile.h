#pragma once

#include <QString>
#include <QTemporaryFile>

// A file that is written under a temporary name in the target's folder and takes the target's name
// only on commit, in one rename. Until then an existing target stays as it was; without a commit the
// temporary file is removed.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& targetPath);

    // Creates the temporary file (empty, closed) so that a writer can open it by name.
    bool create(QString* error);
    QString temporaryPath() const { return temporary_.fileName(); }
    bool commit(QString* error);

private:
    QString target_;
    QTemporaryFile temporary_;
};
