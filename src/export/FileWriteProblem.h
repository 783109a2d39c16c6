#pragma once

#include <QString>

// Words for the user about a file that could not be written, where the system's own text ("Unknown
// error", "No space left on device") says too little or is not Korean.

// Whether an error number of the system means that the disk (or the space this process may use) has no
// room for the file.
bool isNoRoomError(int osError);
// Whether the file system holding `folder` has next to nothing left for this process.
bool hasNoRoomLeft(const QString& folder);

QString noRoomText(const QString& path);
// The same for the temporary folder where a workbook's rows wait until it is completed.
QString noRoomInTemporaryFolderText(const QString& folder);
QString readOnlyText(const QString& path);
