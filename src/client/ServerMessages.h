#pragma once

#include <QString>

// What a window tells the user when the session does not let it read (see ClientContext::serverState).
namespace ServerMessages {

// Nothing has been logged in to yet, or the last connect failed.
inline const QString kNotLoggedIn = QStringLiteral("로그인 되어 있지 않습니다.");
// The readings' connection is not open: the search, chart and displacement windows.
inline const QString kSystemDatabaseNotConnected =
    QStringLiteral("시스템 데이터 베이스에 연결 되어 있지 않습니다.");
// The same, as the status board words it.
inline const QString kDatabaseNotConnected = QStringLiteral("데이터 베이스에 연결되어 있지 않습니다.");

} // namespace ServerMessages
