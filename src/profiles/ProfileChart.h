#pragma once

#include "plot/PlotSeries.h"

#include <QColor>

class PlotChart;
class ColorBand;

// The fixed look of the displacement chart and the series of a result row.
namespace ProfileChart {

QColor color(int row);       // 18 colours by row number
MarkerShape marker(int row); // 8 marker shapes by row number

// Title, background, legend, the depth axis and the two displacement areas (X 0-47 %, Y 53-100 %),
// and one limit band on each displacement axis. The bands are returned in xBand and yBand.
void setUp(PlotChart& chart, ColorBand*& xBand, ColorBand*& yBand);

// A row's series on one displacement area (0 = X, 1 = Y), titled with its date, inactive and out of the
// legend until shown.
PlotSeries* addRowSeries(PlotChart& chart, int area, int row, const QString& title,
                         std::vector<double> displacement, std::vector<double> depth);

} // namespace ProfileChart
