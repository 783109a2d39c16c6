#pragma once

#include "export/WorkbookSource.h"
#include "inclinometer/ProfileComputation.h"

#include <memory>
#include <QAbstractTableModel>
#include <QStringList>

// The result of a load: one row per reading date, 날짜 then one displacement column per sensor, named
// by the sensor's name in sensor-list order.
struct ProfileResult {
    QStringList sensorNames;
    DisplacementTable table;
};

// The result grid's table: read only, numbers in the format "0.###". A displacement that rests on an
// empty value is shown as computed (the empty value counted as 0), on a marked background that says why;
// so is the date of a row with empty readings.
class ProfileResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setResult(ProfileResult result);
    const ProfileResult& result() const { return *result_; }
    // The shown result for work off the window thread: a later result replaces the model's, not this.
    std::shared_ptr<const ProfileResult> sharedResult() const { return result_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The date-time text of a row's reading.
    QString dateText(int row) const;
    // The row's name in a chart legend: its date, and how many readings were empty.
    QString rowTitle(int row) const;

private:
    QString gapReason(std::size_t sensor, std::size_t row) const;

    std::shared_ptr<const ProfileResult> result_ = std::make_shared<const ProfileResult>();
};

// The result as the workbook writers read it: 날짜 as dates, displacements as numbers.
class ProfileWorkbookSource : public WorkbookSource {
public:
    explicit ProfileWorkbookSource(const ProfileResult& result) : result_(result) {}
    int columnCount() const override { return int(result_.sensorNames.size()) + 1; }
    QString heading(int column) const override;
    CellKind kind(int column) const override { return column == 0 ? CellKind::Date : CellKind::Number; }
    qint64 rowCount() const override { return qint64(result_.table.rowCount()); }
    double number(qint64 row, int column) const override;
    QDateTime date(qint64 row, int column) const override;
    // The reading times as they are, so that no time zone drops a time the local clock skips.
    double wallClockDate(qint64 row, int) const override { return result_.table.times[std::size_t(row)]; }

private:
    const ProfileResult& result_;
};
