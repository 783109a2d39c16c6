/*
 * Sets up and fills the movement page's charts: a two-part time chart, a depth chart of resultant
 * movement beside its azimuth, and a plan chart of the casing top's path. The local helpers give
 * every chart the same title font, background and outside legend, and every axis a bold title, a
 * grid and automatic ranging. The two-area charts split the width into a left part from 0 to 0.47
 * and a right part from 0.53 to 1. Call fitPlanAxes only after the plan series are added, because
 * it reads their extents.
 */
#include "profiles/MovementChart.h"

#include "inclinometer/MovementComputation.h"
#include "plot/PlotChart.h"
#include "profiles/ProfileChart.h"

#include <algorithm>
#include <cmath>
#include <QFont>

namespace MovementChart {

namespace {
const QString kXTitle = QStringLiteral("A-B(X)");
const QString kYTitle = QStringLiteral("C-D(Y)");
const QString kResultantTitle = QStringLiteral("합성 √(X²+Y²)");

// Size is set in pixels, not points.
QFont gulim(int pixels, bool bold) {
    QFont font(QStringLiteral("굴림"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void setUpLook(PlotChart& chart, const QString& title) {
    chart.setTitle(title);
    chart.setTitleFont(gulim(16, true));
    chart.setBackgroundColor(QColor(247, 246, 245));
    PlotLegend* legend = chart.legend();
    legend->setOverlay(false);
    legend->setScrollBarAlwaysVisible(false);
    legend->setVisible(true);
}

void setUpAxis(PlotAxis* axis, const QString& title) {
    axis->setTitle(title);
    axis->setTitleFont(gulim(13, true));
    axis->setGrid(true);
    axis->setAutomatic(true);
}
} // namespace

void setUpTimeChart(PlotChart& chart, const QString& title, const QString& valueTitle) {
    setUpLook(chart, title);
    setUpAxis(chart.verticalAxis(), valueTitle);
    // Adds areas only until there are two, so setting up an existing chart again adds none.
    while (chart.areaCount() < 2)
        chart.addArea(0, 1);
    for (int area : {0, 1}) {
        PlotAxis* time = chart.horizontalAxis(area);
        setUpAxis(time, area == 0 ? kXTitle : kYTitle);
        time->setScale(AxisScale::DateTime);
        time->setLabelFormat(QStringLiteral("yyyy-MM-dd hh:mm"), true);
    }
    // A new time chart starts split into its X and Y parts.
    showParts(chart, true);
}

void showParts(PlotChart& chart, bool parts) {
    PlotAxis* first = chart.horizontalAxis(0);
    PlotAxis* second = chart.horizontalAxis(1);
    // With parts the first axis takes the left 47% and the second the right 47%, leaving a gap.
    // Without them the first spans the whole width under the resultant title and the second is
    // hidden. The second's placement is set either way, so switching back needs no other call.
    first->setPlacement(0.0, parts ? 0.47 : 1.0);
    second->setPlacement(0.53, 1.0);
    first->setTitle(parts ? kXTitle : kResultantTitle);
    second->setVisible(parts);
}

PlotSeries* addTimeSeries(PlotChart& chart, int area, int pick, const QString& title,
                          std::shared_ptr<const SeriesData> data) {
    PlotSeries* series = chart.addSeries(SeriesKind::Time, area);
    series->setData(std::move(data));
    series->setTitle(title);
    series->setLineWidth(2);
    series->setColor(ProfileChart::color(pick));
    series->setMarkersVisible(false);
    return series;
}

void setUpResultantChart(PlotChart& chart, double bottomDepth) {
    setUpLook(chart, QStringLiteral("합성 변위"));
    PlotAxis* depth = chart.verticalAxis();
    setUpAxis(depth, QStringLiteral("심도(m)"));
    depth->setAutomatic(false);
    // The depth axis is fixed rather than automatic, running from one below bottomDepth up to 0;
    // bottomDepth 30 gives 29 to 0.
    depth->setRange(bottomDepth - 1, 0);
    while (chart.areaCount() < 2)
        chart.addArea(0, 1);
    chart.horizontalAxis(0)->setPlacement(0.0, 0.47);
    chart.horizontalAxis(1)->setPlacement(0.53, 1.0);
    setUpAxis(chart.horizontalAxis(0), QStringLiteral("합성 변위 √(X²+Y²) (mm)"));
    PlotAxis* azimuth = chart.horizontalAxis(1);
    // The title shows kSmallestDirectedMovement, the resultant below which no azimuth is drawn.
    setUpAxis(azimuth, QStringLiteral("방위각(°, X축에서 반시계 방향; 합성 %1 mm 미만은 생략)")
                           .arg(Movement::kSmallestDirectedMovement));
    azimuth->setRange(0, 360);
    azimuth->setIncrement(90, 2);
}

void setUpPlanChart(PlotChart& chart) {
    setUpLook(chart, QStringLiteral("케이싱 상단 평면 궤적"));
    setUpAxis(chart.verticalAxis(), QStringLiteral("C-D(Y) 변위(mm)"));
    setUpAxis(chart.horizontalAxis(0), QStringLiteral("A-B(X) 변위(mm)"));
}

PlotSeries* addPlanSeries(PlotChart& chart, const QString& title, const QColor& color, std::vector<double> x,
                          std::vector<double> y) {
    // Horizontal-line series join their points in the order of Y: a piece of the path along which Y
    // only rises or only falls is drawn exactly as it was travelled.
    PlotSeries* series = chart.addSeries(SeriesKind::HorizontalLine, 0);
    // A lone point draws no line, so only then are markers shown, at 9 pixels instead of 4.
    const bool point = x.size() == 1;
    series->setData(std::move(x), std::move(y));
    series->setTitle(title);
    series->setColor(color);
    series->setLineWidth(2);
    series->setMarkersVisible(point);
    series->setMarkerShape(MarkerShape::Circle);
    series->setMarkerSize(point ? QSize(9, 9) : QSize(4, 4));
    // Untitled series stay out of the legend.
    series->setInLegend(!title.isEmpty());
    return series;
}

void fitPlanAxes(PlotChart& chart) {
    double half = 0.0;
    // half becomes the largest absolute value on either axis over every series, so both axes share
    // one range centred on zero.
    for (const PlotSeries* series : chart.series()) {
        double minimum = 0, maximum = 0;
        if (series->horizontalExtent(minimum, maximum))
            half = std::max({half, std::fabs(minimum), std::fabs(maximum)});
        if (series->verticalExtent(minimum, maximum))
            half = std::max({half, std::fabs(minimum), std::fabs(maximum)});
    }
    // The origin (the base date's position) always shows, with a tenth to spare.
    half = half > 0 ? half * 1.1 : 1.0;
    chart.horizontalAxis(0)->setRange(-half, half);
    chart.verticalAxis()->setRange(-half, half);
}

} // namespace MovementChart
