#include "plot/ChartPainter.h"

#include "core/ParallelFor.h"
#include "plot/AxisLabels.h"
#include "plot/PlotChart.h"
#include "plot/SeriesPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>

namespace {

const QColor kGridColor(222, 222, 222);
const QColor kFrameColor(120, 120, 120);
// Below this many points in all the series of an area, reducing them one after the other is quicker
// than handing them to other threads.
constexpr std::size_t kConcurrentReduction = 200'000;
// Up to this many points per column of an area, paper gets every point rather than the reduction.
constexpr std::size_t kPointsPerColumnOnPaper = 4;

QColor withAlphaPercent(QColor color, int transparencyPercent) {
    color.setAlphaF(color.alphaF() * (100 - transparencyPercent) / 100.0);
    return color;
}

// The resolution QFontMetrics without a device measures with.
double screenDpi() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// Grid lines on the major ticks, or half-way between them.
std::vector<double> gridPositions(const PlotAxis& axis, const AxisTicks& ticks) {
    if (!axis.gridCentred())
        return ticks.major;
    std::vector<double> at;
    for (std::size_t k = 0; k + 1 < ticks.major.size(); ++k)
        at.push_back((ticks.major[k] + ticks.major[k + 1]) / 2);
    return at;
}

SeriesStyle styleOf(const PlotSeries& s, bool antialiased) {
    return SeriesStyle{s.color(),       s.lineWidth(),  s.markersVisible(),
                       s.markerShape(), s.markerSize(), antialiased};
}

// Everything of a series' look that its pixels depend on besides its reduction, in one number.
std::uint64_t lookOf(const PlotSeries& s, const SeriesStyle& style) {
    std::uint64_t look = style.color.rgba();
    look = look * 31 + std::uint64_t(style.lineWidth);
    look = look * 31 + std::uint64_t(style.markers);
    look = look * 31 + std::uint64_t(style.shape);
    look = look * 1031 + std::uint64_t(style.markerSize.width());
    look = look * 1031 + std::uint64_t(style.markerSize.height());
    return look * 3 + std::uint64_t(s.kind());
}

// How far from its key a series' shape can leave a pixel (a line's width, a marker's size, rounding).
int reachOf(const SeriesStyle& style) {
    return style.lineWidth + std::max(style.markerSize.width(), style.markerSize.height()) + 4;
}

// Whether a layer that shows `drawn` can be moved to show the new view, and which device columns it keeps:
// the same area, value mapping and series looks, the horizontal mapping moved by whole pixels, and the
// columns where every series' runs and markers are the earlier ones moved along (a pan).
bool keptByPan(const SeriesLayer& layer, const SeriesLayer::Key& key, const std::vector<std::uint64_t>& looks,
               const std::vector<const ReducedSeries*>& reduced, const std::vector<SeriesStyle>& styles,
               const std::vector<const PlotSeries*>& series, int& shift, int& keepLeft, int& keepRight) {
    const SeriesLayer::Key& before = layer.key();
    const SeriesLayer::Drawn& drawn = layer.drawn();
    if (!layer.isValid() || !key.antialiased || !before.antialiased || key.area != before.area ||
        key.vertical.offset != before.vertical.offset || key.vertical.scale != before.vertical.scale ||
        key.horizontal.scale != before.horizontal.scale || drawn.looks != looks ||
        drawn.reductions.size() != reduced.size())
        return false;
    const double moved = key.horizontal.offset - before.horizontal.offset;
    if (!(std::abs(moved) < key.area.width() / 2.0))
        return false;
    shift = int(std::lround(moved));
    if (shift == 0)
        return false;
    keepLeft = key.area.left();
    keepRight = key.area.right();
    for (std::size_t k = 0; k < reduced.size() && keepLeft <= keepRight; ++k) {
        if (series[k]->kind() != SeriesKind::Time)
            return false;
        const auto [from, to] =
            keysDrawnAsBefore(*reduced[k], drawn.reductions[k], shift, reachOf(styles[k]));
        keepLeft = std::max(keepLeft, from);
        keepRight = std::min(keepRight, to);
    }
    // A pan keeps most of the picture; anything less is painted whole, on every core.
    return keepRight - keepLeft + 1 >= key.area.width() / 2;
}

// Where an active band's two edges fall in an area, in pixels along its axis; nothing for a band on
// neither of the area's axes.
struct BandEdges {
    bool horizontal;
    int a;
    int b;
};

// The series an area draws, in drawing order, and their points in all.
std::vector<const PlotSeries*> seriesDrawnIn(const PlotChart& chart, int area, std::size_t& points) {
    std::vector<const PlotSeries*> drawn;
    points = 0;
    for (const PlotSeries* s : chart.series()) {
        if (s->area() == area && s->isActive() && s->size() > 0) {
            drawn.push_back(s);
            points += s->size();
        }
    }
    return drawn;
}

// A series reduced for the area r at the mappings, with a margin of the shapes' reach beyond the area;
// the series keeps it for the next call with the same view.
const ReducedSeries& reductionOf(const PlotSeries& s, const QRect& r, const PixelMapping& hmap,
                                 const PixelMapping& vmap) {
    const bool keyIsHorizontal = s.kind() == SeriesKind::Time;
    const int margin = s.lineWidth() + std::max(s.markerSize().width(), s.markerSize().height()) + 2;
    const int from = (keyIsHorizontal ? r.left() : r.top()) - margin;
    const int to = (keyIsHorizontal ? r.right() : r.bottom()) + margin;
    return s.reduced(keyIsHorizontal ? hmap : vmap, keyIsHorizontal ? vmap : hmap, from, to,
                     keyIsHorizontal ? s.markerSize().height() : s.markerSize().width());
}

std::optional<BandEdges> bandEdges(const PlotChart& chart, const PlotLayout& layout, int area,
                                   const ColorBand& band) {
    const bool horizontal = band.axis() == chart.horizontalAxis(area);
    if (!horizontal && band.axis() != chart.verticalAxis())
        return std::nullopt;
    const PixelMapping map =
        horizontal ? horizontalMapping(chart, layout, area) : verticalMapping(chart, layout);
    return BandEdges{horizontal, map.toPixel(band.start()), map.toPixel(band.end())};
}

} // namespace

