#pragma once

#include <QString>

// What the user reads when settings could not be saved: what could not be saved and where, with what to
// do, on the first line; the system's words (which name no place) below it. `what` names the settings and
// ends in "설정" ("경보 수준 설정"); `where` is a file path or a registry key as the user would look for it.
QString settingsNotSavedMessage(const QString& what, const QString& where, const QString& detail);
