/*
 * Serves the movement results in two forms: a Qt table model of each level's latest rate for the
 * page, and WorkbookSource adapters that hand series, plan path, latest rates and resultant
 * profiles to the workbook writers cell by cell. The latest-rate model and its workbook source
 * read one shared heading list, so the page table and the sheet carry the same columns. Each
 * workbook source holds a shared pointer to an immutable series or result and indexes its vectors
 * by row and column on demand. The resultant-profile source keeps the last date's profile it
 * computed, so reading its rows in order works out each date once.
 */
#include "profiles/MovementTables.h"

#include "core/DateTimeText.h"

#include <cmath>
#include <limits>
#include <QColor>

namespace {
// Built once on first use. The model's header and LatestRateWorkbookSource both read it, so the
// order depth, X, Y, speed must match the switch in data() and the values array in number().
const QStringList& latestRateHeadings() {
    static const QStringList headings{QStringLiteral("심도(m)"), QStringLiteral("X(mm/일)"),
                                      QStringLiteral("Y(mm/일)"), QStringLiteral("속도 √(X²+Y²)(mm/일)")};
    return headings;
}

// A non-finite rate becomes an empty string. Otherwise the rate is written with four decimals, and
// a negative zero loses its sign: -0.00003 gives "-0.0000", whose tail "0.0000" reads as 0, so
// "0.0000" is shown.
QString rateText(double value) {
    if (!std::isfinite(value))
        return {};
    QString text = QString::number(value, 'f', 4);
    // A rate that rounds to nothing has no sign to show.
    if (text.startsWith(QLatin1Char('-')) && text.mid(1).toDouble() == 0)
        text.remove(0, 1);
    return text;
}
} // namespace

// Prefixes each level's column headings in MovementWorkbookSource::heading, always with one
// decimal.
QString levelCaption(double depth) {
    return QStringLiteral("%1 m").arg(depth, 0, 'f', 1);
}

// The reset tells views to drop every row they hold. The window is stored with the rates because
// the reason text and the tooltip both quote it.
void LatestRateModel::setRates(std::vector<MovementSeries::LatestRate> rates, double windowDays) {
    beginResetModel();
    rates_ = std::move(rates);
    windowDays_ = windowDays;
    endResetModel();
}

// Tells apart a level with no readings at all from one whose readings were too few within the
// window; the window's day count is inserted with QString's default number format, so 7.0 reads as
// 7.
QString LatestRateModel::missingRateReason(const MovementSeries::LatestRate& rate) const {
    if (!rate.hasReadings)
        return QStringLiteral("측정값 없음");
    return QStringLiteral("%1일 안의 측정 부족").arg(windowDays_);
}

// A flat table: no index has children.
int LatestRateModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rates_.size());
}

int LatestRateModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

// Alignment, colour and tooltip are answered before the display check, so a cell without a rate is
// grey and centred and explains itself on hover; any other role gets nothing.
QVariant LatestRateModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // The view asks only for rows below rowCount(), so the row lies within rates_.
    const MovementSeries::LatestRate& rate = rates_[std::size_t(index.row())];
    // A level without a rate says why in its rate cells, in grey, rather than leaving them blank.
    const bool noRate = index.column() > 0 && !std::isfinite(index.column() == 1   ? rate.x
                                                             : index.column() == 2 ? rate.y
                                                                                   : rate.resultant);
    if (role == Qt::TextAlignmentRole)
        return QVariant((noRate ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && noRate)
        return QColor(Qt::gray);
    if (role == Qt::ToolTipRole && noRate)
        return rate.hasReadings
                   ? QStringLiteral("최근 측정 전 %1일 동안의 측정이 둘 미만이거나 그 기간의 절반에 "
                                    "못 미쳐 속도를 구할 수 없습니다.")
                         .arg(windowDays_)
                   : QStringLiteral("이 심도에는 기간 안의 측정값이 없습니다.");
    if (role != Qt::DisplayRole)
        return {};
    // Only rate columns reach this branch, so the depth always shows as a number.
    if (noRate)
        return missingRateReason(rate);
    switch (index.column()) {
    case 0:
        return QString::number(rate.depth, 'f', 1);
    case 1:
        return rateText(rate.x);
    case 2:
        return rateText(rate.y);
    default:
        return rateText(rate.resultant);
    }
}

// Only horizontal display headings are given; a section past the list yields an empty string from
// value().
QVariant LatestRateModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return latestRateHeadings().value(section);
}

QString LatestRateWorkbookSource::heading(int column) const {
    return latestRateHeadings().value(column);
}

// Same order as the headings: column 0 is the depth, 1 to 3 are X, Y and the resultant rate; a
// non-finite rate is handed on as it is.
double LatestRateWorkbookSource::number(qint64 row, int column) const {
    const MovementSeries::LatestRate& rate = series_->latest[std::size_t(row)];
    const double values[] = {rate.depth, rate.x, rate.y, rate.resultant};
    return values[column];
}

// When the path was averaged, every heading, the date included, gets the span-mean suffix.
QString PlanPathWorkbookSource::heading(int column) const {
    static const QStringList headings{QStringLiteral("날짜"), QStringLiteral("A-B(X) 변위(mm)"),
                                      QStringLiteral("C-D(Y) 변위(mm)")};
    // Between the first and the last reading a long path holds means of spans of readings.
    if (series_->topPath.averaged)
        return headings.value(column) + QStringLiteral(" (구간 평균)");
    return headings.value(column);
}