ChartPainter::ChartPainter(const PlotChart& chart, QPainter& painter, const PlotLayout& layout,
                           std::vector<SeriesLayer>& layers, std::uint64_t generation)
    : chart_(chart), painter_(painter), layout_(layout), layers_(layers), generation_(generation) {}

ChartPainter::~ChartPainter() {
    // The layers' stripes paint from what this painter keeps (layerSeries_): they end first.
    for (SeriesLayer& layer : layers_)
        layer.finish();
}

QFont ChartPainter::screenSizedFont(const QFont& font, const QPaintDevice* device) {
    const int deviceDpi = device ? device->logicalDpiY() : 0;
    const double dpi = screenDpi();
    if (font.pixelSize() > 0 || deviceDpi <= 0 || deviceDpi == dpi)
        return font;
    // Point sizes grow with the device's resolution; the chart's own scaling (printing) already does.
    QFont sized = font;
    sized.setPointSizeF(font.pointSizeF() * dpi / deviceDpi);
    return sized;
}

void ChartPainter::setFont(const QFont& font) {
    painter_.setFont(screenSizedFont(font, painter_.device()));
}

void ChartPainter::paint() {
    startReductions();
    // Layers move only between frames: the list is sized before any of them starts painting.
    if (layers_.size() != std::size_t(chart_.areaCount()))
        layers_.resize(std::size_t(chart_.areaCount()));
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    paintBackgroundAndTitle();
    // Series drawn into layers are painted on idle threads: meanwhile the window thread draws the axes'
    // texts, which lie beside the plot areas and touch nothing drawn later (the axis lines and ticks
    // touch the areas' edges and are drawn after the areas, as always), and a legend beside the plot.
    const bool textsMeanwhile = chart_.dataReduction() && SeriesLayer::suits(painter_);
    for (int area = 0; area < chart_.areaCount(); ++area) {
        if (!layout_.areaRects[std::size_t(area)].isEmpty())
            paintArea(area, !textsMeanwhile);
    }
    if (textsMeanwhile) {
        paintAxes(AxisParts::Texts);
        // A legend beside the plot (not over it) touches nothing drawn later either.
        const bool legendBeside = !chart_.legend()->isOverlay();
        if (legendBeside)
            paintLegend();
        for (int area = 0; area < chart_.areaCount(); ++area) {
            if (!layout_.areaRects[std::size_t(area)].isEmpty())
                finishArea(area);
        }
        paintAxes(AxisParts::LinesAndTicks);
        if (!legendBeside)
            paintLegend();
    } else {
        paintAxes(AxisParts::All);
        paintLegend();
    }
    painter_.restore();
}

