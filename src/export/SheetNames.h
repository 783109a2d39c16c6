#pragma once

#include <QString>
#include <QStringList>

// Excel's rules for a worksheet name: 1 to 31 characters, none of []:*?/\ and no control characters,
// not beginning or ending with an apostrophe, not "History", and unique in the workbook ignoring case.

// The name a worksheet gets from the caller's base name: base itself when that is free, otherwise
// "base (2)", "base (3)", ... whichever comes first that no name of `taken` has; every candidate
// made valid first (forbidden characters become '_', too long names are cut before the suffix).
QString nextSheetName(const QString& baseName, const QStringList& taken);
