#pragma once

#include "export/ColumnWidths.h"
#include "export/WorkbookSource.h"

#include <cstdint>
#include <functional>
#include <QString>

// One workbook format as the export loop drives it: sheets one after the other, cells in row order,
// row 0 the heading row. Cell writes do not report errors one by one; the loop asks failed() between
// rows and finish() reports the rest.
class WorkbookSink {
public:
    virtual ~WorkbookSink() = default;

    virtual int maxColumns() const = 0;
    // Starts the workbook at path (an existing, empty file that the sink overwrites).
    virtual bool open(const QString& path) = 0;
    virtual bool beginSheet(const QString& name) = 0;
    virtual void writeHeading(int column, const QString& text) = 0;
    virtual void writeNumber(uint32_t row, int column, double value, NumberLook look) = 0;
    virtual void writeDate(uint32_t row, int column, double excelSerial) = 0;
    virtual void writeText(uint32_t row, int column, const QString& text) = 0;
    virtual void endSheet(const ColumnWidths& widths) = 0;
    virtual bool failed() const = 0;
    // Completes the file; false when it could not be written or when stillWanted, asked as the work goes
    // on, said no (then wasCancelled()). The unfinished file is left to the caller to remove.
    virtual bool finish(const std::function<bool()>& stillWanted) = 0;
    virtual bool wasCancelled() const { return false; }
    // What went wrong, after a false or failed().
    virtual QString errorText() const = 0;
    // The system's error number of a failed write when known (0 otherwise): tells a full disk apart.
    virtual int osError() const { return 0; }
    // Whether what failed was a temporary file of the sink's own (in the temporary folder) rather than the
    // workbook.
    virtual bool failedInTemporaryFile() const { return false; }
};
