/*
 * Holds each column as a heading, a kind and either doubles (dates and numbers) or strings, in the
 * order of the add calls, which is the column order. Each add raises the row count to the longest
 * column seen; reads past a column's own end give NaN, an invalid QDateTime or an empty string,
 * and date reads through wallClockDate.
 */
#include "export/ColumnTableSource.h"

#include "core/DateTimeText.h"

#include <cmath>

void ColumnTableSource::addDateColumn(const QString& heading, std::vector<double> wallClockMilliseconds) {
    const auto rows = qint64(wallClockMilliseconds.size());
    add({heading, CellKind::Date, std::move(wallClockMilliseconds), {}}, rows);
}

void ColumnTableSource::addNumberColumn(const QString& heading, std::vector<double> values) {
    const auto rows = qint64(values.size());
    add({heading, CellKind::Number, std::move(values), {}}, rows);
}

void ColumnTableSource::addTextColumn(const QString& heading, QStringList values) {
    const auto rows = qint64(values.size());
    add({heading, CellKind::Text, {}, std::move(values)}, rows);
}

void ColumnTableSource::add(Column column, qint64 rows) {
    columns_.push_back(std::move(column));
    // Only grows: a 3-row column added after a 5-row one keeps 5 rows, its rows 3 and 4 reading
    // empty.
    rows_ = std::max(rows_, rows);
}

double ColumnTableSource::number(qint64 row, int column) const {
    const auto& values = columns_[size_t(column)].values;
    return row < qint64(values.size()) ? values[size_t(row)] : std::nan("");
}

QDateTime ColumnTableSource::date(qint64 row, int column) const {
    const double time = wallClockDate(row, column);
    return std::isfinite(time) ? fromWallClockMilliseconds(time) : QDateTime();
}

double ColumnTableSource::wallClockDate(qint64 row, int column) const {
    const auto& values = columns_[size_t(column)].values;
    return row < qint64(values.size()) ? values[size_t(row)] : std::nan("");
}

QString ColumnTableSource::text(qint64 row, int column) const {
    const auto& texts = columns_[size_t(column)].texts;
    return row < texts.size() ? texts.at(row) : QString();
}