void ChartPainter::paintAxes(AxisParts parts) {
    paintVerticalAxis(parts);
    for (int area = 0; area < chart_.areaCount(); ++area) {
        if (!layout_.areaRects[std::size_t(area)].isEmpty())
            paintHorizontalAxis(area, parts);
    }
}

// The reductions a zoom or a pan needs are most of the series' work and need nothing painted: they run
// on idle threads while the window thread paints the background, grid and bands beneath the series,
// which otherwise have the processor to themselves. Only for the layers that paintSeries redraws, and
// only where it would reduce the series concurrently (it then takes them over, finished).
void ChartPainter::startReductions() {
    if (!chart_.dataReduction() || !SeriesLayer::suits(painter_))
        return;
    for (int area = 0; area < chart_.areaCount(); ++area) {
        const QRect r = layout_.areaRects[std::size_t(area)];
        if (r.isEmpty())
            continue;
        std::size_t points = 0;
        const std::vector<const PlotSeries*> drawn = seriesDrawnIn(chart_, area, points);
        const PixelMapping hmap = horizontalMapping(chart_, layout_, area);
        const PixelMapping vmap = verticalMapping(chart_, layout_);
        const SeriesLayer::Key key{generation_, r, hmap, vmap, chart_.antialiased()};
        const bool held = std::size_t(area) < layers_.size() && layers_[std::size_t(area)].holds(key);
        if (points < kConcurrentReduction || held)
            continue;
        for (const PlotSeries* s : drawn)
            reductionsAhead_.push_back({s, r, hmap, vmap});
    }
    if (!reductionsAhead_.empty())
        reducingAhead_.emplace(reductionsAhead_.size(), [this](std::size_t k) {
            const Reduction& item = reductionsAhead_[k];
            reductionOf(*item.series, item.area, item.horizontal, item.vertical);
        });
}

void ChartPainter::paintBackgroundAndTitle() {
    // An opaque plot background hides the chart's background under the plot areas: only the rest is
    // filled (the window thread's own memory traffic, millions of pixels a frame).
    if (chart_.plotBackgroundColor().alpha() == 255 && painter_.opacity() >= 1.0 &&
        painter_.compositionMode() == QPainter::CompositionMode_SourceOver) {
        QRegion around(layout_.bounds);
        for (const QRect& area : layout_.areaRects)
            around -= area;
        for (const QRect& part : around)
            painter_.fillRect(part, chart_.backgroundColor());
    } else {
        painter_.fillRect(layout_.bounds, chart_.backgroundColor());
    }
    if (chart_.title().isEmpty())
        return;
    setFont(chart_.titleFont());
    painter_.setPen(chart_.titleColor());
    painter_.drawText(layout_.titleRect, Qt::AlignCenter, chart_.title());
}

void ChartPainter::paintArea(int area, bool whole) {
    const QRect r = layout_.areaRects[std::size_t(area)];
    painter_.fillRect(r, chart_.plotBackgroundColor());
    painter_.save();
    painter_.setClipRect(r);
    paintGrid(area);
    paintBands(area);
    const bool layered = paintSeries(area);
    if (layered && whole)
        layers_[std::size_t(area)].composite(painter_);
    if (!layered || whole) {
        paintBandLabels(area);
        painter_.restore();
        paintFrame(area);
        return;
    }
    painter_.restore();
}

void ChartPainter::finishArea(int area) {
    painter_.save();
    painter_.setClipRect(layout_.areaRects[std::size_t(area)]);
    // As paintSeries left the painter for the band labels.
    painter_.setRenderHint(QPainter::Antialiasing, chart_.antialiased());
    if (SeriesLayer::suits(painter_))
        layers_[std::size_t(area)].composite(painter_);
    paintBandLabels(area);
    painter_.restore();
    paintFrame(area);
}