// Column 0 is a date, so the writers ask date() for it; here column 1 gives X and any other gives
// Y.
double PlanPathWorkbookSource::number(qint64 row, int column) const {
    const auto r = std::size_t(row);
    return column == 1 ? series_->topPath.x[r] : series_->topPath.y[r];
}

// The column is ignored because only column 0 holds dates.
QDateTime PlanPathWorkbookSource::date(qint64 row, int) const {
    return fromWallClockMilliseconds(series_->topPath.times[std::size_t(row)]);
}

// Column 0 is the date, then kColumnsPerLevel columns per picked level. For column 8: (8 - 1) / 6
// = 1 picks the second level, and (8 - 1) % 6 = 1 picks "Y(mm)", giving e.g. "-20.0 m Y(mm)".
QString MovementWorkbookSource::heading(int column) const {
    if (column == 0)
        return QStringLiteral("날짜");
    static const QStringList parts{QStringLiteral("X(mm)"),         QStringLiteral("Y(mm)"),
                                   QStringLiteral("합성(mm)"),      QStringLiteral("X 속도(mm/일)"),
                                   QStringLiteral("Y 속도(mm/일)"), QStringLiteral("속도 √(X²+Y²)(mm/일)")};
    const auto& level = series_->picked[std::size_t((column - 1) / kColumnsPerLevel)];
    return levelCaption(level.depth) + QLatin1Char(' ') + parts[(column - 1) % kColumnsPerLevel];
}

// Same mapping as heading(): column 10 gives level (10 - 1) / 6 = 1 and part 9 % 6 = 3, the X
// rate. The row indexes each level's displacement and rate vectors, which are taken to be as long
// as the series' times.
double MovementWorkbookSource::number(qint64 row, int column) const {
    const auto& level = series_->picked[std::size_t((column - 1) / kColumnsPerLevel)];
    const auto r = std::size_t(row);
    switch ((column - 1) % kColumnsPerLevel) {
    case 0:
        return level.displacement.x[r];
    case 1:
        return level.displacement.y[r];
    case 2:
        return level.displacement.resultant[r];
    case 3:
        return level.rate.x[r];
    case 4:
        return level.rate.y[r];
    default:
        return level.rate.resultant[r];
    }
}

// Parts 3 to 5 of each level are rates; column 4 gives 3 % 6 = 3, a rate, while column 0 (the
// date) falls to Reading.
NumberLook MovementWorkbookSource::numberLook(int column) const {
    // Per level: X, Y and resultant displacement, then their rates.
    return column > 0 && (column - 1) % kColumnsPerLevel >= 3 ? NumberLook::Rate : NumberLook::Reading;
}

// Each selected date takes levelCount + 1 sheet rows, so 68 levels and 3 dates make 69 × 3 = 207
// rows. pointsPerProfile_ reads result_ after it is moved in, which relies on result_ being
// declared first, as it is.
ResultantProfileWorkbookSource::ResultantProfileWorkbookSource(std::shared_ptr<const ProfileResult> result,
                                                               InclinometerGeometry geometry,
                                                               std::vector<std::size_t> rows)
    : result_(std::move(result)), geometry_(std::move(geometry)), rows_(std::move(rows)),
      pointsPerProfile_(qint64(result_->table.levelCount()) + 1) {}

QString ResultantProfileWorkbookSource::heading(int column) const {
    static const QStringList headings{QStringLiteral("날짜"), QStringLiteral("심도(m)"),
                                      QStringLiteral("합성 변위 √(X²+Y²)(mm)"),
                                      QStringLiteral("방위각(°, X축에서 반시계 방향)")};
    return headings.value(column);
}

// Which date a row belongs to is row / pointsPerProfile_: with 69 points, row 140 gives 2, so
// rows_[2] picks the table row. cachedRow_ starts at SIZE_MAX, so the first read always computes,
// and a new profile is worked out only when the date changes.
const Movement::ResultantProfile& ResultantProfileWorkbookSource::profileOf(qint64 row) const {
    const std::size_t tableRow = rows_[std::size_t(row / pointsPerProfile_)];
    if (tableRow != cachedRow_) {
        cached_ = Movement::resultantProfile(result_->table, tableRow, geometry_);
        cachedRow_ = tableRow;
    }
    return cached_;
}

// Column 0 is a date and never asked for here; column 1 gives the depth, 2 the magnitude, and any
// other the azimuth.
double ResultantProfileWorkbookSource::number(qint64 row, int column) const {
    const Movement::ResultantProfile& profile = profileOf(row);
    // The profile runs from the bottom up; the sheet from the top down.
    const auto point = std::size_t(pointsPerProfile_ - 1 - row % pointsPerProfile_);
    const std::vector<double>& values = column == 1   ? profile.depth
                                        : column == 2 ? profile.magnitude
                                                      : profile.azimuth;
    // A point that the profile does not have is written as NaN.
    return point < values.size() ? values[point] : std::numeric_limits<double>::quiet_NaN();
}

// Every point row of one date carries that date's time, taken from the table row that rows_
// selects.
double ResultantProfileWorkbookSource::wallClockDate(qint64 row, int) const {
    return result_->table.times[rows_[std::size_t(row / pointsPerProfile_)]];
}

// Each row is one entry in the series' shared times vector.
QDateTime MovementWorkbookSource::date(qint64 row, int) const {
    return fromWallClockMilliseconds((*series_->times)[std::size_t(row)]);
}
