#pragma once

#include "data/ColumnReader.h"
#include "export/WorkbookSource.h"

// A search result as the workbook writers read it: 날짜 as a date column, every reading as a number,
// headed as in the grid. It reads the columns in place; the result must outlive it.
class ReadingExportSource final : public WorkbookSource {
public:
    explicit ReadingExportSource(const ReadingColumns& readings) : readings_(readings) {}

    int columnCount() const override { return int(readings_.names.size()); }
    QString heading(int column) const override { return readings_.names.at(column); }
    CellKind kind(int column) const override { return column == 0 ? CellKind::Date : CellKind::Number; }
    qint64 rowCount() const override { return qint64(readings_.rowCount()); }
    double number(qint64 row, int column) const override {
        return readings_.values[size_t(column - 1)][size_t(row)];
    }
    QDateTime date(qint64 row, int column) const override;
    // The reading times as they are, so that no time zone drops a time the local clock skips.
    double wallClockDate(qint64 row, int) const override { return readings_.times[size_t(row)]; }

private:
    const ReadingColumns& readings_;
};
