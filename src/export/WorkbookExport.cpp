/*
 * Writes one or more tables into an .xlsx or .xls workbook, the format chosen by the path's
 * ending. It checks every table's column count, creates a replacing file and lets the sink write
 * that file's temporary path. RowPump then drives the sink sheet by sheet, with at most
 * dataRowsPerSheet data rows a sheet, fitting column widths and asking progress every 256 rows.
 * The sink then finishes the file, it is read back and checked, and only then committed over the
 * target. failure(), sinkFailure() and cancelled() build every early result, and each of them
 * returns before the commit.
 */
#include "export/WorkbookExport.h"

#include "export/ColumnWidths.h"
#include "export/ExcelDate.h"
#include "export/FileWriteProblem.h"
#include "export/FinishedWorkbookCheck.h"
#include "export/ReplacingFile.h"
#include "export/SheetNames.h"
#include "export/WorkbookSink.h"
#include "export/WorkbookStyle.h"
#include "export/XlsSink.h"
#include "export/XlsxSink.h"

#include <cmath>
#include <memory>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <vector>

namespace {

// How often the caller hears of progress: often enough for a smooth bar, rare enough to cost nothing.
constexpr qint64 progressEveryRows = 256;

// Builds a Failed result whose message is a fixed first line followed by detail, or by a fallback
// sentence when detail is empty; sheetCount stays 0.
WorkbookResult failure(const QString& detail) {
    WorkbookResult result;
    result.outcome = WorkbookResult::Outcome::Failed;
    result.message = QStringLiteral("엑셀 파일을 저장하지 못했습니다.\n%1")
                         .arg(detail.isEmpty() ? QStringLiteral("알 수 없는 오류입니다.") : detail);
    return result;
}

// A sink's failure in words for the user: a full disk (where the file goes or where the rows wait) is
// named as such, with the folder.
WorkbookResult sinkFailure(const WorkbookSink& sink, const ReplacingFile& file) {
    // temporary decides which folder a full disk is reported for: the system temporary folder when
    // the sink's own spill file failed, otherwise the target file's folder.
    const bool temporary = sink.failedInTemporaryFile();
    if (isNoRoomError(sink.osError()))
        return failure(temporary ? noRoomInTemporaryFolderText(QDir::tempPath())
                                 : noRoomText(file.targetPath()));
    // Where the system's reason is lost (the library's own writes), the disks tell.
    if (hasNoRoomLeft(QFileInfo(file.targetPath()).absolutePath()))
        return failure(noRoomText(file.targetPath()));
    if (hasNoRoomLeft(QDir::tempPath()))
        return failure(noRoomInTemporaryFolderText(QDir::tempPath()));
    // Only when neither disk is full does the sink's own text reach the user.
    return failure(sink.errorText());
}

// A Cancelled result carries no message.
WorkbookResult cancelled() {
    WorkbookResult result;
    result.outcome = WorkbookResult::Outcome::Cancelled;
    return result;
}

// Keeps text within maxCellTextLength UTF-16 units; when the last kept unit would be the high half
// of a surrogate pair it keeps one unit fewer, so the cut gives 32766 units rather than a split
// character.
QString cellText(const QString& text) {
    if (text.size() <= workbook_style::maxCellTextLength)
        return text;
    int length = workbook_style::maxCellTextLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

// Any format other than Xlsx gets the legacy sink, matching the default of workbookFormatForPath.
std::unique_ptr<WorkbookSink> sinkFor(WorkbookFormat format) {
    if (format == WorkbookFormat::Xlsx)
        return std::make_unique<XlsxSink>();
    return std::make_unique<XlsSink>();
}

// Streams the source's rows into a sink, sheet after sheet, fitting widths on the way.
class RowPump {
public:
    // Kinds, number looks and cut headings are read once here and reused for every sheet and row;
    // numberLook is asked only of number columns, and the other columns hold a placeholder look
    // that writeRow never reads.
    RowPump(const WorkbookSource& source, WorkbookSink& sink, const WorkbookProgress& progress)
        : source_(source), sink_(sink), progress_(progress), widths_(source.columnCount()) {
        for (int c = 0; c < source.columnCount(); ++c) {
            kinds_.push_back(source.kind(c));
            looks_.push_back(source.kind(c) == CellKind::Number ? source.numberLook(c) : NumberLook::Reading);
            headings_.append(cellText(source.heading(c)));
        }
    }

    // False when cancelled or when the sink failed.
    bool writeSheet(const QString& name, qint64 firstRow, qint64 endRow, qint64 totalRows) {
        if (!sink_.beginSheet(name))
            return false;
        // Widths start afresh for each sheet, so a sheet's columns fit only its own heading and
        // rows; an empty heading writes no cell but is still fitted.
        widths_.clear();
        for (int c = 0; c < int(kinds_.size()); ++c) {
            if (!headings_.at(c).isEmpty())
                sink_.writeHeading(c, headings_.at(c));
            widths_.fitHeading(c, headings_.at(c));
        }
        for (qint64 row = firstRow; row < endRow; ++row) {
            // The check runs on the table's row number, not the sheet's: with firstRow 0 it runs
            // at rows 0, 256, 512, and on a second sheet starting at 65535 it first runs at 65536.
            // Between checks a failing sink keeps taking cells, as its writes report nothing.
            if (row % progressEveryRows == 0) {
                if (sink_.failed())
                    return false;
                if (progress_ && !progress_(row, totalRows)) {
                    cancelled_ = true;
                    return false;
                }
            }
            // Sheet row 0 is the heading, so data start at sheet row 1: table row 65535, the first
            // of the second sheet, becomes its row 1.
            writeRow(row, uint32_t(row - firstRow + 1));
        }
        sink_.endSheet(widths_);
        // failed() is asked after endSheet so that a failure in the sheet's last rows or in
        // closing it is still reported.
        return !sink_.failed();
    }

    bool wasCancelled() const { return cancelled_; }

private:
    void writeRow(qint64 row, uint32_t sheetRow) {
        for (int c = 0; c < int(kinds_.size()); ++c) {
            switch (kinds_[size_t(c)]) {
            case CellKind::Number: {
                const double value = source_.number(row, c);
                // Non-finite values leave the cell empty and do not widen the column; the width is
                // fitted with as many decimals as the look shows.
                if (std::isfinite(value)) {
                    const NumberLook look = looks_[size_t(c)];
                    sink_.writeNumber(sheetRow, c, value, look);
                    widths_.fitNumber(c, value,
                                      look == NumberLook::Rate ? workbook_style::rateDecimals
                                                               : workbook_style::numberDecimals);
                }
                break;
            }
            case CellKind::Date:
                writeDate(sheetRow, c, source_.wallClockDate(row, c));
                break;
            case CellKind::Text:
                writeText(sheetRow, c, source_.text(row, c));
                break;
            }
        }
    }

    void writeDate(uint32_t sheetRow, int column, double wallClock) {
        // A date that has an Excel serial becomes a date cell; a non-finite wall clock leaves the
        // cell empty.
        if (const auto serial = excelDateSerialOfWallClock(wallClock)) {
            sink_.writeDate(sheetRow, column, *serial);
            widths_.fitDate(column);
        } else if (std::isfinite(wallClock)) {
            // Before March 1900 Excel cannot count the days right; keep the date readable as text.
            const QDateTime asWritten = QDateTime::fromMSecsSinceEpoch(qint64(wallClock), Qt::UTC);
            writeText(sheetRow, column, asWritten.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
    }

    void writeText(uint32_t sheetRow, int column, const QString& text) {
        // An empty text writes no cell and does not widen the column.
        if (text.isEmpty())
            return;
        const QString kept = cellText(text);
        sink_.writeText(sheetRow, column, kept);
        widths_.fitText(column, kept);
    }

    const WorkbookSource& source_;
    WorkbookSink& sink_;
    // progress_ refers to the caller's function object, which must outlive the pump; writeWorkbook
    // keeps both within one loop iteration.
    const WorkbookProgress& progress_;
    std::vector<CellKind> kinds_;
    std::vector<NumberLook> looks_;
    QStringList headings_;
    ColumnWidths widths_;
    bool cancelled_ = false;
};

} // namespace

// Only the ending is compared, with no dot: "a.XLSX" gives Xlsx and "a.xls" gives Xls.
WorkbookFormat workbookFormatForPath(const QString& path) {
    return path.endsWith(QStringLiteral("xlsx"), Qt::CaseInsensitive) ? WorkbookFormat::Xlsx
                                                                      : WorkbookFormat::Xls;
}

WorkbookResult writeWorkbook(const QString& path, const QString& sheetBaseName, const WorkbookSource& source,
                             const WorkbookProgress& progress) {
    // The progress-only form leaves finishing, stillWanted and mayReplace empty.
    WorkbookOptions options;
    options.progress = progress;
    return writeWorkbook(path, sheetBaseName, source, options);
}

WorkbookResult writeWorkbook(const QString& path, const QString& sheetBaseName, const WorkbookSource& source,
                             const WorkbookOptions& options) {
    // One source becomes a one-table list.
    return writeWorkbook(path, {{sheetBaseName, &source}}, options);
}

WorkbookResult writeWorkbook(const QString& path, const std::vector<WorkbookTable>& tables,
                             const WorkbookOptions& options) {
    const WorkbookProgress& progress = options.progress;
    const WorkbookFormat format = workbookFormatForPath(path);
    // Declared before the sink so that the sink lets go of the temporary file before it is removed.
    ReplacingFile file(path);
    const std::unique_ptr<WorkbookSink> sink = sinkFor(format);
    qint64 total = 0;
    // Column limits are checked for every table before the file is created, so a too-wide table
    // fails with nothing written; total sums the rows of all tables for progress.
    for (const WorkbookTable& table : tables) {
        if (table.source->columnCount() > sink->maxColumns())
            return failure(QStringLiteral("이 형식의 통합 문서에는 %1개까지의 열만 저장할 수 있습니다.")
                               .arg(sink->maxColumns()));
        total += table.source->rowCount();
    }

    QString error;
    // The sink writes to the replacing file's temporary path; the target is only replaced by the
    // commit at the end.
    if (!file.create(&error))
        return failure(error);
    if (!sink->open(file.temporaryPath()))
        return sinkFailure(*sink, file);

    const qint64 perSheet = workbook_style::dataRowsPerSheet;
    QStringList names;
    qint64 before = 0; // rows of the tables already written
    for (const WorkbookTable& table : tables) {
        const qint64 rows = table.source->rowCount();
        // overall turns a table's rows into the whole export's: with tables of 100 and 300 rows,
        // row 50 of the second reports 150 of 400. before is captured by reference, so it follows
        // the loop. Without progress it never cancels.
        const WorkbookProgress overall = [&](qint64 done, qint64) {
            return !progress || progress(before + done, total);
        };
        // An empty table still gets one sheet with its heading row.
        const qint64 sheets = std::max<qint64>(1, (rows + perSheet - 1) / perSheet);
        RowPump pump(*table.source, *sink, overall);
        // With 70000 rows and 65535 a sheet, sheets is 2: rows 0 to 65535, then 65535 to 70000.
        for (qint64 s = 0; s < sheets; ++s) {
            // Each name is checked against every name given so far, across all tables, so two
            // tables with one base name get "base" and "base (2)".
            names.append(nextSheetName(table.baseName, names));
            if (!pump.writeSheet(names.last(), s * perSheet, std::min(rows, (s + 1) * perSheet), rows))
                return pump.wasCancelled() ? cancelled() : sinkFailure(*sink, file);
        }
        before += rows;
    }
    // A last report of total out of total lets the caller cancel before the finishing step, which
    // reports no progress.
    if (progress && !progress(total, total))
        return cancelled();
    if (options.finishing)
        options.finishing();
    // A cancel during the last steps still keeps the old file, and stops them where they are.
    const std::function<bool()> stillWanted =
        options.stillWanted ? options.stillWanted : [&] { return !progress || progress(total, total); };
    if (!sink->finish(stillWanted))
        return sink->wasCancelled() ? cancelled() : sinkFailure(*sink, file);
    if (!stillWanted())
        return cancelled();
    // The check reads the finished temporary file back; a cancel during it or right after gives a
    // cancelled result.
    bool checkCancelled = false;
    const std::optional<QString> problem =
        problemWithFinishedWorkbook(file.temporaryPath(), format, stillWanted, &checkCancelled);
    if (checkCancelled || !stillWanted())
        return cancelled();
    if (problem) {
        // A file cut short by a full disk reads as damaged: say what it was.
        if (hasNoRoomLeft(QFileInfo(path).absolutePath()))
            return failure(noRoomText(path));
        if (hasNoRoomLeft(QDir::tempPath()))
            return failure(noRoomInTemporaryFolderText(QDir::tempPath()));
        return failure(*problem);
    }
    // mayReplace is the last point at which a cancel is honoured; after it only a failing commit
    // can stop the replacement.
    if (options.mayReplace && !options.mayReplace())
        return cancelled();
    if (!file.commit(&error))
        return failure(error);

    WorkbookResult result;
    result.outcome = WorkbookResult::Outcome::Written;
    // sheetCount counts the sheets of all tables together.
    result.sheetCount = int(names.size());
    return result;
}
