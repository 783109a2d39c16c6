#include "plot/SeriesPainter.h"

#include "plot/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <QLine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <span>
#include <vector>

namespace {

// Lines and rectangles go to the painter in batches: one call per batch is what keeps QPainter fast.
constexpr std::size_t kBatch = 4096;

QPoint devicePoint(int key, int value, bool keyIsHorizontal) {
    return keyIsHorizontal ? QPoint(key, value) : QPoint(value, key);
}

// Rectangle covering a width-w line with flat caps from value a to value b at one key pixel.
QRectF spanRect(int key, int low, int high, double width, bool keyIsHorizontal) {
    const double half = width / 2.0;
    return keyIsHorizontal ? QRectF(key - half, low, width, high - low)
                           : QRectF(low, key - half, high - low, width);
}

QPen linePen(const SeriesStyle& style) {
    return QPen(style.color, style.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

class MarkerStamper {
public:
    MarkerStamper(QPainter& painter, const SeriesStyle& style, PixelCanvas* canvas = nullptr)
        : painter_(painter), canvas_(canvas), sprite_(markerSprite(style)), crowd_(crowdSprite(sprite_)),
          trimmedSprite_(PixelCanvas::trim(sprite_)), trimmedCrowd_(PixelCanvas::trim(crowd_)),
          dx_(sprite_.width() / 2), dy_(sprite_.height() / 2), markerWidth_(style.markerSize.width()),
          markerHeight_(style.markerSize.height()), color_(style.color),
          premultiplied_(qPremultiply(style.color.rgba())) {}

    void stamp(QPoint p) { put(p, sprite_, trimmedSprite_); }

    // Many markers stamped on one place blend their antialiased edges to full strength; a crowded run
    // stamps this pre-blended sprite once instead.
    static QImage crowdSprite(const QImage& single) {
        QImage crowd = single;
        QPainter p(&crowd);
        for (int k = 0; k < 15; ++k)
            p.drawImage(0, 0, single);
        return crowd;
    }

    // Markers crowded along a key from low to high merge into one stack: two end markers and the band
    // of the markers' width between their centres.
    void stack(int key, int low, int high, bool keyIsHorizontal) {
        const QPoint a = devicePoint(key, low, keyIsHorizontal), b = devicePoint(key, high, keyIsHorizontal);
        put(a, crowd_, trimmedCrowd_);
        put(b, crowd_, trimmedCrowd_);
        if (high > low) {
            bands_.push_back(keyIsHorizontal
                                 ? QRectF(key - markerWidth_ / 2.0, low, markerWidth_, high - low)
                                 : QRectF(low, key - markerHeight_ / 2.0, high - low, markerHeight_));
            if (bands_.size() >= kBatch)
                flushBands(keyIsHorizontal);
        }
    }

    // The bands are opaque and of the sprites' own colour, so filling them after the sprites changes no
    // pixel against filling each with its stack; batched, and aliased where they lie on whole pixels
    // (the same pixels as antialiased there, at a fraction of the cost).
    void flushBands(bool keyIsHorizontal) {
        if (bands_.empty())
            return;
        const bool aligned = (keyIsHorizontal ? markerWidth_ : markerHeight_) % 2 == 0;
        if (aligned && canvas_) {
            for (const QRectF& r : bands_)
                canvas_->fill(int(r.left()), int(r.top()), int(r.right()), int(r.bottom()), premultiplied_);
            bands_.clear();
            return;
        }
        painter_.save();
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(color_);
        if (aligned)
            painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.drawRects(bands_.data(), int(bands_.size()));
        painter_.restore();
        bands_.clear();
    }

private:
    void put(QPoint p, const QImage& sprite, const PixelCanvas::Trimmed& trimmed) {
        if (canvas_) {
            if (!trimmed.image.isNull())
                canvas_->stamp(trimmed, p.x() - dx_ + trimmed.x, p.y() - dy_ + trimmed.y);
        } else
            painter_.drawImage(p.x() - dx_, p.y() - dy_, sprite);
    }

    QPainter& painter_;
    PixelCanvas* canvas_;
    QImage sprite_;
    QImage crowd_;
    PixelCanvas::Trimmed trimmedSprite_, trimmedCrowd_;
    int dx_, dy_;
    int markerWidth_, markerHeight_;
    QColor color_;
    std::uint32_t premultiplied_;
    std::vector<QRectF> bands_;
};

// The part of items (in rising or falling key order) with keys in [low, high], widened by extra items
// on either side.
template <typename Item>
std::span<const Item> nearKeys(const std::vector<Item>& items, int low, int high, std::size_t extra) {
    if (items.empty() || (low == std::numeric_limits<int>::min() && high == std::numeric_limits<int>::max()))
        return items;
    const bool rising = items.front().key <= items.back().key;
    auto before = [&](const Item& item) { return rising ? item.key < low : item.key > high; };
    auto within = [&](const Item& item) { return rising ? item.key <= high : item.key >= low; };
    const auto first = std::partition_point(items.begin(), items.end(), before);
    const auto last = std::partition_point(first, items.end(), within);
    const std::size_t begin = std::size_t(first - items.begin()), end = std::size_t(last - items.begin());
    const std::size_t from = begin > extra ? begin - extra : 0;
    const std::size_t to = std::min(items.size(), end + extra);
    return std::span<const Item>(items.data() + from, to - from);
}

} // namespace

QPainterPath markerPath(MarkerShape shape, QSizeF size) {
    const double w = size.width() / 2.0, h = size.height() / 2.0;
    QPainterPath path;
    auto polygon = [&](std::initializer_list<QPointF> points) {
        path.addPolygon(QPolygonF(points));
        path.closeSubpath();
    };
    switch (shape) {
    case MarkerShape::Rectangle:
        path.addRect(QRectF(-w, -h, 2 * w, 2 * h));
        break;
    case MarkerShape::Circle:
        path.addEllipse(QPointF(0, 0), w, h);
        break;
    case MarkerShape::Triangle:
        polygon({{0, -h}, {w, h}, {-w, h}});
        break;
    case MarkerShape::DownTriangle:
        polygon({{-w, -h}, {w, -h}, {0, h}});
        break;
    case MarkerShape::Diamond:
        polygon({{0, -h}, {w, 0}, {0, h}, {-w, 0}});
        break;
    case MarkerShape::LeftTriangle:
        polygon({{-w, 0}, {w, -h}, {w, h}});
        break;
    case MarkerShape::RightTriangle:
        polygon({{w, 0}, {-w, -h}, {-w, h}});
        break;
    case MarkerShape::Hexagon:
        polygon({{-w / 2, -h}, {w / 2, -h}, {w, 0}, {w / 2, h}, {-w / 2, h}, {-w, 0}});
        break;
    }
    return path;
}

QImage markerSprite(const SeriesStyle& style) {
    // Even sprite sizes centre the shape on a pixel corner, as the width-2 line is centred.
    const int width = style.markerSize.width() + 2 + (style.markerSize.width() % 2);
    const int height = style.markerSize.height() + 2 + (style.markerSize.height() % 2);
    QImage sprite(width, height, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter p(&sprite);
    p.setRenderHint(QPainter::Antialiasing, style.antialiased);
    p.translate(width / 2.0, height / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(style.color);
    p.drawPath(markerPath(style.shape, QSizeF(style.markerSize)));
    return sprite;
}

void paintReduced(QPainter& painter, const ReducedSeries& reduced, bool keyIsHorizontal,
                  const SeriesStyle& style) {
    paintReduced(painter, reduced, keyIsHorizontal, style, true);
}

void paintReduced(QPainter& painter, const ReducedSeries& reduced, bool keyIsHorizontal,
                  const SeriesStyle& style, bool skipBeyondClip) {
    const double width = style.lineWidth;
    const double half = width / 2.0;
    std::vector<QRectF> rects;
    std::vector<QLine> lines;
    rects.reserve(std::min(kBatch, reduced.runs.size()));
    lines.reserve(std::min(kBatch, reduced.runs.size()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.color);
    // With an even width the column rectangles lie on whole pixels, where antialiased and aliased
    // filling give the same pixels; the aliased fill skips the coverage rasteriser, by far the largest
    // cost of a frame.
    const bool alignedRects = style.lineWidth % 2 == 0;
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    // On a plain image the whole-pixel rectangles and the sprites are written directly.
    std::optional<PixelCanvas> canvas;
    if (PixelCanvas::suits(painter))
        canvas.emplace(painter);
    const std::uint32_t premultiplied = qPremultiply(style.color.rgba());
    auto flushRects = [&] {
        if (rects.empty())
            return;
        if (alignedRects && canvas) {
            for (const QRectF& r : rects)
                canvas->fill(int(r.left()), int(r.top()), int(r.right()), int(r.bottom()), premultiplied);
            rects.clear();
            return;
        }
        if (alignedRects)
            painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawRects(rects.data(), int(rects.size()));
        if (alignedRects)
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
        rects.clear();
    };
    auto flushLines = [&] {
        if (lines.empty())
            return;
        painter.setPen(linePen(style));
        painter.drawLines(lines.data(), int(lines.size()));
        painter.setPen(Qt::NoPen);
        lines.clear();
    };
    // A single marker that lies wholly inside the opaque band of a crowded stack of its own key is
    // painted over by that band (filled last): stamping it would change no pixel. Only shapes of even
    // size sit exactly on whole pixels, and only an opaque band hides what lies below it.
    const int across = keyIsHorizontal ? style.markerSize.height() : style.markerSize.width();
    const int along = keyIsHorizontal ? style.markerSize.width() : style.markerSize.height();
    const bool opaque = style.color.alpha() == 255 && painter.opacity() >= 1.0 &&
                        painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    const bool cull = style.markers && opaque && across % 2 == 0 && along % 2 == 0;
    // Under a clip (a stripe of the series layer, or the plot area) only keys near it can leave a
    // pixel: a line, rectangle or marker reaches at most its width or size beyond its key.
    int keyLow = std::numeric_limits<int>::min(), keyHigh = std::numeric_limits<int>::max();
    if (skipBeyondClip && painter.hasClipping()) {
        const QRect clip = painter.clipBoundingRect().toAlignedRect();
        const int reach = style.lineWidth + std::max(style.markerSize.width(), style.markerSize.height()) + 4;
        keyLow = (keyIsHorizontal ? clip.left() : clip.top()) - reach;
        keyHigh = (keyIsHorizontal ? clip.right() : clip.bottom()) + reach;
    }
    auto outside = [&](int key) { return key < keyLow || key > keyHigh; };
    // Runs and markers come in key order (rising or falling along the series): only the stretch of
    // them near the clip is walked, plus the run on either side whose join may cross into it.
    const auto runs = nearKeys(reduced.runs, keyLow, keyHigh, 1);
    const auto markers = nearKeys(reduced.markers, keyLow, keyHigh, 0);
    std::vector<const MarkerStack*> stacks;
    if (cull) {
        for (const MarkerStack& m : markers) {
            if (m.crowded && m.high > m.low && !outside(m.key))
                stacks.push_back(&m);
        }
        std::stable_sort(stacks.begin(), stacks.end(),
                         [](const MarkerStack* a, const MarkerStack* b) { return a->key < b->key; });
    }
    // Where such a band also spans the column rectangle (the markers at least as wide as the even
    // line), the rectangle's part under the band is painted over as well and is left out.
    const bool trim = cull && alignedRects && along >= style.lineWidth;
    auto pushColumn = [&](int key, int low, int high) {
        if (trim) {
            auto it = std::lower_bound(stacks.begin(), stacks.end(), key,
                                       [](const MarkerStack* a, int k) { return a->key < k; });
            for (; it != stacks.end() && (*it)->key == key && high > low; ++it) {
                const int bandLow = (*it)->low, bandHigh = (*it)->high;
                if (bandHigh <= low || bandLow >= high)
                    continue;
                if (bandLow > low && bandHigh < high) {
                    rects.push_back(spanRect(key, low, bandLow, width, keyIsHorizontal));
                    low = bandHigh;
                } else if (bandLow <= low) {
                    low = std::max(low, bandHigh);
                } else {
                    high = bandLow;
                }
            }
        }
        if (high > low)
            rects.push_back(spanRect(key, low, high, width, keyIsHorizontal));
    };
    const PixelRun* previous = nullptr;
    for (const PixelRun& run : runs) {
        const bool runOutside = outside(run.key);
        // A join with both ends beyond the same side of the clip cannot reach it; stroking it anyway
        // cost as much as everything else in a stripe.
        const bool joinOutside = runOutside && previous && outside(previous->key) &&
                                 (run.key < keyLow) == (previous->key < keyLow);
        if (run.high > run.low && !runOutside)
            pushColumn(run.key, run.low, run.high);
        if (previous && run.joinedToPrevious && !joinOutside) {
            const int a = previous->last, b = run.first;
            const bool sameKey = previous->key == run.key;
            // A join between neighbouring keys whose ends lie inside both rectangles (less half the
            // width) lies entirely inside them: drawing it would change no pixel.
            const double inner = std::max(previous->low, run.low) + half;
            const double outer = std::min(previous->high, run.high) - half;
            const bool covered =
                std::abs(run.key - previous->key) == 1 && std::min(a, b) >= inner && std::max(a, b) <= outer;
            if (!(sameKey && a == b) && !covered)
                lines.emplace_back(devicePoint(previous->key, a, keyIsHorizontal),
                                   devicePoint(run.key, b, keyIsHorizontal));
        }
        if (rects.size() >= kBatch)
            flushRects();
        if (lines.size() >= kBatch)
            flushLines();
        previous = &run;
    }
    flushRects();
    flushLines();
    painter.setBrush(Qt::NoBrush);
    if (!style.markers)
        return;
    MarkerStamper stamper(painter, style, canvas ? &*canvas : nullptr);
    auto covered = [&](const MarkerStack& m) {
        auto it = std::lower_bound(stacks.begin(), stacks.end(), m.key,
                                   [](const MarkerStack* a, int key) { return a->key < key; });
        for (; it != stacks.end() && (*it)->key == m.key; ++it) {
            if (m.low - across / 2 >= (*it)->low && m.low + across / 2 <= (*it)->high)
                return true;
        }
        return false;
    };
    for (const MarkerStack& m : markers) {
        if (outside(m.key))
            continue;
        if (m.crowded)
            stamper.stack(m.key, m.low, m.high, keyIsHorizontal);
        else if (stacks.empty() || !covered(m))
            stamper.stamp(devicePoint(m.key, m.low, keyIsHorizontal));
    }
    stamper.flushBands(keyIsHorizontal);
}

void paintEveryPoint(QPainter& painter, const SeriesColumns& series, const PixelMapping& keyMap,
                     const PixelMapping& valueMap, bool keyIsHorizontal, const SeriesStyle& style) {
    std::vector<QLine> lines;
    lines.reserve(kBatch);
    painter.setPen(linePen(style));
    painter.setBrush(Qt::NoBrush);
    bool havePrevious = false;
    double previousKey = 0, previousValue = 0;
    for (std::size_t i = 0; i < series.size; ++i) {
        if (std::isnan(series.values[i])) {
            havePrevious = false;
            continue;
        }
        const double key = keyMap.exact(series.keys[i]), value = valueMap.exact(series.values[i]);
        if (havePrevious) {
            // Lines reaching far beyond the device are cut along themselves, never pinned (see clippedEnd).
            const bool far = isFarPixel(previousKey) || isFarPixel(key);
            const PixelPoint a = far ? clippedEnd(previousKey, previousValue, key, value)
                                     : PixelPoint{PixelMapping::roundPixel(previousKey),
                                                  PixelMapping::roundPixel(previousValue)};
            const PixelPoint b =
                far ? clippedEnd(key, value, previousKey, previousValue)
                    : PixelPoint{PixelMapping::roundPixel(key), PixelMapping::roundPixel(value)};
            if (a.key != b.key || a.value != b.value)
                lines.emplace_back(devicePoint(a.key, a.value, keyIsHorizontal),
                                   devicePoint(b.key, b.value, keyIsHorizontal));
        }
        previousKey = key;
        previousValue = value;
        havePrevious = true;
        if (lines.size() >= kBatch) {
            painter.drawLines(lines.data(), int(lines.size()));
            lines.clear();
        }
    }
    if (!lines.empty())
        painter.drawLines(lines.data(), int(lines.size()));
    if (!style.markers)
        return;
    MarkerStamper stamper(painter, style);
    for (std::size_t i = 0; i < series.size; ++i) {
        if (!std::isnan(series.values[i]))
            stamper.stamp(devicePoint(keyMap.toPixel(series.keys[i]), valueMap.toPixel(series.values[i]),
                                      keyIsHorizontal));
    }
}