void ChartPainter::paintFrame(int area) {
    painter_.setPen(QPen(kFrameColor, 1));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(layout_.areaRects[std::size_t(area)].adjusted(0, 0, -1, -1));
}

void ChartPainter::paintGrid(int area) {
    const QRect r = layout_.areaRects[std::size_t(area)];
    const PlotAxis& haxis = *chart_.horizontalAxis(area);
    const PlotAxis& vaxis = *chart_.verticalAxis();
    painter_.setPen(QPen(kGridColor, 1));
    if (haxis.gridVisible()) {
        const PixelMapping hmap = horizontalMapping(chart_, layout_, area);
        for (const double v : gridPositions(haxis, layout_.horizontalMarks[std::size_t(area)].ticks)) {
            const int x = hmap.toPixel(v);
            painter_.drawLine(x, r.top(), x, r.bottom());
        }
    }
    if (vaxis.gridVisible()) {
        const PixelMapping vmap = verticalMapping(chart_, layout_);
        for (const double v : gridPositions(vaxis, layout_.verticalMarks.ticks)) {
            const int y = vmap.toPixel(v);
            painter_.drawLine(r.left(), y, r.right(), y);
        }
    }
}

// Colour bands of this area's axis and of the shared vertical axis.
void ChartPainter::paintBands(int area) {
    const QRect r = layout_.areaRects[std::size_t(area)];
    for (const ColorBand* band : chart_.bands()) {
        const std::optional<BandEdges> edges =
            band->isActive() ? bandEdges(chart_, layout_, area, *band) : std::nullopt;
        if (!edges)
            continue;
        const auto [horizontal, a, b] = *edges;
        const QRect fill = horizontal
                               ? QRect(QPoint(std::min(a, b), r.top()), QPoint(std::max(a, b), r.bottom()))
                               : QRect(QPoint(r.left(), std::min(a, b)), QPoint(r.right(), std::max(a, b)));
        painter_.fillRect(fill, band->fillColor());
        painter_.setPen(QPen(band->edgeColor(), band->edgeWidth(), band->edgeStyle(), Qt::FlatCap));
        for (const int p : {a, b}) {
            if (horizontal)
                painter_.drawLine(p, r.top(), p, r.bottom());
            else
                painter_.drawLine(r.left(), p, r.right(), p);
        }
    }
}

// The texts of band edges, over the series so that none hides them.
void ChartPainter::paintBandLabels(int area) {
    const QRect r = layout_.areaRects[std::size_t(area)];
    setFont(chart_.verticalAxis()->labelFont());
    const QFontMetrics fm(painter_.font());
    std::vector<QRect> drawn;
    for (const ColorBand* band : chart_.bands()) {
        if (!band->isActive() || (band->startLabel().isEmpty() && band->endLabel().isEmpty()))
            continue;
        const std::optional<BandEdges> edges = bandEdges(chart_, layout_, area, *band);
        if (!edges)
            continue;
        const auto [horizontal, a, b] = *edges;
        for (const auto& [p, text] : {std::pair{a, band->startLabel()}, std::pair{b, band->endLabel()}}) {
            if (text.isEmpty() ||
                (horizontal ? p < r.left() || p > r.right() : p < r.top() || p > r.bottom()))
                continue;
            // At the line's far end, above it where there is room, on a pale box.
            const QSize size(fm.horizontalAdvance(text) + 6, fm.height());
            const QPoint at = horizontal
                                  ? QPoint(p + 3, r.top() + 2)
                                  : QPoint(r.right() - size.width() - 2,
                                           p - size.height() - 1 >= r.top() ? p - size.height() - 1 : p + 2);
            QRect box(at, size);
            // Lines close together write their texts side by side, not over each other.
            for (int tries = 0; tries < 8; ++tries) {
                const auto hit = std::find_if(drawn.begin(), drawn.end(),
                                              [&box](const QRect& other) { return other.intersects(box); });
                if (hit == drawn.end())
                    break;
                if (horizontal)
                    box.moveTop(hit->bottom() + 2);
                else
                    box.moveRight(hit->left() - 4);
            }
            drawn.push_back(box);
            painter_.fillRect(box, QColor(255, 255, 255, 210));
            painter_.setPen(band->edgeColor());
            painter_.drawText(box, Qt::AlignCenter, text);
        }
    }
}

