/*
 * Draws a PlotChart with ChartRenderer and turns mouse input into axis changes, using the
 * PlotLayout of the last paint, or one laid out afresh on press, wheel or pan, to map pixels to
 * values. A press in a plot area sets a drag mode (zoom rectangle, pan or band edge) that steers
 * move and release; without a drag, moves set the cursor over band edges and look for the nearest
 * point for the tip. Hover fills a pending tip and starts a single-shot show timer, and showTip
 * copies it and starts the hide timer. Zoom and pan store every axis once in beforeZoom_, which
 * undoZoom restores and clears. Printing lays the chart out at screen scale and scales the painter
 * up to the page.
 */
#include "plot/PlotWidget.h"

#include "plot/PlotTime.h"
#include "ui/UserDialogs.h"

#include <algorithm>
#include <cmath>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QWheelEvent>

namespace {

constexpr int kEdgeGrip = 4;    // pixels either side of a band edge that pick it up
constexpr int kTipReach = 6;    // pixels from a point that the tip answers to
constexpr int kMinZoomDrag = 4; // smaller drags are clicks

// Undoes offset and scale: with offset 50 and scale 2, pixel 150 gives value 50.
double valueAt(const PixelMapping& map, double pixel) {
    return (pixel - map.offset) / map.scale;
}

} // namespace

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent), chart_(new PlotChart(this)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    // Every change of the chart schedules a repaint; qOverload picks the update() that takes no
    // arguments.
    connect(chart_, &PlotChart::changed, this, qOverload<>(&QWidget::update));
    tipShow_.setSingleShot(true);
    tipHide_.setSingleShot(true);
    setTipDelays(300, 3000);
    connect(&tipShow_, &QTimer::timeout, this, &PlotWidget::showTip);
    connect(&tipHide_, &QTimer::timeout, this, [this] {
        tipVisible_ = false;
        update();
    });
}

void PlotWidget::render(QPainter& painter, const QRect& target) {
    renderer_.render(*chart_, painter, target);
}

void PlotWidget::setTipDelays(int showAfterMs, int hideAfterMs) {
    tipShow_.setInterval(showAfterMs);
    tipHide_.setInterval(hideAfterMs);
}

void PlotWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The layout of each paint is kept so mouse handlers map positions with what is on screen.
    layout_ = renderer_.render(*chart_, painter, rect());
    if (drag_ == Drag::Zoom) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(pressPos_, lastPos_).normalized());
    }
    if (tipVisible_ && !tipText_.isEmpty()) {
        const QFontMetrics fm(font());
        QRect box = fm.boundingRect(QRect(0, 0, 400, 100), Qt::AlignLeft, tipText_).adjusted(-4, -3, 4, 3);
        // The tip sits 10 pixels right of its point and 4 pixels above it, then is pushed back
        // inside the widget: with width 300, a 120-pixel box at left 250 moves to 180. The max(0,
        // ...) keeps the upper bound valid when the box is wider than the widget, pinning it to
        // the left edge.
        box.moveTopLeft(tipAnchor_ + QPoint(10, -box.height() - 4));
        box.moveLeft(std::clamp(box.left(), 0, std::max(0, width() - box.width())));
        box.moveTop(std::clamp(box.top(), 0, std::max(0, height() - box.height())));
        painter.fillRect(box, QColor(255, 255, 225));
        painter.setPen(Qt::black);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawText(box, Qt::AlignCenter, tipText_);
    }
}

// One entry per area's horizontal axis in area order, then the vertical axis last; restoreAxes
// reads them in that order.
std::vector<PlotWidget::AxisState> PlotWidget::saveAxes() const {
    std::vector<AxisState> state;
    for (int area = 0; area < chart_->areaCount(); ++area) {
        const PlotAxis* axis = chart_->horizontalAxis(area);
        state.push_back({axis->minimum(), axis->maximum(), axis->isAutomatic()});
    }
    const PlotAxis* v = chart_->verticalAxis();
    state.push_back({v->minimum(), v->maximum(), v->isAutomatic()});
    return state;
}

