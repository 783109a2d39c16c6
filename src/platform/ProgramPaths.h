#pragma once

#include <QString>

// Folder for this user's settings files: "<user config>/GeovantrixDLSTClient".
QString userConfigFolder();
// The program's file name without folder, e.g. "GeovantrixDLSTClient.exe" or "GeovantrixDLSTClient".
QString programFileName();
// The program's path with its extension replaced (or added), e.g. "<dir>/GeovantrixDLSTClient.INI".
QString programPathWithExtension(const QString& extension);
// A settings file beside the program when that folder is writable, otherwise in the user's config folder.
QString writableSettingsPath(const QString& extension);

// Where a settings file goes: beside the program when that file can be written, else in the user's
// folder, where a copy of the one beside the program (if any) is made the first time.
QString settingsPathIn(const QString& besideProgram, const QString& userFolder, bool besideProgramWritable);