// The series of one area: reduced per pixel (concurrently, series by series) and drawn into the
// area's cached layer on raster targets, straight onto the painter elsewhere; or every point.
bool ChartPainter::paintSeries(int area) {
    const QRect r = layout_.areaRects[std::size_t(area)];
    const PixelMapping hmap = horizontalMapping(chart_, layout_, area);
    const PixelMapping vmap = verticalMapping(chart_, layout_);
    const bool antialiased = chart_.antialiased();
    painter_.setRenderHint(QPainter::Antialiasing, antialiased);
    std::size_t points = 0;
    const std::vector<const PlotSeries*> drawn = seriesDrawnIn(chart_, area, points);
    auto reduce = [&](const PlotSeries* s) -> const ReducedSeries& { return reductionOf(*s, r, hmap, vmap); };
    // Each series owns its reduction cache and only reads its shared columns: series are independent.
    // Reductions started with the frame are finished first (the series then hand them out as kept).
    auto reduceAll = [&] {
        if (reducingAhead_)
            reducingAhead_->finish();
        else if (points >= kConcurrentReduction)
            parallelFor(drawn.size(), [&](std::size_t k) { reduce(drawn[k]); });
    };
    // Off the screen (a printer, a PDF or SVG file, a scaled painter) a column of the reduction becomes a
    // block of many dots and a line a staircase. Where there are no more points than a few per column the
    // reduction saves nothing: every point is drawn, as smooth as on screen.
    const bool onPaper = !SeriesLayer::suits(painter_);
    const std::size_t columns = std::size_t(std::max(1, std::max(r.width(), r.height())));
    if (!chart_.dataReduction() || (onPaper && points <= kPointsPerColumnOnPaper * columns)) {
        // Points land on whole pixels: on a page scaled up from screen pixels they land on whole dots
        // of the page instead, with lines and markers as wide as they are on screen.
        const int fine =
            onPaper
                ? std::clamp(int(std::lround(std::sqrt(std::abs(painter_.transform().determinant())))), 1, 32)
                : 1;
        painter_.save();
        painter_.scale(1.0 / fine, 1.0 / fine);
        const PixelMapping fineH{hmap.offset * fine, hmap.scale * fine};
        const PixelMapping fineV{vmap.offset * fine, vmap.scale * fine};
        for (const PlotSeries* s : drawn) {
            const bool keyIsHorizontal = s->kind() == SeriesKind::Time;
            SeriesStyle style = styleOf(*s, antialiased);
            style.lineWidth *= fine;
            style.markerSize *= fine;
            paintEveryPoint(painter_, s->columns(), keyIsHorizontal ? fineH : fineV,
                            keyIsHorizontal ? fineV : fineH, keyIsHorizontal, style);
        }
        painter_.restore();
        return false;
    }
    if (onPaper) {
        reduceAll();
        for (const PlotSeries* s : drawn) {
            const SeriesStyle style = styleOf(*s, antialiased);
            if (style.markers)
                paintReduced(painter_, reduce(s), s->kind() == SeriesKind::Time, style);
            else
                paintReducedAsBars(painter_, reduce(s), s->kind() == SeriesKind::Time, style);
        }
        return false;
    }
    SeriesLayer& layer = layers_[std::size_t(area)];
    const SeriesLayer::Key key{generation_, r, hmap, vmap, antialiased};
    if (!layer.holds(key)) {
        reduceAll();
        // What every stripe needs of a series is made once, before the stripes, and kept while they
        // are painted (after this returns).
        LayerSeries& series = *layerSeries_.emplace_back(std::make_unique<LayerSeries>());
        series.drawn = drawn;
        std::vector<const ReducedSeries*>& reduced = series.reduced;
        std::vector<SeriesStyle>& styles = series.styles;
        series.sprites.resize(drawn.size());
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            reduced.push_back(&reduce(drawn[k]));
            styles.push_back(styleOf(*drawn[k], antialiased));
            if (styles.back().markers)
                series.sprites[k].emplace(styles.back());
        }
        const auto paintAll = [&series](QPainter& p) {
            for (std::size_t k = 0; k < series.drawn.size(); ++k)
                paintReduced(p, *series.reduced[k], series.drawn[k]->kind() == SeriesKind::Time,
                             series.styles[k], true, series.sprites[k] ? &*series.sprites[k] : nullptr);
        };
        std::vector<std::uint64_t> looks;
        for (std::size_t k = 0; k < drawn.size(); ++k)
            looks.push_back(lookOf(*drawn[k], styles[k]));
        int shift = 0, keepLeft = 0, keepRight = -1;
        // Each stripe is blended in as soon as it is painted: nothing is drawn over the area until the
        // layer is composited, and the axes' texts drawn meanwhile lie beside it.
        layer.blendInto(painter_);
        // A pan moves what it keeps of the picture and paints only the columns it brings in.
        if (keptByPan(layer, key, looks, reduced, styles, drawn, shift, keepLeft, keepRight))
            layer.scroll(key, shift, keepLeft, keepRight, paintAll);
        else
            layer.paint(key, paintAll);
        SeriesLayer::Drawn& now = layer.drawn();
        now.looks = std::move(looks);
        now.reductions.resize(reduced.size());
        // Hundreds of thousands of markers in a long view: copied series by series on all cores.
        parallelFor(reduced.size(), [&](std::size_t k) { now.reductions[k] = *reduced[k]; });
    }
    return true;
}