void PlotWidget::restoreAxes(const std::vector<AxisState>& state) {
    auto apply = [](PlotAxis* axis, const AxisState& s) {
        axis->setViewRange(s.minimum, s.maximum);
        axis->setAutomatic(s.automatic);
    };
    // Only areas present both in the chart and in the state are restored; the vertical axis always
    // comes from the last entry.
    for (int area = 0; area < chart_->areaCount() && std::size_t(area) < state.size(); ++area)
        apply(chart_->horizontalAxis(area), state[std::size_t(area)]);
    if (!state.empty())
        apply(chart_->verticalAxis(), state.back());
}

void PlotWidget::zoomTo(int area, double xMin, double xMax, double yMin, double yMax) {
    PlotAxis* h = chart_->horizontalAxis(area);
    if (!h)
        return;
    // Only the first zoom or pan stores the axes, so undo returns to the view before the whole run
    // of zooms and pans, not one step back.
    if (beforeZoom_.empty())
        beforeZoom_ = saveAxes();
    // Axes are made manual so automatic ranging does not replace the new range.
    h->setAutomatic(false);
    h->setViewRange(xMin, xMax);
    chart_->verticalAxis()->setAutomatic(false);
    chart_->verticalAxis()->setViewRange(yMin, yMax);
    emit zoomed();
}

void PlotWidget::undoZoom() {
    if (!beforeZoom_.empty()) {
        restoreAxes(beforeZoom_);
        beforeZoom_.clear();
    }
    // zoomUndone is emitted even when there was nothing to undo.
    emit zoomUndone();
}

void PlotWidget::panBy(int area, QPoint pixels) {
    // panBy can run before any paint or after the number of areas changed, so the layout is
    // recomputed when it does not match.
    if (layout_.areaRects.size() != std::size_t(chart_->areaCount()))
        layout_ = layoutChart(*chart_, rect());
    PlotAxis* h = chart_->horizontalAxis(area);
    if (!h || layout_.areaRects[std::size_t(area)].isEmpty())
        return;
    if (beforeZoom_.empty())
        beforeZoom_ = saveAxes();
    const PixelMapping hmap = horizontalMapping(*chart_, layout_, area);
    const PixelMapping vmap = verticalMapping(*chart_, layout_);
    // Pixel deltas become value deltas through each axis's scale; subtracting them makes the data
    // follow the mouse: with scale 2, a 10-pixel move right lowers both ends of the range by 5.
    const double dx = pixels.x() / hmap.scale, dy = pixels.y() / vmap.scale;
    h->setAutomatic(false);
    h->setViewRange(h->minimum() - dx, h->maximum() - dx);
    PlotAxis* v = chart_->verticalAxis();
    v->setAutomatic(false);
    v->setViewRange(v->minimum() - dy, v->maximum() - dy);
    emit panned();
}

int PlotWidget::areaAt(QPoint pos) const {
    // The first area whose rectangle holds pos wins; -1 means the position is in no area.
    for (std::size_t i = 0; i < layout_.areaRects.size(); ++i) {
        if (layout_.areaRects[i].contains(pos))
            return int(i);
    }
    return -1;
}

