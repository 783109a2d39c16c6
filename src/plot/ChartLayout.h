#pragma once

#include "plot/AxisLabels.h"
#include "plot/PixelReduction.h"

#include <QRect>
#include <vector>

class PlotChart;
class PlotSeries;

// Where everything of a chart lands inside one target rectangle; computed by layoutChart and used both
// to draw and to turn mouse positions into values.
struct PlotLayout {
    QRect bounds;
    QRect titleRect;
    QRect plotRect;               // union of all plot areas
    std::vector<QRect> areaRects; // per area; empty when its horizontal axis is hidden
    QRect legendRect;             // empty when no legend is drawn
    QRect legendScrollBar;        // empty when the entries fit and the bar is not forced
    int legendRowHeight = 0;
    int legendVisibleRows = 0;
    int legendFirstEntry = 0; // first entry drawn, after clamping
    std::vector<PlotSeries*> legendEntries;
    // The ticks of the vertical axis along the plot's height and of each area's horizontal axis along
    // its width (none for hidden areas): the room for the labels is reserved for exactly the labels
    // that are drawn, and a frame works them out once.
    AxisMarks verticalMarks;
    std::vector<AxisMarks> horizontalMarks;
};

// Width of the legend's scroll bar in pixels.
constexpr int kLegendScrollBarWidth = 10;

// Places title, legend, axes and plot areas of the chart inside bounds (in the chart's own pixels, as
// measured with the screen's font metrics; printing scales the whole picture).
PlotLayout layoutChart(const PlotChart& chart, const QRect& bounds);

// Value <-> pixel conversions of the layout's areas.
PixelMapping horizontalMapping(const PlotChart& chart, const PlotLayout& layout, int area);
PixelMapping verticalMapping(const PlotChart& chart, const PlotLayout& layout);
