#pragma once

#include "export/WorkbookExport.h"

#include <optional>
#include <QString>

// A last look at a finished workbook before it replaces anything: a writer that lost data on the way
// (libxlsxwriter does not notice when its temporary files cannot be written) leaves a file no program can
// open. An .xlsx must be a zip whose directory is intact and lists [Content_Types].xml, whose parts unpack
// to the sizes and checksums the directory gives, none empty, and whose XML parts end with the end tag of
// their root element (a sheet cut off with its temporary file does not); an .xls must begin with the
// compound file signature. Returns what is wrong, in words for the
// user, or nothing for a sound file.
std::optional<QString> problemWithFinishedWorkbook(const QString& path, WorkbookFormat format);