bool PlotWidget::bandEdgeAt(QPoint pos, ColorBand*& band, ColorBand::Edge& edge, int& area) const {
    area = areaAt(pos);
    if (area < 0)
        return false;
    const PlotAxis* h = chart_->horizontalAxis(area);
    for (ColorBand* b : chart_->bands()) {
        if (!b->isActive() || !b->edgesDraggable())
            continue;
        // Only bands on this area's horizontal axis or on the shared vertical axis can be picked;
        // bands of other areas' axes are skipped.
        const bool horizontal = b->axis() == h;
        if (!horizontal && b->axis() != chart_->verticalAxis())
            continue;
        const PixelMapping map =
            horizontal ? horizontalMapping(*chart_, layout_, area) : verticalMapping(*chart_, layout_);
        const int p = horizontal ? pos.x() : pos.y();
        // The start edge is tested before the end, so on a band narrower than the grip the start
        // edge is picked.
        for (const auto& [value, which] :
             {std::pair{b->start(), ColorBand::Edge::Start}, {b->end(), ColorBand::Edge::End}}) {
            if (std::abs(map.toPixel(value) - p) <= kEdgeGrip) {
                band = b;
                edge = which;
                return true;
            }
        }
    }
    return false;
}

void PlotWidget::moveBandEdge(QPoint pos) {
    // A band that is not on the vertical axis was picked on this area's horizontal axis.
    const bool horizontal = dragBand_->axis() != chart_->verticalAxis();
    const QRect r = layout_.areaRects[std::size_t(dragArea_)];
    // The position is kept inside the area, so the edge cannot be dragged beyond the visible
    // range.
    pos.setX(std::clamp(pos.x(), r.left(), r.right()));
    pos.setY(std::clamp(pos.y(), r.top(), r.bottom()));
    const double value = horizontal ? valueAt(horizontalMapping(*chart_, layout_, dragArea_), pos.x())
                                    : valueAt(verticalMapping(*chart_, layout_), pos.y());
    if (dragEdge_ == ColorBand::Edge::Start)
        dragBand_->setStart(value);
    else
        dragBand_->setEnd(value);
    // false marks a drag still in progress; the release sends true.
    dragBand_->emitDragged(dragEdge_, false);
}

void PlotWidget::mousePressEvent(QMouseEvent* event) {
    // Laying out afresh makes the press use the current size even if no paint followed a resize.
    layout_ = layoutChart(*chart_, rect());
    const QPoint pos = event->position().toPoint();
    tipShow_.stop();
    tipVisible_ = false;
    if (layout_.legendScrollBar.contains(pos) && event->button() == Qt::LeftButton) {
        // A click above the bar's centre pages back by one screenful of rows, below it forward:
        // with first entry 5 and 4 rows shown, a click below asks for entry 9, clamped to the last
        // full page.
        const int rows = std::max(1, layout_.legendVisibleRows);
        const int delta = pos.y() < layout_.legendScrollBar.center().y() ? -rows : rows;
        chart_->legend()->setFirstVisibleEntry(
            std::clamp(layout_.legendFirstEntry + delta, 0, int(layout_.legendEntries.size()) - rows));
        return;
    }
    const int area = areaAt(pos);
    // Presses outside every plot area start no drag.
    if (area < 0)
        return;
    pressPos_ = lastPos_ = pos;
    dragArea_ = area;
    if (event->button() == Qt::LeftButton) {
        ColorBand* band = nullptr;
        ColorBand::Edge edge = ColorBand::Edge::None;
        int bandArea = -1;
        if (bandEdgeAt(pos, band, edge, bandArea)) {
            drag_ = Drag::BandEdge;
            dragBand_ = band;
            dragEdge_ = edge;
        } else {
            // A left press away from any band edge starts the zoom rectangle; buttons other than
            // left and right leave drag_ at None.
            drag_ = Drag::Zoom;
        }
    } else if (event->button() == Qt::RightButton) {
        drag_ = Drag::Pan;
    }
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    switch (drag_) {
    case Drag::Zoom:
        lastPos_ = pos;
        update();
        break;
    case Drag::Pan:
        // Each move pans by the distance since the last one, and lastPos_ is updated afterwards,
        // so every pixel of the drag is applied once.
        panBy(dragArea_, pos - lastPos_);
        lastPos_ = pos;
        break;
    case Drag::BandEdge:
        moveBandEdge(pos);
        break;
    case Drag::None: {
        ColorBand* band = nullptr;
        ColorBand::Edge edge = ColorBand::Edge::None;
        int area = -1;
        if (bandEdgeAt(pos, band, edge, area))
            setCursor(band->axis() == chart_->verticalAxis() ? Qt::SplitVCursor : Qt::SplitHCursor);
        else
            unsetCursor();
        hover(pos);
        break;
    }
    }
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The drag state is reset before it is handled, so later moves act as hovering again.
    const Drag drag = std::exchange(drag_, Drag::None);
    if (drag == Drag::BandEdge) {
        moveBandEdge(pos);
        dragBand_->emitDragged(dragEdge_, true);
        dragBand_ = nullptr;
    } else if (drag == Drag::Zoom) {
        const QPoint d = pos - pressPos_;
        // A drag of more than 4 pixels right and down zooms; more than 4 pixels left and up
        // undoes; any other drag only repaints to clear the rectangle.
        if (d.x() > kMinZoomDrag && d.y() > kMinZoomDrag) {
            const QRect r = layout_.areaRects[std::size_t(dragArea_)];
            // The end corner is clipped to the area's right and bottom edges; the press corner is
            // already inside the area.
            const QPoint end(std::min(pos.x(), r.right()), std::min(pos.y(), r.bottom()));
            const PixelMapping hmap = horizontalMapping(*chart_, layout_, dragArea_);
            const PixelMapping vmap = verticalMapping(*chart_, layout_);
            // The lower screen corner (end.y) gives yMin and the press corner gives yMax.
            zoomTo(dragArea_, valueAt(hmap, pressPos_.x()), valueAt(hmap, end.x()), valueAt(vmap, end.y()),
                   valueAt(vmap, pressPos_.y()));
        } else if (d.x() < -kMinZoomDrag && d.y() < -kMinZoomDrag) {
            undoZoom();
        }
        update();
    }
}

