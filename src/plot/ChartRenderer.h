#pragma once

#include "plot/ChartLayout.h"
#include "plot/SeriesLayer.h"

#include <vector>

class PlotChart;
class QPainter;

// Draws a chart onto a painter: brings its automatic axes up to date, lays it out and paints it. Keeps
// the pictures of the chart's series between frames, so that a repaint which changed nothing of them
// (hover, tips, rubber band) costs a blit: a widget keeps one renderer for its chart.
class ChartRenderer {
public:
    // Draws the chart filling bounds in the painter's coordinates; returns the layout it drew with.
    PlotLayout render(PlotChart& chart, QPainter& painter, const QRect& bounds);

private:
    const PlotChart* drawn_ = nullptr; // the chart the kept pictures belong to
    std::vector<SeriesLayer> layers_;  // per area, for raster targets
};

// One picture of a chart (a file, a page), with nothing kept for a next frame.
PlotLayout renderChart(PlotChart& chart, QPainter& painter, const QRect& bounds);
