/*
 * Keeps the chart's model: its style, one vertical axis, the horizontal axis of each plot area,
 * series and colour bands, all created as QObject children of the chart. Each child's changed
 * signal is forwarded to the chart's own changed, and each emission of that raises the generation
 * counter, so any edit of an axis, series, band or the legend counts as a change. Before a draw,
 * updateAutomaticRanges spans automatic axes through dataExtent; fitToData does the same once on
 * request and turns automatic off. Tip and CSV text read series points through their area's
 * horizontal axis scale.
 */
#include "plot/PlotChart.h"

#include "plot/PlotTime.h"

#include <algorithm>
#include <cmath>
#include <QStringList>

PlotChart::PlotChart(QObject* parent)
    : QObject(parent), vertical_(new PlotAxis(Qt::Vertical, this)), legend_(new PlotLegend(this)) {
    titleFont_.setBold(true);
    titleFont_.setPixelSize(16);
    connect(vertical_, &PlotAxis::changed, this, &PlotChart::changed);
    connect(legend_, &PlotLegend::changed, this, &PlotChart::changed);
    // Counting in a slot on the chart's own signal catches direct emits and those forwarded from
    // children with one connection.
    connect(this, &PlotChart::changed, this, [this] { ++generation_; });
    // The first area spans the whole width, so areaCount is at least 1 from here on;
    // defaultTipText and toCsv clamp series areas into 0..areaCount()-1 and rely on that.
    addArea(0, 1);
}

PlotChart::~PlotChart() = default;

void PlotChart::setTitle(const QString& title) {
    title_ = title;
    emit changed();
}

void PlotChart::setTitleFont(const QFont& font) {
    titleFont_ = font;
    emit changed();
}

void PlotChart::setTitleColor(const QColor& color) {
    titleColor_ = color;
    emit changed();
}

void PlotChart::setBackgroundColor(const QColor& color) {
    background_ = color;
    emit changed();
}

void PlotChart::setPlotBackgroundColor(const QColor& color) {
    plotBackground_ = color;
    emit changed();
}

void PlotChart::setMargins(const QMargins& margins) {
    margins_ = margins;
    emit changed();
}

// Emits no changed, so generation does not move and kept pictures are not redrawn for print
// margins alone.
void PlotChart::setPrintMargins(const QMarginsF& percent, bool proportional) {
    printMargins_ = percent;
    printProportional_ = proportional;
}

void PlotChart::setAntialiased(bool on) {
    antialiased_ = on;
    emit changed();
}

void PlotChart::setDataReduction(bool on) {
    reduction_ = on;
    emit changed();
}

PlotAxis* PlotChart::horizontalAxis(int area) const {
    // Null for an index outside 0..areaCount()-1 instead of a read past the vector.
    return area >= 0 && area < areaCount() ? horizontal_[std::size_t(area)] : nullptr;
}

int PlotChart::addArea(double startFraction, double endFraction) {
    auto* axis = new PlotAxis(Qt::Horizontal, this);
    axis->setPlacement(startFraction, endFraction);
    connect(axis, &PlotAxis::changed, this, &PlotChart::changed);
    horizontal_.push_back(axis);
    emit changed();
    return areaCount() - 1;
}

PlotSeries* PlotChart::addSeries(SeriesKind kind, int area) {
    auto* series = new PlotSeries(kind, area, this);
    connect(series, &PlotSeries::changed, this, &PlotChart::changed);
    series_.push_back(series);
    emit changed();
    return series;
}

// Only a series this chart holds is deleted; any other pointer is ignored and no change is
// signalled.
void PlotChart::removeSeries(PlotSeries* series) {
    const auto it = std::find(series_.begin(), series_.end(), series);
    if (it == series_.end())
        return;
    series_.erase(it);
    delete series;
    emit changed();
}

void PlotChart::clearSeries() {
    // The list is moved out and cleared before the deletes, so series_ is already empty while the
    // series are destroyed.
    const std::vector<PlotSeries*> old = std::move(series_);
    series_.clear();
    for (PlotSeries* s : old)
        delete s;
    emit changed();
}

ColorBand* PlotChart::addBand(PlotAxis* axis) {
    auto* band = new ColorBand(axis, this);
    connect(band, &ColorBand::changed, this, &PlotChart::changed);
    bands_.push_back(band);
    emit changed();
    return band;
}

