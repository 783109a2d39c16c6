#pragma once

#include "core/ParallelFor.h"
#include "plot/ChartLayout.h"
#include "plot/SeriesLayer.h"

#include <cstdint>
#include <optional>
#include <QFont>
#include <vector>

class PlotChart;
class PlotSeries;
class QPaintDevice;
class QPainter;

// Draws one chart onto one painter along a computed layout: background and title, each plot area
// (grid, colour bands, series), the axes and the legend. Fonts are drawn at the size the layout measured
// them on screen whatever the device's resolution, so a printer or a PDF gets the screen picture scaled.
class ChartPainter {
public:
    // layers: the chart's cached series pictures, one per area (reused on raster targets);
    // generation: the chart's change count they are keyed by.
    ChartPainter(const PlotChart& chart, QPainter& painter, const PlotLayout& layout,
                 std::vector<SeriesLayer>& layers, std::uint64_t generation);

    void paint();

    // The font to draw on device text that was measured with the screen's metrics: a point size is
    // rescaled by screen / device resolution, so a device of another resolution (printer, PDF, SVG)
    // draws the text exactly as large, relative to the chart, as the screen does.
    static QFont screenSizedFont(const QFont& font, const QPaintDevice* device);

private:
    // A series reduced for an area's view: what paintSeries asks the series for.
    struct Reduction {
        const PlotSeries* series;
        QRect area;
        PixelMapping horizontal;
        PixelMapping vertical;
    };
    void startReductions();
    void paintBackgroundAndTitle();
    void paintArea(int area);
    void paintGrid(int area);
    void paintBands(int area);
    void paintSeries(int area);
    void paintBandLabels(int area);
    void paintVerticalAxis();
    void paintHorizontalAxis(int area);
    void paintLegend();
    void paintLegendScrollBar();
    void setFont(const QFont& font);

    const PlotChart& chart_;
    QPainter& painter_;
    const PlotLayout& layout_;
    std::vector<SeriesLayer>& layers_;
    std::uint64_t generation_;
    // The reductions of the areas whose layers are redrawn, running on idle threads from the start of
    // the frame (declared after what they read, so that they end first).
    std::vector<Reduction> reductionsAhead_;
    std::optional<ParallelJob> reducingAhead_;
};
