#include "plot/ChartLayout.h"

#include "plot/AxisLabels.h"
#include "plot/PlotChart.h"

#include <algorithm>
#include <cmath>
#include <QFontMetrics>

namespace {

constexpr int kRightPad = 24;

// The title's line across the top; returns where the rest begins.
int placeTitle(const PlotChart& chart, const QRect& inner, PlotLayout& L) {
    if (chart.title().isEmpty())
        return inner.top();
    const QFontMetrics fm(chart.titleFont());
    L.titleRect = QRect(inner.left(), inner.top(), inner.width(), fm.height() + 4);
    return inner.top() + fm.height() + 10;
}

// The legend box: beside the plot at the right (returns the width it takes from the plot) or floating
// over it at its overlay position (takes nothing). Rows that do not fit scroll.
int placeLegend(const PlotChart& chart, const QRect& bounds, const QRect& inner, int top, PlotLayout& L) {
    const PlotLegend& legend = *chart.legend();
    if (legend.isVisible()) {
        for (PlotSeries* s : chart.series()) {
            if (s->inLegend())
                L.legendEntries.push_back(s);
        }
    }
    const int entries = int(L.legendEntries.size());
    if (entries == 0)
        return 0;
    const QFontMetrics fm(legend.font());
    QFont bold = legend.font();
    bold.setBold(true);
    const int titleHeight = legend.title().isEmpty() ? 0 : QFontMetrics(bold).height() + 4;
    L.legendRowHeight = std::max(fm.height(), legend.symbolSize()) + 3;
    int textWidthMax = QFontMetrics(bold).horizontalAdvance(legend.title());
    for (const PlotSeries* s : L.legendEntries)
        textWidthMax = std::max(textWidthMax, fm.horizontalAdvance(s->title()));
    int width = 8 + legend.symbolSize() + 6 + textWidthMax + 8;
    QPoint origin(inner.right() - width + 1, top);
    int availableHeight = inner.bottom() - top + 1;
    if (legend.isOverlay()) {
        origin = QPoint(bounds.left() + int(bounds.width() * legend.overlayPosition().x() / 100.0),
                        bounds.top() + int(bounds.height() * legend.overlayPosition().y() / 100.0));
        availableHeight = inner.bottom() - origin.y() + 1;
    }
    const int rowsFit = std::max(1, (availableHeight - titleHeight - 8) / L.legendRowHeight);
    L.legendVisibleRows = std::min(entries, rowsFit);
    const bool scroll = L.legendVisibleRows < entries || legend.scrollBarAlwaysVisible();
    if (scroll) {
        width += kLegendScrollBarWidth + 2;
        if (!legend.isOverlay())
            origin.rx() -= kLegendScrollBarWidth + 2;
    }
    const int height = titleHeight + L.legendVisibleRows * L.legendRowHeight + 8;
    L.legendRect = QRect(origin, QSize(width, height));
    if (scroll)
        L.legendScrollBar =
            QRect(L.legendRect.right() - kLegendScrollBarWidth - 1, L.legendRect.top() + titleHeight + 3,
                  kLegendScrollBarWidth, height - titleHeight - 6);
    L.legendFirstEntry = std::clamp(legend.firstVisibleEntry(), 0, entries - L.legendVisibleRows);
    return legend.isOverlay() ? 0 : width + 10;
}

// Room below the plot for the tallest horizontal axis: ticks, labels and title.
int horizontalAxesHeight(const PlotChart& chart) {
    int height = 4;
    for (int area = 0; area < chart.areaCount(); ++area) {
        const PlotAxis& axis = *chart.horizontalAxis(area);
        if (!axis.isVisible())
            continue;
        const QFontMetrics fm(axis.labelFont());
        int h = axis.tickLength() + 3 + labelLines(axis) * fm.height() + 2;
        if (!axis.title().isEmpty())
            h += QFontMetrics(axis.titleFont()).height() + 4;
        height = std::max(height, h);
    }
    return height;
}

// Room left of the plot for the vertical axis: ticks, the widest label and the turned title.
int verticalAxisWidth(const PlotChart& chart, const AxisMarks& marks) {
    const PlotAxis& axis = *chart.verticalAxis();
    if (!axis.isVisible())
        return 6;
    int width = axis.tickLength() + 4 + marks.widest() + 6;
    if (!axis.title().isEmpty())
        width += QFontMetrics(axis.titleFont()).height() + 4;
    return width;
}

// Each area's share of the plot's width; hidden areas get an empty rectangle.
void placeAreas(const PlotChart& chart, PlotLayout& L) {
    for (int area = 0; area < chart.areaCount(); ++area) {
        const PlotAxis& axis = *chart.horizontalAxis(area);
        if (!axis.isVisible()) {
            L.areaRects.emplace_back();
            L.horizontalMarks.emplace_back();
            continue;
        }
        const int x0 = L.plotRect.left() + int(std::lround(axis.startFraction() * L.plotRect.width()));
        const int x1 = L.plotRect.left() + int(std::lround(axis.endFraction() * L.plotRect.width()));
        L.areaRects.emplace_back(x0, L.plotRect.top(), std::max(2, x1 - x0), L.plotRect.height());
        L.horizontalMarks.push_back(marksFor(axis, L.areaRects.back().width()));
    }
}

// How far the labels of the horizontal axes, each centred on its tick, reach past `limit` on the right.
int labelOverflow(const PlotChart& chart, const PlotLayout& L, int limit) {
    int overflow = 0;
    for (int area = 0; area < chart.areaCount(); ++area) {
        const AxisMarks& marks = L.horizontalMarks[std::size_t(area)];
        if (marks.ticks.major.empty())
            continue;
        const PixelMapping map = horizontalMapping(chart, L, area);
        for (std::size_t k = 0; k < marks.ticks.major.size(); ++k)
            overflow =
                std::max(overflow, map.toPixel(marks.ticks.major[k]) + marks.widths[k] / 2 + 2 - limit);
    }
    return overflow;
}

} // namespace

