/*
 * Gives the displacement chart its fixed look: title, fonts, legend, a fixed depth axis, two
 * side-by-side displacement areas with a draggable limit band on each, and a colour and marker for
 * each result row. setUp runs once per chart before any series; addRowSeries then adds each row's
 * X or Y profile, inactive until the caller shows it.
 */
#include "profiles/ProfileChart.h"

#include "plot/PlotChart.h"

#include <array>
#include <QFont>

namespace ProfileChart {

namespace {
// The font is chosen by family name and sized in pixels, not points.
QFont gulim(int pixels, bool bold) {
    QFont font(QStringLiteral("굴림"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Both displacement axes get the same fixed range of ±50 with a grid, so the X and Y profiles
// share a scale.
void setUpDisplacementAxis(PlotAxis* axis, const QString& title) {
    axis->setRange(-50, 50);
    axis->setIncrement(1, 1);
    axis->setGrid(true, true);
    axis->setTitle(title);
    axis->setTitleFont(gulim(13, true));
}

// A faint red band with red edges, starting at ±5; its edges can be dragged on the chart.
ColorBand* addLimitBand(PlotChart& chart, PlotAxis* axis) {
    ColorBand* band = chart.addBand(axis);
    band->setFillColor(QColor(255, 0, 0, 13));
    band->setEdgeColor(Qt::red);
    band->setEdgesDraggable(true);
    band->setRange(-5, 5);
    return band;
}
} // namespace

// Colours repeat every 18 rows: row 20 takes colors[2].
QColor color(int row) {
    static const std::array<QColor, 18> colors{
        QColor(130, 155, 254), QColor(252, 209, 36),  QColor(124, 188, 13), QColor(253, 133, 47),
        QColor(226, 78, 33),   QColor(41, 56, 214),   QColor(183, 148, 0),  QColor(90, 134, 0),
        QColor(210, 70, 0),    QColor(100, 208, 255), QColor(95, 113, 123), QColor(255, 0, 255),
        QColor(32, 128, 208),  QColor(255, 192, 0),   QColor(0, 255, 0),    QColor(187, 102, 85),
        QColor(158, 158, 158), QColor(0, 0, 0)};
    return colors[std::size_t(row % 18)];
}

// Markers repeat every 8 rows; this needs MarkerShape's first eight values to be 0 to 7.
MarkerShape marker(int row) {
    return MarkerShape(row % 8);
}

// The areas must exist before horizontalAxis(1) is reached, which is why they are added before
// either displacement axis is set up. The placements leave a gap between 47 % and 53 % of the
// width.
void setUp(PlotChart& chart, ColorBand*& xBand, ColorBand*& yBand) {
    chart.setTitle(QStringLiteral("변위 그래프"));
    chart.setTitleFont(gulim(16, true));
    chart.setBackgroundColor(QColor(247, 246, 245));
    QMargins margins = chart.margins();
    margins.setBottom(margins.bottom() + 6);
    chart.setMargins(margins);
    chart.setPrintMargins(QMarginsF(8, 5, 6, 5), false);

    PlotLegend* legend = chart.legend();
    // Beside the plot, scrolling when the dates do not fit: as an overlay it covered the profiles.
    legend->setOverlay(false);
    legend->setScrollBarAlwaysVisible(false);
    legend->setVisible(true);

    PlotAxis* depth = chart.verticalAxis();
    depth->setTitle(QStringLiteral("심도(m)"));
    depth->setTitleFont(gulim(13, true));
    depth->setAutomatic(false);
    depth->setRange(-71, 0);
    depth->setIncrement(0.5, 1);

    // Adds areas only until there are two, so a chart that already has them gains no more.
    while (chart.areaCount() < 2)
        chart.addArea(0, 1);
    chart.horizontalAxis(0)->setPlacement(0.0, 0.47);
    chart.horizontalAxis(1)->setPlacement(0.53, 1.0);
    setUpDisplacementAxis(chart.horizontalAxis(0), QStringLiteral("A-B(X) 변위(mm)"));
    setUpDisplacementAxis(chart.horizontalAxis(1), QStringLiteral("C-D(Y) 변위(mm)"));
    xBand = addLimitBand(chart, chart.horizontalAxis(0));
    yBand = addLimitBand(chart, chart.horizontalAxis(1));
}

// Displacement is the horizontal value and depth the vertical one, so a profile runs down the
// depth axis. The series stays inactive and out of the legend until the caller shows it.
PlotSeries* addRowSeries(PlotChart& chart, int area, int row, const QString& title,
                         std::vector<double> displacement, std::vector<double> depth) {
    PlotSeries* series = chart.addSeries(SeriesKind::HorizontalLine, area);
    series->setData(std::move(displacement), std::move(depth));
    series->setTitle(title);
    series->setLineWidth(2);
    series->setColor(color(row));
    series->setMarkersVisible(true);
    series->setMarkerSize(QSize(4, 4));
    series->setMarkerShape(marker(row));
    series->setInLegend(false);
    series->setActive(false);
    return series;
}

} // namespace ProfileChart
