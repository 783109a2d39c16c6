#include "profiles/ProfileResultModel.h"

#include "core/DateTimeText.h"
#include "profiles/ProfileRules.h"

namespace {
const QString kDateHeading = QStringLiteral("날짜");
}

void ProfileResultModel::setResult(ProfileResult result) {
    beginResetModel();
    result_ = std::make_shared<const ProfileResult>(std::move(result));
    endResetModel();
}

int ProfileResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(result_->table.rowCount());
}

int ProfileResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(result_->sensorNames.size()) + 1;
}

QString ProfileResultModel::dateText(int row) const {
    return wallClockText(result_->table.times[std::size_t(row)]);
}

QVariant ProfileResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return dateText(index.row());
    const auto& column = result_->table.columns[std::size_t(index.column() - 1)];
    return ProfileRules::displacementText(column[std::size_t(index.row())]);
}

QVariant ProfileResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == 0 ? kDateHeading : result_->sensorNames.value(section - 1);
}

QString ProfileWorkbookSource::heading(int column) const {
    return column == 0 ? kDateHeading : result_.sensorNames.value(column - 1);
}

double ProfileWorkbookSource::number(qint64 row, int column) const {
    return result_.table.columns[std::size_t(column - 1)][std::size_t(row)];
}

QDateTime ProfileWorkbookSource::date(qint64 row, int) const {
    return fromWallClockMilliseconds(result_.table.times[std::size_t(row)]);
}