void ChartPainter::paintVerticalAxis(AxisParts parts) {
    const PlotAxis& axis = *chart_.verticalAxis();
    if (!axis.isVisible())
        return;
    const bool lines = parts != AxisParts::Texts, texts = parts != AxisParts::LinesAndTicks;
    const QRect r = layout_.plotRect;
    const PixelMapping map = verticalMapping(chart_, layout_);
    const AxisMarks& marks = layout_.verticalMarks;
    const int x = r.left();
    const int tick = axis.tickLength();
    if (lines) {
        painter_.setPen(QPen(axis.lineColor(), 2, Qt::SolidLine, Qt::FlatCap));
        painter_.drawLine(x, r.top(), x, r.bottom() + 1);
    }
    painter_.setPen(QPen(Qt::black, 1));
    if (lines) {
        for (const double v : marks.ticks.minor) {
            const int y = map.toPixel(v);
            painter_.drawLine(x - 1 - tick / 2, y, x - 1, y);
        }
    }
    setFont(axis.labelFont());
    const QFontMetrics fm(axis.labelFont());
    int labelsLeft = x;
    for (std::size_t k = 0; k < marks.ticks.major.size(); ++k) {
        const int y = map.toPixel(marks.ticks.major[k]);
        if (lines)
            painter_.drawLine(x - 1 - tick, y, x - 1, y);
        const int w = marks.widths[k];
        const QRect box(x - tick - 4 - w, y - fm.height(), w, 2 * fm.height());
        if (texts)
            painter_.drawText(box, Qt::AlignRight | Qt::AlignVCenter, marks.labels[k]);
        labelsLeft = std::min(labelsLeft, box.left());
    }
    if (axis.title().isEmpty() || !texts)
        return;
    painter_.save();
    setFont(axis.titleFont());
    const QFontMetrics tfm(axis.titleFont());
    painter_.translate(labelsLeft - 6 - tfm.descent(), r.center().y());
    painter_.rotate(-90);
    painter_.drawText(QRect(-r.height() / 2, -tfm.ascent(), r.height(), tfm.height()),
                      Qt::AlignHCenter | Qt::AlignTop, axis.title());
    painter_.restore();
}

