#pragma once

#include "export/WorkbookSource.h"

#include <functional>
#include <QString>
#include <vector>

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

// How an export reports on its way.
struct WorkbookOptions {
    // Called as rows are written and once more just before the finished file replaces the target.
    WorkbookProgress progress;
    // Called once when every row is written and the file is being completed, a step that reports no
    // progress (libxlsxwriter assembles and compresses the whole .xlsx in it).
    std::function<void()> finishing;
    // Asked often while the file is completed and checked; false cancels. Without it progress is asked.
    std::function<bool()> stillWanted;
    // Asked once, when the file is complete and checked, just before it replaces the target: false
    // cancels; after true the file replaces the target whatever a cancel says from then on.
    std::function<bool()> mayReplace;
};

// Writes the whole source into a new workbook at path: a heading row, then at most 65535 data rows per
// worksheet, further rows on further worksheets named after sheetBaseName. The file appears only when
// complete and checked (see FinishedWorkbookCheck.h): a cancel or a failure leaves no file behind and an
// existing file at path untouched. Runs on any thread; a window runs it as a task:
//
//     exporting_->run(
//         [path, sheet, readings](TaskControl& task) {
//             WorkbookOptions options;
//             options.progress = [&task](qint64 done, qint64 total) {
//                 task.setProgress(done, total);
//                 return !task.isCancelled();
//             };
//             options.finishing = [&task] { task.setProgress(0, 0); task.setPhase(...); };
//             return writeWorkbook(path, sheet, ReadingExportSource(readings), options);
//         },
//         [this](const WorkbookResult& result) { ...report result.message or "엑셀 파일로 저장했습니다." });
WorkbookResult writeWorkbook(const QString& path, const QString& sheetBaseName, const WorkbookSource& source,
                             const WorkbookOptions& options);
WorkbookResult writeWorkbook(const QString& path, const QString& sheetBaseName, const WorkbookSource& source,
                             const WorkbookProgress& progress = {});

// One table of a workbook of several: its rows go to sheets named after baseName.
struct WorkbookTable {
    QString baseName;
    const WorkbookSource* source = nullptr;
};
// The same for several tables, one after the other, each on sheets of its own; progress counts the rows
// of all tables together.
WorkbookResult writeWorkbook(const QString& path, const std::vector<WorkbookTable>& tables,
                             const WorkbookOptions& options);
