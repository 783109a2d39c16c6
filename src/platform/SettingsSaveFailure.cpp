/*
 * Puts a fixed line naming what and where first, then the trimmed system detail after a blank
 * line, if it has any.
 */
#include "platform/SettingsSaveFailure.h"

QString settingsNotSavedMessage(const QString& what, const QString& where, const QString& detail) {
    const QString first =
        QStringLiteral("%1을 %2에 저장하지 못했습니다. 그 위치에 쓸 수 있는지 확인해 주십시오.")
            .arg(what, where);
    return detail.trimmed().isEmpty() ? first : first + QStringLiteral("\n\n") + detail.trimmed();
}
