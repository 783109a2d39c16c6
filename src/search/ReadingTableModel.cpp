/*
 * Presents a shared, read-only ReadingColumns to the grid: column 0 shows the times as date-time
 * text and each later column one values array, turned into text only when a cell is asked for.
 * setReadings swaps the shared pointer inside a model reset, so readings handed out by
 * sharedReadings stay valid after the grid moves on.
 */
#include "search/ReadingTableModel.h"

#include "core/DateTimeText.h"
#include "search/SensorPanelText.h"

#include <cmath>
#include <QDateTime>

void ReadingTableModel::setReadings(ReadingColumns readings) {
    beginResetModel();
    // A new object rather than an edit in place, since an export may still hold the old one.
    readings_ = std::make_shared<const ReadingColumns>(std::move(readings));
    endResetModel();
}

void ReadingTableModel::clear() {
    setReadings({});
}

int ReadingTableModel::rowCount(const QModelIndex& parent) const {
    // As a flat table, only the invisible root has rows.
    return parent.isValid() ? 0 : int(readings_->rowCount());
}

int ReadingTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(readings_->names.size());
}

QVariant ReadingTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const size_t row = size_t(index.row());
    if (role == Qt::DisplayRole) {
        if (index.column() == 0) {
            // Read as UTC, the wall-clock time is shown as stored, also in an hour a clock change skips.
            const double time = readings_->times[row];
            // A time that is not finite, such as NaN, shows as an empty cell.
            return std::isfinite(time) ? dateTimeText(QDateTime::fromMSecsSinceEpoch(qint64(time), Qt::UTC))
                                       : QString();
        }
        // Model column c reads values[c - 1], since column 0 holds the times.
        return readingText(readings_->values[size_t(index.column() - 1)][row]);
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ReadingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < readings_->names.size() ? readings_->names.at(section) : QVariant();
    return QVariant(); // the row header is the indicator column and carries no text
}