void PlotWidget::wheelEvent(QWheelEvent* event) {
    layout_ = layoutChart(*chart_, rect());
    // The wheel scrolls only over a legend that has a scroll bar; elsewhere it does nothing.
    if (!layout_.legendRect.contains(event->position().toPoint()) || layout_.legendScrollBar.isEmpty())
        return;
    // Turning the wheel away from the user moves one entry back towards the start.
    const int step = event->angleDelta().y() > 0 ? -1 : 1;
    // last is the highest first entry that still fills the visible rows; it is negative when every
    // entry fits, hence the max(0, ...).
    const int last = int(layout_.legendEntries.size()) - layout_.legendVisibleRows;
    chart_->legend()->setFirstVisibleEntry(std::clamp(layout_.legendFirstEntry + step, 0, std::max(0, last)));
    event->accept();
}

void PlotWidget::leaveEvent(QEvent*) {
    // Leaving only cancels a pending tip; a tip already shown stays until its hide timer fires.
    tipShow_.stop();
}

void PlotWidget::hover(QPoint pos) {
    const int area = areaAt(pos);
    pendingTipText_.clear();
    if (area >= 0) {
        const PixelMapping hmap = horizontalMapping(*chart_, layout_, area);
        const PixelMapping vmap = verticalMapping(*chart_, layout_);
        // Squared distances avoid square roots; starting one above 6 squared counts only points
        // within 6 pixels.
        int best = kTipReach * kTipReach + 1;
        for (const PlotSeries* s : chart_->series()) {
            if (s->area() != area || !s->isActive() || s->size() == 0)
                continue;
            // Time series key on the horizontal axis and horizontal-line series on the vertical
            // one, so the search window is taken along the matching pixel axis.
            const bool keyIsHorizontal = s->kind() == SeriesKind::Time;
            const PixelMapping& keyMap = keyIsHorizontal ? hmap : vmap;
            const double k0 = valueAt(keyMap, (keyIsHorizontal ? pos.x() : pos.y()) - kTipReach);
            const double k1 = valueAt(keyMap, (keyIsHorizontal ? pos.x() : pos.y()) + kTipReach);
            const auto& keys = s->keys();
            // The binary searches need ascending keys; min and max handle a mapping that reverses
            // direction, as a vertical one may.
            auto first = std::lower_bound(keys.begin(), keys.end(), std::min(k0, k1));
            auto last = std::upper_bound(keys.begin(), keys.end(), std::max(k0, k1));
            // Only the points near the mouse are looked at; a crowded column is sampled, not scanned whole.
            const std::size_t count = std::size_t(last - first);
            // A window of 20,000 points gives stride 4, so about 5,000 of them are examined.
            const std::size_t stride = std::max<std::size_t>(1, count / 4096);
            for (std::size_t i = std::size_t(first - keys.begin()); i < std::size_t(last - keys.begin());
                 i += stride) {
                const double hx = s->horizontalAt(i), vy = s->verticalAt(i);
                // NaN values mark gaps and have no position to point at.
                if (std::isnan(hx) || std::isnan(vy))
                    continue;
                const QPoint p(hmap.toPixel(hx), vmap.toPixel(vy));
                const int d2 = (p - pos).x() * (p - pos).x() + (p - pos).y() * (p - pos).y();
                // Strict less-than keeps the first point found among those at equal distance.
                if (d2 < best) {
                    best = d2;
                    pendingTipText_ = chart_->tipText(*s, hx, vy);
                    pendingTipAnchor_ = p;
                }
            }
        }
    }
    if (pendingTipText_.isEmpty()) {
        tipShow_.stop();
    } else if (!tipVisible_ || pendingTipText_ != tipText_) {
        tipShow_.start();
    }
}