PlotLayout layoutChart(const PlotChart& chart, const QRect& bounds) {
    PlotLayout L;
    L.bounds = bounds;
    const QRect inner = bounds.marginsRemoved(chart.margins());
    const int top = placeTitle(chart, inner, L);
    const int legendWidth = placeLegend(chart, bounds, inner, top, L);
    const int bottomHeight = horizontalAxesHeight(chart);
    const int topPad = QFontMetrics(chart.verticalAxis()->labelFont()).height() / 2;
    // The plot's rows first: the vertical ticks (whose labels set the width left of the plot) are
    // worked out along the height the plot is drawn with.
    const int plotTop = top + topPad;
    const int plotBottom = std::max(inner.bottom() - bottomHeight, plotTop + 9);
    L.verticalMarks = marksFor(*chart.verticalAxis(), plotBottom - plotTop + 1);
    const int leftWidth = verticalAxisWidth(chart, L.verticalMarks);
    L.plotRect = QRect(QPoint(inner.left() + leftWidth, plotTop),
                       QPoint(inner.right() - legendWidth - kRightPad, plotBottom));
    if (L.plotRect.width() < 10)
        L.plotRect.setWidth(10);
    placeAreas(chart, L);
    // A label on the last tick may reach past the plot's right end: the plot gives up what it would
    // clip at the chart's edge or hide under the legend beside it.
    const int rightLimit = legendWidth > 0 ? L.legendRect.left() - 4 : inner.right();
    if (const int overflow = labelOverflow(chart, L, rightLimit); overflow > 0) {
        L.plotRect.setRight(std::max(L.plotRect.left() + 9, L.plotRect.right() - overflow));
        L.areaRects.clear();
        L.horizontalMarks.clear();
        placeAreas(chart, L);
    }
    return L;
}

PixelMapping horizontalMapping(const PlotChart& chart, const PlotLayout& layout, int area) {
    const QRect r = layout.areaRects[std::size_t(area)];
    const PlotAxis& axis = *chart.horizontalAxis(area);
    const double scale = r.width() / spanOf(axis);
    return PixelMapping{r.left() - axis.minimum() * scale, scale};
}

PixelMapping verticalMapping(const PlotChart& chart, const PlotLayout& layout) {
    const QRect r = layout.plotRect;
    const PlotAxis& axis = *chart.verticalAxis();
    const double scale = -r.height() / spanOf(axis);
    return PixelMapping{r.top() + r.height() - axis.minimum() * scale, scale};
}
