#pragma once

#include "export/WorkbookSource.h"

#include <functional>
#include <QString>

// Called as rows are written (rows done, rows in all); returning false cancels the export.
using WorkbookProgress = std::function<bool(qint64 rowsDone, qint64 rowsTotal)>;

enum class WorkbookFormat { Xlsx, Xls };

struct WorkbookResult {
    enum class Outcome { Written, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QString message; // for Failed: what went wrong, in words for the user
    int sheetCount = 0;

    bool written() const { return outcome == Outcome::Written; }
};

// A name ending in "xlsx" (any case) gives an Office Open XML workbook; any other name a legacy
// Excel 97-2003 workbook, the default of the program's save dialogs.
WorkbookFormat workbookFormatForPath(const QString& path);

// A window wires the progress to a modal QProgressDialog and reports a failure itself:
//
//     QProgressDialog dialog(QStringLiteral("엑셀 파일 저장 중..."), QStringLiteral("취소"), 0, 100, this);
//     dialog.setWindowModality(Qt::WindowModal);
//     const WorkbookResult result = writeWorkbook(path, sheetName, source, [&](qint64 done, qint64 total) {
//         dialog.setValue(total > 0 ? int(done * 100 / total) : 100); // keeps the dialog responsive
//         return !dialog.wasCanceled();
//     });
//     if (result.outcome == WorkbookResult::Outcome::Failed)
//         reportError(this, result.message);
//     else if (result.written())
//         userDialogs().message(this, QStringLiteral("엑셀 파일로 저장했습니다."));
//
// Writes the whole source into a new workbook at path: a heading row, then at most 65535 data rows per
// worksheet, further rows on further worksheets named after sheetBaseName. The file appears only when
// complete: a cancel or a failure leaves no file behind and an existing file at path untouched.
WorkbookResult writeWorkbook(const QString& path, const QString& sheetBaseName, const WorkbookSource& source,
                             const WorkbookProgress& progress = {});