void PlotWidget::showTip() {
    // The pending text is taken when the timer fires, so the tip shows the point nearest to the
    // last hover.
    tipText_ = pendingTipText_;
    tipAnchor_ = pendingTipAnchor_;
    tipVisible_ = !tipText_.isEmpty();
    if (tipVisible_)
        tipHide_.start();
    update();
}

void PlotWidget::paintPage(QPrinter& printer) {
    QPainter painter(&printer);
    paintOnPage(painter, printer.pageLayout().paintRectPixels(printer.resolution()), printer.resolution());
}

void PlotWidget::paintOnPage(QPainter& painter, const QRect& page, int resolution) {
    const QMarginsF m = chart_->printMargins();
    // Margins are percent of the page: on a page 1000 pixels wide with left 10 and right 5, the
    // chart starts at x 100 and is 850 wide.
    QRectF target(page.width() * m.left() / 100.0, page.height() * m.top() / 100.0,
                  page.width() * (100 - m.left() - m.right()) / 100.0,
                  page.height() * (100 - m.top() - m.bottom()) / 100.0);
    // Draw at screen scale so fonts and lines keep their size relative to the chart, then scale up.
    const double scale = std::max(1.0, resolution / 96.0);
    QSizeF logical = target.size() / scale;
    // Proportional printing keeps the widget's aspect ratio and centres the fitted chart; the
    // offset is worked out in logical units and multiplied by the scale because target is in
    // device pixels.
    if (chart_->printProportional() && width() > 0 && height() > 0) {
        const QSizeF fitted = QSizeF(size()).scaled(logical, Qt::KeepAspectRatio);
        target.translate((logical.width() - fitted.width()) * scale / 2,
                         (logical.height() - fitted.height()) * scale / 2);
        logical = fitted;
    }
    // save and restore leave the caller's painter transform as it was.
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    renderer_.render(*chart_, painter, QRect(QPoint(0, 0), logical.toSize()));
    painter.restore();
}

void PlotWidget::printPreview(UserDialogs& dialogs, const QString& title) {
    // The preview calls back with each printer to paint, and paintPage draws the chart on it.
    dialogs.printPreview(this, title, chart_->printOrientation(),
                         [this](QPrinter* printer) { paintPage(*printer); });
}
