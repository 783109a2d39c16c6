#include "plot/ChartRenderer.h"

#include "core/ParallelFor.h"
#include "plot/ChartPainter.h"
#include "plot/PlotChart.h"

namespace {

// Below this many points in all series, building their search structures one after the other is
// quicker than handing them to other threads.
constexpr std::size_t kConcurrentPreparation = 200'000;

// Builds the search structures of the series not yet drawn, on all cores: on a first draw of long
// series this one pass over the data is most of the frame, and each series builds independently.
void prepareConcurrently(const std::vector<PlotSeries*>& series) {
    std::size_t points = 0;
    for (const PlotSeries* s : series)
        points += s->size();
    if (points >= kConcurrentPreparation)
        parallelFor(series.size(), [&](std::size_t k) { series[k]->prepare(); });
}

} // namespace

PlotLayout ChartRenderer::render(PlotChart& chart, QPainter& painter, const QRect& bounds) {
    // The pictures are keyed by the chart's change count, which another chart counts on its own.
    if (drawn_ != &chart) {
        layers_.clear();
        drawn_ = &chart;
    }
    prepareConcurrently(chart.series());
    chart.updateAutomaticRanges();
    const PlotLayout layout = layoutChart(chart, bounds);
    ChartPainter(chart, painter, layout, layers_, chart.generation()).paint();
    return layout;
}

PlotLayout renderChart(PlotChart& chart, QPainter& painter, const QRect& bounds) {
    return ChartRenderer().render(chart, painter, bounds);
}
