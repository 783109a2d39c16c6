#pragma once

#include "export/WorkbookExport.h"

#include <optional>
#include <QString>

// A last look at a finished workbook before it replaces anything: a writer that lost data on the way
// (libxlsxwriter does not notice when its temporary files cannot be written) leaves a file no program can
// open. An .xlsx must be a zip whose directory is intact and lists a non-empty [Content_Types].xml and no
// empty part; an .xls must begin with the compound file signature. Returns what is wrong, in words for the
// user, or nothing for a sound file.
std::optional<QString> problemWithFinishedWorkbook(const QString& path, WorkbookFormat format);
