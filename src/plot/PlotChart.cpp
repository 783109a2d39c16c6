#include "plot/PlotChart.h"

#include "plot/AxisTicks.h"
#include "plot/PlotTime.h"
#include "plot/SeriesPainter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <thread>

namespace {

const QColor kGridColor(222, 222, 222);
const QColor kFrameColor(120, 120, 120);
constexpr int kScrollBarWidth = 10;

double spanOf(const PlotAxis& axis) {
    const double span = axis.maximum() - axis.minimum();
    return span > 0 ? span : 1.0;
}

QString tickLabel(const PlotAxis& axis, double value, double step) {
    if (axis.scale() == AxisScale::DateTime)
        return dateTimeTickLabel(value, axis.labelFormat(), axis.labelsOnTwoLines());
    return numericTickLabel(value, step);
}

int labelLines(const PlotAxis& axis) {
    return axis.scale() == AxisScale::DateTime && axis.labelsOnTwoLines() ? 2 : 1;
}

int textWidth(const QFontMetrics& fm, const QString& text) {
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

AxisTicks ticksWithLimit(const PlotAxis& axis, int lengthPx, int maxTicks) {
    const double min = axis.minimum(), max = axis.maximum();
    if (axis.scale() == AxisScale::DateTime)
        return dateTimeTicks(min, max, maxTicks);
    if (axis.increment() > 0)
        return fixedIncrementTicks(min, max, axis.increment(), axis.minorTickCount(), maxTicks,
                                   3.0 * spanOf(axis) / std::max(1, lengthPx));
    return niceNumericTicks(min, max, maxTicks);
}

// Ticks whose labels fit along lengthPx pixels without touching.
AxisTicks ticksFor(const PlotAxis& axis, int lengthPx) {
    const QFontMetrics fm(axis.labelFont());
    lengthPx = std::max(lengthPx, 10);
    if (axis.orientation() == Qt::Vertical) {
        const int perLabel = fm.height() * labelLines(axis) + 8;
        return ticksWithLimit(axis, lengthPx, std::max(2, lengthPx / perLabel + 1));
    }
    int maxTicks = std::max(2, lengthPx / 60);
    AxisTicks ticks = ticksWithLimit(axis, lengthPx, maxTicks);
    for (int attempt = 0; attempt < 4; ++attempt) {
        int widest = 0;
        for (const double v : ticks.major)
            widest = std::max(widest, textWidth(fm, tickLabel(axis, v, ticks.step)));
        const double pixelsPerStep = ticks.step * lengthPx / spanOf(axis);
        if (ticks.major.size() < 2 || pixelsPerStep >= widest + 12)
            break;
        maxTicks = std::max(2, std::min(maxTicks - 1, int(lengthPx / (widest + 12.0))));
        ticks = ticksWithLimit(axis, lengthPx, maxTicks);
    }
    return ticks;
}

QColor withAlphaPercent(QColor color, int transparencyPercent) {
    color.setAlphaF(color.alphaF() * (100 - transparencyPercent) / 100.0);
    return color;
}

// Fills the reduction caches of several series at once: each series owns its cache and only reads
// its shared columns, so the series are independent. Small views stay on this thread, where starting
// threads would cost more than the reduction.
template <typename Reduce>
void reduceConcurrently(const std::vector<const PlotSeries*>& series, Reduce&& reduce) {
    std::size_t points = 0;
    for (const PlotSeries* s : series)
        points += s->size();
    const std::size_t workers =
        std::min<std::size_t>(series.size(), std::max(1u, std::thread::hardware_concurrency()) / 2);
    if (workers < 2 || points < 200'000)
        return;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < series.size(); i = next++)
            reduce(series[i]);
    };
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < workers; ++k)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
}

// Builds the search structures of the series not yet drawn, on all cores: on a first draw of long
// series this one pass over the data is most of the frame, and each series builds independently.
void prepareConcurrently(const std::vector<PlotSeries*>& series) {
    std::size_t points = 0;
    for (const PlotSeries* s : series)
        points += s->size();
    const std::size_t workers =
        std::min<std::size_t>(series.size(), std::max(1u, std::thread::hardware_concurrency()));
    if (workers < 2 || points < 200'000)
        return;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < series.size(); i = next++)
            series[i]->prepare();
    };
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < workers; ++k)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
}

} // namespace

