#pragma once

#include "export/WorkbookSource.h"

#include <QStringList>
#include <vector>

// A WorkbookSource over columns held in memory: dates as wall-clock milliseconds (NaN = empty, see
// core/DateTimeText.h), readings as doubles (NaN = empty), free text. Columns shorter than the longest
// one end in empty cells.
class ColumnTableSource : public WorkbookSource {
public:
    void addDateColumn(const QString& heading, std::vector<double> wallClockMilliseconds);
    void addNumberColumn(const QString& heading, std::vector<double> values);
    void addTextColumn(const QString& heading, QStringList values);

    int columnCount() const override { return int(columns_.size()); }
    QString heading(int column) const override { return columns_[size_t(column)].heading; }
    CellKind kind(int column) const override { return columns_[size_t(column)].kind; }
    qint64 rowCount() const override { return rows_; }
    double number(qint64 row, int column) const override;
    QDateTime date(qint64 row, int column) const override;
    double wallClockDate(qint64 row, int column) const override;
    QString text(qint64 row, int column) const override;

private:
    struct Column {
        QString heading;
        CellKind kind;
        std::vector<double> values; // dates and numbers
        QStringList texts;
    };
    void add(Column column, qint64 rows);

    std::vector<Column> columns_;
    qint64 rows_ = 0;
};
