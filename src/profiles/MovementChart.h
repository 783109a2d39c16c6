#pragma once

#include "plot/PlotSeries.h"

#include <memory>
#include <QString>
#include <vector>

class PlotChart;

// The fixed look of the movement page's charts.
namespace MovementChart {

// A chart against time: the value on the vertical axis (its title carries the unit) over two areas, X
// (A-B) on the left and Y (C-D) on the right, or the resultant over the whole width (see showParts).
void setUpTimeChart(PlotChart& chart, const QString& title, const QString& valueTitle);
// Parts: X and Y side by side; otherwise area 0 alone, titled as the resultant.
void showParts(PlotChart& chart, bool parts);
// A picked level's series on one area of a time chart, drawn from data built with the computation.
PlotSeries* addTimeSeries(PlotChart& chart, int area, int pick, const QString& title,
                          std::shared_ptr<const SeriesData> data);

// Resultant profiles of the selected dates: magnitude on the left, azimuth on the right, over depth.
// A date's two profiles are drawn as the displacement chart draws its rows (ProfileChart::addRowSeries).
void setUpResultantChart(PlotChart& chart, double bottomDepth);

// The casing top's path in plan view: X across, Y up.
void setUpPlanChart(PlotChart& chart);
// One piece of the path, or a single marked point (start or end) when it holds one point.
PlotSeries* addPlanSeries(PlotChart& chart, const QString& title, const QColor& color, std::vector<double> x,
                          std::vector<double> y);
// Both axes over the same span around the path, so that a direction on the plan is the true one.
void fitPlanAxes(PlotChart& chart);

} // namespace MovementChart
