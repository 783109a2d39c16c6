#pragma once

#include "core/ParallelFor.h"
#include "plot/ChartLayout.h"
#include "plot/SeriesLayer.h"
#include "plot/SeriesPainter.h"

#include <cstdint>
#include <memory>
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
    ~ChartPainter();
    ChartPainter(const ChartPainter&) = delete;
    ChartPainter& operator=(const ChartPainter&) = delete;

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
    // What the stripes of an area's layer paint from, kept until the layer is blended in.
    struct LayerSeries {
        std::vector<const PlotSeries*> drawn;
        std::vector<const ReducedSeries*> reduced;
        std::vector<SeriesStyle> styles;
        std::vector<std::optional<MarkerSprites>> sprites;
    };
    enum class AxisParts { All, Texts, LinesAndTicks };

    void startReductions();
    void paintBackgroundAndTitle();
    // An area's background, grid, bands and series, and unless only started (whole = false: the series
    // of a layer still being painted), its band labels and frame.
    void paintArea(int area, bool whole);
    // The rest of an area whose series layer was started: blended in, band labels and frame.
    void finishArea(int area);
    void paintFrame(int area);
    void paintGrid(int area);
    void paintBands(int area);
    // Paints the area's series, or starts painting them into its layer (true: not yet blended in).
    bool paintSeries(int area);
    void paintBandLabels(int area);
    void paintAxes(AxisParts parts);
    void paintVerticalAxis(AxisParts parts);
    void paintHorizontalAxis(int area, AxisParts parts);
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
    std::vector<std::unique_ptr<LayerSeries>> layerSeries_;
};
