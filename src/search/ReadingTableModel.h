#pragma once

#include "data/ColumnReader.h"

#include <memory>
#include <QAbstractTableModel>

// The result grid's model: the readings held in columns, 날짜 first, each cell's text made only when the
// view asks for it, so a long result costs no widget and no stored QVariant per cell.
class ReadingTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setReadings(ReadingColumns readings);
    void clear();
    const ReadingColumns& readings() const { return *readings_; }
    // The shown readings for a task that outlives this result (a workbook export), without a copy.
    std::shared_ptr<const ReadingColumns> sharedReadings() const { return readings_; }
    bool isEmpty() const { return readings_->names.isEmpty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const ReadingColumns> readings_ = std::make_shared<const ReadingColumns>();
};
