#pragma once

#include "export/WorkbookExport.h"

#include <functional>
#include <optional>
#include <QString>

// A last look at a finished workbook before it replaces anything: a writer that lost data on the way
// (libxlsxwriter does not notice when its temporary files cannot be written) leaves a file no program can
// open. An .xlsx must be a zip whose directory is intact and lists [Content_Types].xml, whose parts unpack
// to the sizes and checksums the directory gives, none empty, and whose XML parts end with the end tag of
// their root element (a sheet cut off with its temporary file does not); an .xls must begin with the
// compound file signature. Returns what is wrong, in words for the
// user, or nothing for a sound file. Reading a large workbook back takes a while: stillWanted is asked
// as it goes, and a no stops the check with *cancelled set (what it returns then means nothing).
std::optional<QString> problemWithFinishedWorkbook(const QString& path, WorkbookFormat format,
                                                   const std::function<bool()>& stillWanted = {},
                                                   bool* cancelled = nullptr);