bool PlotChart::dataExtent(const PlotAxis* axis, double& minimum, double& maximum) const {
    const bool vertical = axis == vertical_;
    const auto at = std::find(horizontal_.begin(), horizontal_.end(), axis);
    // The vertical axis counts every active series; a horizontal axis only active series whose
    // area is its position in horizontal_. An axis of neither kind gives false.
    if (!vertical && at == horizontal_.end())
        return false;
    const int area = int(at - horizontal_.begin());
    bool found = false;
    for (const PlotSeries* s : series_) {
        double a, b;
        if (!s->isActive() || (!vertical && s->area() != area))
            continue;
        if (vertical ? s->verticalExtent(a, b) : s->horizontalExtent(a, b)) {
            // The first series with data sets both ends and later ones only widen them; on false,
            // minimum and maximum are left as they were.
            minimum = found ? std::min(minimum, a) : a;
            maximum = found ? std::max(maximum, b) : b;
            found = true;
        }
    }
    return found;
}

void PlotChart::updateAutomaticRanges() {
    auto apply = [this](PlotAxis* axis) {
        double mn, mx;
        if (!axis->isAutomatic() || !dataExtent(axis, mn, mx))
            return;
        // A single value would give an empty range: all points at 5 span 4..6.
        if (mn == mx) {
            mn -= 1;
            mx += 1;
        }
        // Skipped when the axis already has that range, so redraws of unchanged data do not set it
        // again.
        if (mn != axis->minimum() || mx != axis->maximum())
            axis->setViewRange(mn, mx);
    };
    for (PlotAxis* axis : horizontal_)
        apply(axis);
    apply(vertical_);
}

bool PlotChart::fitToData(PlotAxis* axis, double marginFraction) {
    double mn, mx;
    if (!axis || !dataExtent(axis, mn, mx))
        return false;
    // The margin is taken before widening, so a single value gets exactly +-1: extent 10..30 with
    // 0.05 gives 9..31, extent 7..7 gives 6..8.
    const double margin = (mx - mn) * std::max(0.0, marginFraction);
    if (mn == mx) {
        mn -= 1;
        mx += 1;
    }
    // Turning automatic off keeps the next updateAutomaticRanges from replacing the fitted range.
    axis->setAutomatic(false);
    axis->setViewRange(mn - margin, mx + margin);
    return true;
}

void PlotChart::setTipFormatter(TipFormatter formatter) {
    tipFormatter_ = std::move(formatter);
}

QString PlotChart::tipText(const PlotSeries& series, double x, double y) const {
    return tipFormatter_ ? tipFormatter_(series, x, y) : defaultTipText(series, x, y);
}

QString PlotChart::defaultTipText(const PlotSeries& series, double x, double y) const {
    // The area is clamped, so a series with an out-of-range area reads the first or last axis
    // instead of null.
    const PlotAxis* h = horizontalAxis(std::clamp(series.area(), 0, areaCount() - 1));
    const QString xText = h->scale() == AxisScale::DateTime
                              ? wallClockOf(x).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              : QString::number(x, 'g', 6);
    // At 6 significant digits 3.14159265 becomes 3.14159 and 1234567 becomes 1.23457e+06.
    const QString point = xText + QStringLiteral(", ") + QString::number(y, 'g', 6);
    return series.title().isEmpty() ? point : series.title() + QLatin1Char('\n') + point;
}

QString PlotChart::toCsv() const {
    QStringList lines;
    for (const PlotSeries* s : series_) {
        const PlotAxis& haxis = *horizontal_[std::size_t(std::clamp(s->area(), 0, areaCount() - 1))];
        // Date text only for Time series on a DateTime axis; other series write x as a plain
        // number.
        const bool timeX = haxis.scale() == AxisScale::DateTime && s->kind() == SeriesKind::Time;
        QString title = s->title();
        // Quotes are doubled and the title quoted, so He said "hi" becomes "He said ""hi""" and a
        // comma in it stays inside one field.
        title.replace(QLatin1Char('"'), QLatin1String("\"\""));
        lines << QLatin1Char('"') + title + QLatin1Char('"');
        lines << (s->kind() == SeriesKind::Time ? QStringLiteral("X,Y") : QStringLiteral("X,Y (vertical)"));
        for (std::size_t i = 0; i < s->size(); ++i) {
            const double x = s->horizontalAt(i), y = s->verticalAt(i);
            const QString xText = timeX ? wallClockOf(x).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                        : QString::number(x, 'g', 15);
            // A NaN value leaves the Y field empty, e.g. "2.5," for a gap.
            lines << xText + QLatin1Char(',') + (std::isnan(y) ? QString() : QString::number(y, 'g', 15));
        }
        // The empty entry puts a blank line between blocks; after the last block the join leaves
        // just a final newline.
        lines << QString();
    }
    return lines.join(QLatin1Char('\n'));
}
