#include "export/FileWriteProblem.h"

#include <cerrno>
#include <QDir>
#include <QStorageInfo>

namespace {

// Less than this left is a full disk: no workbook or picture fits in it, and the system keeps a few
// blocks back anyway.
constexpr qint64 kNoRoomBytes = 1024 * 1024;

} // namespace

bool isNoRoomError(int osError) {
    switch (osError) {
    case ENOSPC:
    case EFBIG: // the file system or a limit on this process allows the file no more bytes
#ifdef EDQUOT
    case EDQUOT:
#endif
        return true;
    default:
        return false;
    }
}

bool hasNoRoomLeft(const QString& folder) {
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() >= 0 &&
           storage.bytesAvailable() < kNoRoomBytes;
}

QString noRoomText(const QString& path) {
    return QStringLiteral("디스크 공간이 부족합니다. 공간을 비운 뒤 다시 저장하십시오.\n%1")
        .arg(QDir::toNativeSeparators(path));
}

QString noRoomInTemporaryFolderText(const QString& folder) {
    return QStringLiteral("임시 폴더의 디스크 공간이 부족합니다. 공간을 비운 뒤 다시 저장하십시오.\n%1")
        .arg(QDir::toNativeSeparators(folder));
}

QString readOnlyText(const QString& path) {
    return QStringLiteral("읽기 전용 파일이라 바꿀 수 없습니다. 다른 이름으로 저장하거나 읽기 전용을 "
                          "해제하십시오.\n%1")
        .arg(QDir::toNativeSeparators(path));
}