PlotChart::PlotChart(QObject* parent)
    : QObject(parent), vertical_(new PlotAxis(Qt::Vertical, this)), legend_(new PlotLegend(this)) {
    titleFont_.setBold(true);
    titleFont_.setPixelSize(16);
    connect(vertical_, &PlotAxis::changed, this, &PlotChart::changed);
    connect(legend_, &PlotLegend::changed, this, &PlotChart::changed);
    connect(this, &PlotChart::changed, this, [this] { ++generation_; });
    addArea(0, 1);
}

PlotChart::~PlotChart() = default;

void PlotChart::setTitle(const QString& title) {
    title_ = title;
    emit changed();
}

void PlotChart::setTitleFont(const QFont& font) {
    titleFont_ = font;
    emit changed();
}

void PlotChart::setTitleColor(const QColor& color) {
    titleColor_ = color;
    emit changed();
}

void PlotChart::setBackgroundColor(const QColor& color) {
    background_ = color;
    emit changed();
}

void PlotChart::setPlotBackgroundColor(const QColor& color) {
    plotBackground_ = color;
    emit changed();
}

void PlotChart::setMargins(const QMargins& margins) {
    margins_ = margins;
    emit changed();
}

void PlotChart::setPrintMargins(const QMarginsF& percent, bool proportional) {
    printMargins_ = percent;
    printProportional_ = proportional;
}

void PlotChart::setAntialiased(bool on) {
    antialiased_ = on;
    emit changed();
}

void PlotChart::setDataReduction(bool on) {
    reduction_ = on;
    emit changed();
}

PlotAxis* PlotChart::horizontalAxis(int area) const {
    return area >= 0 && area < areaCount() ? horizontal_[std::size_t(area)] : nullptr;
}

int PlotChart::addArea(double startFraction, double endFraction) {
    auto* axis = new PlotAxis(Qt::Horizontal, this);
    axis->setPlacement(startFraction, endFraction);
    connect(axis, &PlotAxis::changed, this, &PlotChart::changed);
    horizontal_.push_back(axis);
    emit changed();
    return areaCount() - 1;
}

PlotSeries* PlotChart::addSeries(SeriesKind kind, int area) {
    auto* series = new PlotSeries(kind, area, this);
    connect(series, &PlotSeries::changed, this, &PlotChart::changed);
    series_.push_back(series);
    emit changed();
    return series;
}

void PlotChart::removeSeries(PlotSeries* series) {
    const auto it = std::find(series_.begin(), series_.end(), series);
    if (it == series_.end())
        return;
    series_.erase(it);
    delete series;
    emit changed();
}

void PlotChart::clearSeries() {
    const std::vector<PlotSeries*> old = std::move(series_);
    series_.clear();
    for (PlotSeries* s : old)
        delete s;
    emit changed();
}

ColorBand* PlotChart::addBand(PlotAxis* axis) {
    auto* band = new ColorBand(axis, this);
    connect(band, &ColorBand::changed, this, &PlotChart::changed);
    bands_.push_back(band);
    emit changed();
    return band;
}

void PlotChart::updateAutomaticRanges() {
    auto apply = [](PlotAxis* axis, bool found, double mn, double mx) {
        if (!axis->isAutomatic() || !found)
            return;
        if (mn == mx) {
            mn -= 1;
            mx += 1;
        }
        if (mn != axis->minimum() || mx != axis->maximum())
            axis->setViewRange(mn, mx);
    };
    for (int area = 0; area < areaCount(); ++area) {
        bool found = false;
        double mn = 0, mx = 0;
        for (const PlotSeries* s : series_) {
            double a, b;
            if (s->area() == area && s->isActive() && s->horizontalExtent(a, b)) {
                mn = found ? std::min(mn, a) : a;
                mx = found ? std::max(mx, b) : b;
                found = true;
            }
        }
        apply(horizontal_[std::size_t(area)], found, mn, mx);
    }
    bool found = false;
    double mn = 0, mx = 0;
    for (const PlotSeries* s : series_) {
        double a, b;
        if (s->isActive() && s->verticalExtent(a, b)) {
            mn = found ? std::min(mn, a) : a;
            mx = found ? std::max(mx, b) : b;
            found = true;
        }
    }
    apply(vertical_, found, mn, mx);
}

PixelMapping PlotChart::horizontalMapping(const PlotLayout& layout, int area) const {
    const QRect r = layout.areaRects[std::size_t(area)];
    const PlotAxis& axis = *horizontal_[std::size_t(area)];
    const double scale = r.width() / spanOf(axis);
    return PixelMapping{r.left() - axis.minimum() * scale, scale};
}

