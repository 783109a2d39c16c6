/*
 * Shows a displacement result as a table: one date column, then one column per sensor, with cells
 * resting on an empty value coloured and explained on hover. The result is replaced whole by
 * setResult and kept behind a shared pointer to const. Every cell reads the DisplacementTable's
 * times, columns and gap flags directly. ProfileWorkbookSource writes the same table to a
 * workbook, with the same date heading and sensor names.
 */
#include "profiles/ProfileResultModel.h"

#include "core/DateTimeText.h"
#include "profiles/ProfileRules.h"

#include <QColor>

namespace {
const QString kDateHeading = QStringLiteral("날짜");
// The cells and dates whose displacement rests on an empty value.
const QColor kGapColor(255, 214, 170);
} // namespace

// The explanations are checked in order: an empty reading in this cell first, then a missing base
// for the sensor, and otherwise the third text for any other gap the table reports.
QString ProfileResultModel::gapReason(std::size_t sensor, std::size_t row) const {
    const DisplacementTable& table = result_->table;
    if (table.isEmptyReading(sensor, row))
        return QStringLiteral("빈 측정값: 0으로 계산했습니다.");
    if (table.isBaseMissing(sensor))
        return QStringLiteral("기준값이 비어 있어 0으로 계산했습니다 (측정값 그대로).");
    return QStringLiteral("같은 심도나 아래 심도의 빈 값이 들어 있어 변위 이력에서는 뺍니다.");
}

// A row with empty readings has their count appended to its date.
QString ProfileResultModel::rowTitle(int row) const {
    const int empty = result_->table.emptyReadingsOf(std::size_t(row));
    return empty > 0 ? QStringLiteral("%1 (빈 값 %2)").arg(dateText(row)).arg(empty) : dateText(row);
}

// Wrapping the result in a new shared pointer means the model never edits a result in place; views
// reload every row after the reset.
void ProfileResultModel::setResult(ProfileResult result) {
    beginResetModel();
    result_ = std::make_shared<const ProfileResult>(std::move(result));
    endResetModel();
}

int ProfileResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(result_->table.rowCount());
}

// One more column than sensors, for the date.
int ProfileResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(result_->sensorNames.size()) + 1;
}

QString ProfileResultModel::dateText(int row) const {
    return wallClockText(result_->table.times[std::size_t(row)]);
}

// Row colour and tooltip on column 0 count the row's empty readings; on a sensor column they
// follow isGap for that cell. Nothing else gets a background or tooltip.
QVariant ProfileResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    const auto row = std::size_t(index.row());
    if (role == Qt::BackgroundRole || role == Qt::ToolTipRole) {
        const DisplacementTable& table = result_->table;
        if (index.column() == 0) {
            const int empty = table.emptyReadingsOf(row);
            if (empty == 0)
                return {};
            return role == Qt::BackgroundRole
                       ? QVariant(kGapColor)
                       : QVariant(QStringLiteral("빈 측정값 %1개 (0으로 계산)").arg(empty));
        }
        const auto sensor = std::size_t(index.column() - 1);
        if (!table.isGap(sensor, row))
            return {};
        return role == Qt::BackgroundRole ? QVariant(kGapColor) : QVariant(gapReason(sensor, row));
    }
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return dateText(index.row());
    // Sensor columns are offset by one for the date column.
    const auto& column = result_->table.columns[std::size_t(index.column() - 1)];
    return ProfileRules::displacementText(column[std::size_t(index.row())]);
}

// Vertical headings number the rows from 1; a horizontal section past the sensors gives an empty
// name.
QVariant ProfileResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == 0 ? kDateHeading : result_->sensorNames.value(section - 1);
}

// Same headings as the model, date first, then the sensor names.
QString ProfileWorkbookSource::heading(int column) const {
    return column == 0 ? kDateHeading : result_.sensorNames.value(column - 1);
}

// Column 0 is the date, so column c reads sensor c - 1 in the table's columns.
double ProfileWorkbookSource::number(qint64 row, int column) const {
    return result_.table.columns[std::size_t(column - 1)][std::size_t(row)];
}

// The column is ignored because only column 0 holds dates.
QDateTime ProfileWorkbookSource::date(qint64 row, int) const {
    return fromWallClockMilliseconds(result_.table.times[std::size_t(row)]);
}
