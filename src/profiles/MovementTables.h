#pragma once

#include "export/WorkbookSource.h"
#include "inclinometer/MovementComputation.h"
#include "profiles/MovementSeries.h"
#include "profiles/ProfileResultModel.h"

#include <memory>
#include <QAbstractTableModel>

// The latest rate of every level: 심도, then X, Y and the speed sqrt(X^2 + Y^2) in mm/day; a level
// without a rate says why.
class LatestRateModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRates(std::vector<MovementSeries::LatestRate> rates, double windowDays);
    const std::vector<MovementSeries::LatestRate>& rates() const { return rates_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString missingRateReason(const MovementSeries::LatestRate& rate) const;

    std::vector<MovementSeries::LatestRate> rates_;
    double windowDays_ = 7.0;
};

// The picked levels over time as the workbook writers read them: 날짜, then for each level its X, Y and
// resultant displacement and their rates. Empty where a reading was empty or no rate could be fitted.
class MovementWorkbookSource : public WorkbookSource {
public:
    explicit MovementWorkbookSource(std::shared_ptr<const MovementSeries> series)
        : series_(std::move(series)) {}
    int columnCount() const override { return 1 + kColumnsPerLevel * int(series_->picked.size()); }
    QString heading(int column) const override;
    CellKind kind(int column) const override { return column == 0 ? CellKind::Date : CellKind::Number; }
    qint64 rowCount() const override { return qint64(series_->times->size()); }
    double number(qint64 row, int column) const override;
    NumberLook numberLook(int column) const override;
    QDateTime date(qint64 row, int column) const override;
    double wallClockDate(qint64 row, int) const override { return (*series_->times)[std::size_t(row)]; }

    static constexpr int kColumnsPerLevel = 6;

private:
    std::shared_ptr<const MovementSeries> series_;
};

// The latest rate of every level as the workbook writers read it, headed as in the page's table.
class LatestRateWorkbookSource : public WorkbookSource {
public:
    explicit LatestRateWorkbookSource(std::shared_ptr<const MovementSeries> series)
        : series_(std::move(series)) {}
    int columnCount() const override { return 4; }
    QString heading(int column) const override;
    CellKind kind(int) const override { return CellKind::Number; }
    qint64 rowCount() const override { return qint64(series_->latest.size()); }
    double number(qint64 row, int column) const override;
    NumberLook numberLook(int column) const override {
        return column == 0 ? NumberLook::Reading : NumberLook::Rate;
    }

private:
    std::shared_ptr<const MovementSeries> series_;
};

// The casing top's path as drawn in plan view: 날짜 (the mean time of each pooled span), X and Y.
class PlanPathWorkbookSource : public WorkbookSource {
public:
    explicit PlanPathWorkbookSource(std::shared_ptr<const MovementSeries> series)
        : series_(std::move(series)) {}
    int columnCount() const override { return 3; }
    QString heading(int column) const override;
    CellKind kind(int column) const override { return column == 0 ? CellKind::Date : CellKind::Number; }
    qint64 rowCount() const override { return qint64(series_->topPath.times.size()); }
    double number(qint64 row, int column) const override;
    QDateTime date(qint64 row, int) const override;
    double wallClockDate(qint64 row, int) const override { return series_->topPath.times[std::size_t(row)]; }

private:
    std::shared_ptr<const MovementSeries> series_;
};

// The resultant profiles of the selected dates, one below the other so that any number of dates fits a
// sheet's columns: 날짜, 심도(m), the magnitude √(X²+Y²) and its azimuth, from the top down, as the page
// draws them. A level resting on an empty reading is left empty. Worked out date by date as the rows are
// read, on the export's worker.
class ResultantProfileWorkbookSource : public WorkbookSource {
public:
    ResultantProfileWorkbookSource(std::shared_ptr<const ProfileResult> result, InclinometerGeometry geometry,
                                   std::vector<std::size_t> rows);
    int columnCount() const override { return 4; }
    QString heading(int column) const override;
    CellKind kind(int column) const override { return column == 0 ? CellKind::Date : CellKind::Number; }
    qint64 rowCount() const override { return qint64(rows_.size()) * pointsPerProfile_; }
    double number(qint64 row, int column) const override;
    double wallClockDate(qint64 row, int) const override;

private:
    const Movement::ResultantProfile& profileOf(qint64 row) const;

    std::shared_ptr<const ProfileResult> result_;
    InclinometerGeometry geometry_;
    std::vector<std::size_t> rows_;
    qint64 pointsPerProfile_;
    // The profile of the date last read: rows are read in order, a date's points one after the other.
    mutable std::size_t cachedRow_ = SIZE_MAX;
    mutable Movement::ResultantProfile cached_;
};

// "-20.0 m": how the page names a level.
QString levelCaption(double depth);