PixelMapping PlotChart::verticalMapping(const PlotLayout& layout) const {
    const QRect r = layout.plotRect;
    const double scale = -r.height() / spanOf(*vertical_);
    return PixelMapping{r.top() + r.height() - vertical_->minimum() * scale, scale};
}

PlotLayout PlotChart::layout(const QRect& bounds) const {
    PlotLayout L;
    L.bounds = bounds;
    const QRect inner = bounds.marginsRemoved(margins_);
    int top = inner.top();
    if (!title_.isEmpty()) {
        const QFontMetrics fm(titleFont_);
        L.titleRect = QRect(inner.left(), top, inner.width(), fm.height() + 4);
        top += fm.height() + 10;
    }

    // Legend: its width is taken from the right unless it floats over the plot.
    int legendWidth = 0;
    if (legend_->isVisible()) {
        for (PlotSeries* s : series_) {
            if (s->inLegend())
                L.legendEntries.push_back(s);
        }
    }
    const int entries = int(L.legendEntries.size());
    if (entries > 0) {
        const QFontMetrics fm(legend_->font());
        QFont bold = legend_->font();
        bold.setBold(true);
        const int titleHeight = legend_->title().isEmpty() ? 0 : QFontMetrics(bold).height() + 4;
        L.legendRowHeight = std::max(fm.height(), legend_->symbolSize()) + 3;
        int textWidthMax = QFontMetrics(bold).horizontalAdvance(legend_->title());
        for (const PlotSeries* s : L.legendEntries)
            textWidthMax = std::max(textWidthMax, fm.horizontalAdvance(s->title()));
        int width = 8 + legend_->symbolSize() + 6 + textWidthMax + 8;
        QPoint origin(inner.right() - width + 1, top);
        int availableHeight = inner.bottom() - top + 1;
        if (legend_->isOverlay()) {
            origin = QPoint(bounds.left() + int(bounds.width() * legend_->overlayPosition().x() / 100.0),
                            bounds.top() + int(bounds.height() * legend_->overlayPosition().y() / 100.0));
            availableHeight = inner.bottom() - origin.y() + 1;
        }
        const int rowsFit = std::max(1, (availableHeight - titleHeight - 8) / L.legendRowHeight);
        L.legendVisibleRows = std::min(entries, rowsFit);
        const bool scroll = L.legendVisibleRows < entries || legend_->scrollBarAlwaysVisible();
        if (scroll) {
            width += kScrollBarWidth + 2;
            if (!legend_->isOverlay())
                origin.rx() -= kScrollBarWidth + 2;
        }
        const int height = titleHeight + L.legendVisibleRows * L.legendRowHeight + 8;
        L.legendRect = QRect(origin, QSize(width, height));
        if (scroll)
            L.legendScrollBar =
                QRect(L.legendRect.right() - kScrollBarWidth - 1, L.legendRect.top() + titleHeight + 3,
                      kScrollBarWidth, height - titleHeight - 6);
        L.legendFirstEntry = std::clamp(legend_->firstVisibleEntry(), 0, entries - L.legendVisibleRows);
        if (!legend_->isOverlay())
            legendWidth = width + 10;
    }

    // Room for the horizontal axes below and the vertical axis on the left.
    int bottomHeight = 4;
    for (const PlotAxis* axis : horizontal_) {
        if (!axis->isVisible())
            continue;
        const QFontMetrics fm(axis->labelFont());
        int h = axis->tickLength() + 3 + labelLines(*axis) * fm.height() + 2;
        if (!axis->title().isEmpty())
            h += QFontMetrics(axis->titleFont()).height() + 4;
        bottomHeight = std::max(bottomHeight, h);
    }
    const QFontMetrics verticalFm(vertical_->labelFont());
    const int topPad = verticalFm.height() / 2;
    const int plotHeight = inner.bottom() - bottomHeight - top - topPad;
    int leftWidth = 6;
    if (vertical_->isVisible()) {
        const AxisTicks ticks = ticksFor(*vertical_, plotHeight);
        int widest = 0;
        for (const double v : ticks.major)
            widest = std::max(widest, textWidth(verticalFm, tickLabel(*vertical_, v, ticks.step)));
        leftWidth = vertical_->tickLength() + 4 + widest + 6;
        if (!vertical_->title().isEmpty())
            leftWidth += QFontMetrics(vertical_->titleFont()).height() + 4;
    }
    const int rightPad = 24;
    L.plotRect = QRect(QPoint(inner.left() + leftWidth, top + topPad),
                       QPoint(inner.right() - legendWidth - rightPad, inner.bottom() - bottomHeight));
    if (L.plotRect.width() < 10)
        L.plotRect.setWidth(10);
    if (L.plotRect.height() < 10)
        L.plotRect.setHeight(10);
    for (const PlotAxis* axis : horizontal_) {
        if (!axis->isVisible()) {
            L.areaRects.emplace_back();
            continue;
        }
        const int x0 = L.plotRect.left() + int(std::lround(axis->startFraction() * L.plotRect.width()));
        const int x1 = L.plotRect.left() + int(std::lround(axis->endFraction() * L.plotRect.width()));
        L.areaRects.emplace_back(x0, L.plotRect.top(), std::max(2, x1 - x0), L.plotRect.height());
    }
    return L;
}