void ChartPainter::paintHorizontalAxis(int area, AxisParts parts) {
    const PlotAxis& axis = *chart_.horizontalAxis(area);
    const bool marksToo = parts != AxisParts::Texts, texts = parts != AxisParts::LinesAndTicks;
    const QRect r = layout_.areaRects[std::size_t(area)];
    const PixelMapping map = horizontalMapping(chart_, layout_, area);
    const AxisMarks& marks = layout_.horizontalMarks[std::size_t(area)];
    const int y = r.bottom() + 1;
    const int tick = axis.tickLength();
    if (marksToo) {
        painter_.setPen(QPen(axis.lineColor(), 2, Qt::SolidLine, Qt::FlatCap));
        painter_.drawLine(r.left(), y, r.right() + 1, y);
    }
    painter_.setPen(QPen(Qt::black, 1));
    if (marksToo) {
        for (const double v : marks.ticks.minor) {
            const int x = map.toPixel(v);
            painter_.drawLine(x, y + 1, x, y + 1 + tick / 2);
        }
    }
    setFont(axis.labelFont());
    const QFontMetrics fm(axis.labelFont());
    const int lines = labelLines(axis);
    int lastRight = std::numeric_limits<int>::min();
    for (std::size_t k = 0; k < marks.ticks.major.size(); ++k) {
        const int x = map.toPixel(marks.ticks.major[k]);
        if (marksToo)
            painter_.drawLine(x, y + 1, x, y + 1 + tick);
        const int w = marks.widths[k];
        const QRect box(x - w / 2 - 1, y + tick + 3, w + 2, lines * fm.height());
        if (box.left() <= lastRight + 4)
            continue; // never let two labels touch
        if (texts)
            painter_.drawText(box, Qt::AlignHCenter | Qt::AlignTop, marks.labels[k]);
        lastRight = box.right();
    }
    if (axis.title().isEmpty() || !texts)
        return;
    setFont(axis.titleFont());
    const QFontMetrics tfm(axis.titleFont());
    const QRect box(r.left(), y + tick + 5 + lines * fm.height(), r.width(), tfm.height());
    painter_.drawText(box, Qt::AlignHCenter | Qt::AlignTop, axis.title());
}

void ChartPainter::paintLegend() {
    if (layout_.legendRect.isEmpty())
        return;
    const PlotLegend& legend = *chart_.legend();
    const int transparency = legend.isOverlay() ? legend.transparency() : 0;
    const QRect box = layout_.legendRect;
    painter_.fillRect(box, withAlphaPercent(legend.backgroundColor(), transparency));
    painter_.setPen(QPen(withAlphaPercent(kFrameColor, transparency), 1));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(box.adjusted(0, 0, -1, -1));
    int y = box.top() + 4;
    QFont bold = legend.font();
    bold.setBold(true);
    painter_.setPen(legend.textColor());
    if (!legend.title().isEmpty()) {
        const int h = QFontMetrics(bold).height();
        setFont(bold);
        const int textRight =
            layout_.legendScrollBar.isEmpty() ? box.right() : layout_.legendScrollBar.left() - 2;
        painter_.drawText(QRect(box.left(), y, textRight - box.left(), h),
                          Qt::AlignHCenter | Qt::AlignVCenter, legend.title());
        y += h + 4;
    }
    setFont(legend.font());
    const int symbol = legend.symbolSize();
    const int rowHeight = layout_.legendRowHeight;
    for (int row = 0; row < layout_.legendVisibleRows; ++row) {
        const PlotSeries* s = layout_.legendEntries[std::size_t(layout_.legendFirstEntry + row)];
        const QRect symbolRect(box.left() + 8, y + (rowHeight - symbol) / 2, symbol, symbol);
        painter_.fillRect(symbolRect, s->color());
        painter_.drawText(QRect(symbolRect.right() + 7, y, box.width(), rowHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, s->title());
        y += rowHeight;
    }
    paintLegendScrollBar();
}

void ChartPainter::paintLegendScrollBar() {
    if (layout_.legendScrollBar.isEmpty())
        return;
    const QRect track = layout_.legendScrollBar;
    painter_.fillRect(track, QColor(232, 232, 232));
    const int entries = int(layout_.legendEntries.size());
    const int rows = layout_.legendVisibleRows;
    const int thumbHeight = std::max(8, track.height() * rows / std::max(1, entries));
    const int thumbTop =
        track.top() +
        (entries > rows ? (track.height() - thumbHeight) * layout_.legendFirstEntry / (entries - rows) : 0);
    painter_.fillRect(QRect(track.left() + 1, thumbTop, track.width() - 2, thumbHeight),
                      QColor(150, 150, 150));
}