void PlotChart::render(QPainter& painter, const QRect& bounds) {
    prepareConcurrently(series_);
    updateAutomaticRanges();
    const PlotLayout L = layout(bounds);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(bounds, background_);
    if (!title_.isEmpty()) {
        painter.setFont(titleFont_);
        painter.setPen(titleColor_);
        painter.drawText(L.titleRect, Qt::AlignCenter, title_);
    }
    for (int area = 0; area < areaCount(); ++area) {
        if (!L.areaRects[std::size_t(area)].isEmpty())
            paintArea(painter, L, area);
    }
    paintVerticalAxis(painter, L);
    for (int area = 0; area < areaCount(); ++area) {
        if (!L.areaRects[std::size_t(area)].isEmpty())
            paintHorizontalAxis(painter, L, area);
    }
    paintLegend(painter, L);
    painter.restore();
}

void PlotChart::paintArea(QPainter& painter, const PlotLayout& L, int area) const {
    const QRect r = L.areaRects[std::size_t(area)];
    const PlotAxis& haxis = *horizontal_[std::size_t(area)];
    const PixelMapping hmap = horizontalMapping(L, area);
    const PixelMapping vmap = verticalMapping(L);
    painter.fillRect(r, plotBackground_);
    painter.save();
    painter.setClipRect(r);

    // Grid on the major ticks, or half-way between them.
    painter.setPen(QPen(kGridColor, 1));
    auto gridPositions = [](const PlotAxis& axis, const AxisTicks& ticks) {
        std::vector<double> at = ticks.major;
        if (axis.gridCentred()) {
            at.clear();
            for (std::size_t k = 0; k + 1 < ticks.major.size(); ++k)
                at.push_back((ticks.major[k] + ticks.major[k + 1]) / 2);
        }
        return at;
    };
    if (haxis.gridVisible()) {
        for (const double v : gridPositions(haxis, ticksFor(haxis, r.width()))) {
            const int x = hmap.toPixel(v);
            painter.drawLine(x, r.top(), x, r.bottom());
        }
    }
    if (vertical_->gridVisible()) {
        for (const double v : gridPositions(*vertical_, ticksFor(*vertical_, r.height()))) {
            const int y = vmap.toPixel(v);
            painter.drawLine(r.left(), y, r.right(), y);
        }
    }

    // Colour bands of this area's axis and of the shared vertical axis.
    for (const ColorBand* band : bands_) {
        if (!band->isActive())
            continue;
        const bool horizontal = band->axis() == &haxis;
        if (!horizontal && band->axis() != vertical_)
            continue;
        const PixelMapping& map = horizontal ? hmap : vmap;
        const int a = map.toPixel(band->start()), b = map.toPixel(band->end());
        const QRect fill = horizontal
                               ? QRect(QPoint(std::min(a, b), r.top()), QPoint(std::max(a, b), r.bottom()))
                               : QRect(QPoint(r.left(), std::min(a, b)), QPoint(r.right(), std::max(a, b)));
        painter.fillRect(fill, band->fillColor());
        painter.setPen(QPen(band->edgeColor(), 1, Qt::DotLine));
        for (const int p : {a, b}) {
            if (horizontal)
                painter.drawLine(p, r.top(), p, r.bottom());
            else
                painter.drawLine(r.left(), p, r.right(), p);
        }
    }

    painter.setRenderHint(QPainter::Antialiasing, antialiased_);
    std::vector<const PlotSeries*> drawn;
    for (const PlotSeries* s : series_) {
        if (s->area() == area && s->isActive() && s->size() > 0)
            drawn.push_back(s);
    }
    auto reduce = [&](const PlotSeries* s) -> const ReducedSeries& {
        const bool keyIsHorizontal = s->kind() == SeriesKind::Time;
        const int margin = s->lineWidth() + std::max(s->markerSize().width(), s->markerSize().height()) + 2;
        const int from = (keyIsHorizontal ? r.left() : r.top()) - margin;
        const int to = (keyIsHorizontal ? r.right() : r.bottom()) + margin;
        return s->reduced(keyIsHorizontal ? hmap : vmap, keyIsHorizontal ? vmap : hmap, from, to,
                          keyIsHorizontal ? s->markerSize().height() : s->markerSize().width());
    };
    auto styleOf = [&](const PlotSeries* s) {
        return SeriesStyle{s->color(),       s->lineWidth(),  s->markersVisible(),
                           s->markerShape(), s->markerSize(), antialiased_};
    };
    if (reduction_ && SeriesLayer::suits(painter)) {
        if (layers_.size() != horizontal_.size())
            layers_.resize(horizontal_.size());
        SeriesLayer& layer = layers_[std::size_t(area)];
        const SeriesLayer::Key key{generation_, r, hmap, vmap, antialiased_};
        if (!layer.holds(key)) {
            reduceConcurrently(drawn, reduce);
            std::vector<const ReducedSeries*> reduced;
            for (const PlotSeries* s : drawn)
                reduced.push_back(&reduce(s));
            layer.paint(key, [&](QPainter& p) {
                for (std::size_t k = 0; k < drawn.size(); ++k)
                    paintReduced(p, *reduced[k], drawn[k]->kind() == SeriesKind::Time, styleOf(drawn[k]));
            });
        }
        layer.composite(painter);
    } else {
        if (reduction_)
            reduceConcurrently(drawn, reduce);
        for (const PlotSeries* s : drawn) {
            const bool keyIsHorizontal = s->kind() == SeriesKind::Time;
            if (reduction_)
                paintReduced(painter, reduce(s), keyIsHorizontal, styleOf(s));
            else
                paintEveryPoint(painter, s->columns(), keyIsHorizontal ? hmap : vmap,
                                keyIsHorizontal ? vmap : hmap, keyIsHorizontal, styleOf(s));
        }
    }
    painter.restore();
    painter.setPen(QPen(kFrameColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void PlotChart::paintVerticalAxis(QPainter& painter, const PlotLayout& L) const {
    if (!vertical_->isVisible())
        return;
    const QRect r = L.plotRect;
    const PixelMapping map = verticalMapping(L);
    const AxisTicks ticks = ticksFor(*vertical_, r.height());
    const int x = r.left();
    const int tick = vertical_->tickLength();
    painter.setPen(QPen(vertical_->lineColor(), 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(x, r.top(), x, r.bottom() + 1);
    painter.setPen(QPen(Qt::black, 1));
    for (const double v : ticks.minor) {
        const int y = map.toPixel(v);
        painter.drawLine(x - 1 - tick / 2, y, x - 1, y);
    }
    painter.setFont(vertical_->labelFont());
    const QFontMetrics fm(vertical_->labelFont());
    int labelsLeft = x;
    for (const double v : ticks.major) {
        const int y = map.toPixel(v);
        painter.drawLine(x - 1 - tick, y, x - 1, y);
        const QString text = tickLabel(*vertical_, v, ticks.step);
        const int w = textWidth(fm, text);
        const QRect box(x - tick - 4 - w, y - fm.height(), w, 2 * fm.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
        labelsLeft = std::min(labelsLeft, box.left());
    }
    if (!vertical_->title().isEmpty()) {
        painter.save();
        painter.setFont(vertical_->titleFont());
        const QFontMetrics tfm(vertical_->titleFont());
        painter.translate(labelsLeft - 6 - tfm.descent(), r.center().y());
        painter.rotate(-90);
        painter.drawText(QRect(-r.height() / 2, -tfm.ascent(), r.height(), tfm.height()),
                         Qt::AlignHCenter | Qt::AlignTop, vertical_->title());
        painter.restore();
    }
}

void PlotChart::paintHorizontalAxis(QPainter& painter, const PlotLayout& L, int area) const {
    const PlotAxis& axis = *horizontal_[std::size_t(area)];
    const QRect r = L.areaRects[std::size_t(area)];
    const PixelMapping map = horizontalMapping(L, area);
    const AxisTicks ticks = ticksFor(axis, r.width());
    const int y = r.bottom() + 1;
    const int tick = axis.tickLength();
    painter.setPen(QPen(axis.lineColor(), 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(r.left(), y, r.right() + 1, y);
    painter.setPen(QPen(Qt::black, 1));
    for (const double v : ticks.minor) {
        const int x = map.toPixel(v);
        painter.drawLine(x, y + 1, x, y + 1 + tick / 2);
    }
    painter.setFont(axis.labelFont());
    const QFontMetrics fm(axis.labelFont());
    const int lines = labelLines(axis);
    int lastRight = std::numeric_limits<int>::min();
    for (const double v : ticks.major) {
        const int x = map.toPixel(v);
        painter.drawLine(x, y + 1, x, y + 1 + tick);
        const QString text = tickLabel(axis, v, ticks.step);
        const int w = textWidth(fm, text);
        const QRect box(x - w / 2 - 1, y + tick + 3, w + 2, lines * fm.height());
        if (box.left() <= lastRight + 4)
            continue; // never let two labels touch
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
        lastRight = box.right();
    }
    if (!axis.title().isEmpty()) {
        painter.setFont(axis.titleFont());
        const QFontMetrics tfm(axis.titleFont());
        const QRect box(r.left(), y + tick + 5 + lines * fm.height(), r.width(), tfm.height());
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, axis.title());
    }
}

void PlotChart::paintLegend(QPainter& painter, const PlotLayout& L) const {
    if (L.legendRect.isEmpty())
        return;
    const int transparency = legend_->isOverlay() ? legend_->transparency() : 0;
    const QRect box = L.legendRect;
    painter.fillRect(box, withAlphaPercent(legend_->backgroundColor(), transparency));
    painter.setPen(QPen(withAlphaPercent(kFrameColor, transparency), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    int y = box.top() + 4;
    QFont bold = legend_->font();
    bold.setBold(true);
    painter.setPen(legend_->textColor());
    if (!legend_->title().isEmpty()) {
        const int h = QFontMetrics(bold).height();
        painter.setFont(bold);
        const int textRight = L.legendScrollBar.isEmpty() ? box.right() : L.legendScrollBar.left() - 2;
        painter.drawText(QRect(box.left(), y, textRight - box.left(), h), Qt::AlignHCenter | Qt::AlignVCenter,
                         legend_->title());
        y += h + 4;
    }
    painter.setFont(legend_->font());
    const int symbol = legend_->symbolSize();
    for (int row = 0; row < L.legendVisibleRows; ++row) {
        const PlotSeries* s = L.legendEntries[std::size_t(L.legendFirstEntry + row)];
        const QRect symbolRect(box.left() + 8, y + (L.legendRowHeight - symbol) / 2, symbol, symbol);
        painter.fillRect(symbolRect, s->color());
        painter.drawText(QRect(symbolRect.right() + 7, y, box.width(), L.legendRowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, s->title());
        y += L.legendRowHeight;
    }
    if (!L.legendScrollBar.isEmpty()) {
        const QRect track = L.legendScrollBar;
        painter.fillRect(track, QColor(232, 232, 232));
        const int entries = int(L.legendEntries.size());
        const int thumbHeight = std::max(8, track.height() * L.legendVisibleRows / std::max(1, entries));
        const int thumbTop = track.top() + (entries > L.legendVisibleRows
                                                ? (track.height() - thumbHeight) * L.legendFirstEntry /
                                                      (entries - L.legendVisibleRows)
                                                : 0);
        painter.fillRect(QRect(track.left() + 1, thumbTop, track.width() - 2, thumbHeight),
                         QColor(150, 150, 150));
    }
}

QString PlotChart::toCsv() const {
    QStringList lines;
    for (const PlotSeries* s : series_) {
        const PlotAxis& haxis = *horizontal_[std::size_t(std::clamp(s->area(), 0, areaCount() - 1))];
        const bool timeX = haxis.scale() == AxisScale::DateTime && s->kind() == SeriesKind::Time;
        QString title = s->title();
        title.replace(QLatin1Char('"'), QLatin1String("\"\""));
        lines << QLatin1Char('"') + title + QLatin1Char('"');
        lines << (s->kind() == SeriesKind::Time ? QStringLiteral("X,Y") : QStringLiteral("X,Y (vertical)"));
        for (std::size_t i = 0; i < s->size(); ++i) {
            const double x = s->horizontalAt(i), y = s->verticalAt(i);
            const QString xText = timeX ? wallClockOf(x).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                        : QString::number(x, 'g', 15);
            lines << xText + QLatin1Char(',') + (std::isnan(y) ? QString() : QString::number(y, 'g', 15));
        }
        lines << QString();
    }
    return lines.join(QLatin1Char('\n'));
}
