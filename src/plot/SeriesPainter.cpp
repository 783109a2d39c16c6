#include "plot/SeriesPainter.h"

#include "plot/LineStamps.h"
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

// Many markers stamped on one place blend their antialiased edges to full strength; a crowded run
// stamps this pre-blended sprite once instead.
QImage crowdSprite(const QImage& single) {
    QImage crowd = single;
    QPainter p(&crowd);
    for (int k = 0; k < 15; ++k)
        p.drawImage(0, 0, single);
    return crowd;
}

// Buffers a thread's drawing collects shapes in, kept from one series and frame to the next.
struct Scratch {
    std::vector<QRectF> rects;
    std::vector<QLine> lines;
    std::vector<QRectF> bands;
    std::vector<MarkerStack> stacks;
};

Scratch& threadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

class MarkerStamper {
public:
    MarkerStamper(QPainter& painter, const SeriesStyle& style, const MarkerSprites& sprites,
                  std::vector<QRectF>& bands, PixelCanvas* canvas = nullptr)
        : painter_(painter), canvas_(canvas), sprites_(sprites), dx_(sprites.single.width() / 2),
          dy_(sprites.single.height() / 2), markerWidth_(style.markerSize.width()),
          markerHeight_(style.markerSize.height()), color_(style.color),
          premultiplied_(qPremultiply(style.color.rgba())), bands_(bands) {
        bands_.clear();
    }

    void stamp(QPoint p) { put(p, sprites_.single, sprites_.trimmedSingle); }

    // Markers crowded along a key from low to high merge into one stack: two end markers and the band
    // of the markers' width between their centres.
    void stack(int key, int low, int high, bool keyIsHorizontal) {
        const QPoint a = devicePoint(key, low, keyIsHorizontal), b = devicePoint(key, high, keyIsHorizontal);
        put(a, sprites_.crowd, sprites_.trimmedCrowd);
        put(b, sprites_.crowd, sprites_.trimmedCrowd);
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
            canvas_->fillAll(bands_, premultiplied_);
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
            if (trimmed.pixels)
                canvas_->stamp(trimmed, p.x() - dx_ + trimmed.x, p.y() - dy_ + trimmed.y);
        } else
            painter_.drawImage(p.x() - dx_, p.y() - dy_, sprite);
    }

    QPainter& painter_;
    PixelCanvas* canvas_;
    const MarkerSprites& sprites_;
    int dx_, dy_;
    int markerWidth_, markerHeight_;
    QColor color_;
    std::uint32_t premultiplied_;
    std::vector<QRectF>& bands_;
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

MarkerSprites::MarkerSprites(const SeriesStyle& style)
    : single(markerSprite(style)), crowd(crowdSprite(single)), trimmedSingle(PixelCanvas::trim(single)),
      trimmedCrowd(PixelCanvas::trim(crowd)) {}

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

namespace {

// Draws one reduced series, step by step: the stretch of runs and markers near the clip, the crowded
// stacks that hide what lies under them, the column rectangles and joins, then the markers.
class ReducedPainter {
public:
    ReducedPainter(QPainter& painter, const ReducedSeries& reduced, bool keyIsHorizontal,
                   const SeriesStyle& style, bool skipBeyondClip, const MarkerSprites* sprites)
        : painter_(painter), style_(style), sprites_(sprites), keyIsHorizontal_(keyIsHorizontal),
          width_(style.lineWidth),
          // With an even width the column rectangles lie on whole pixels, where antialiased and aliased
          // filling give the same pixels; the aliased fill skips the coverage rasteriser, by far the
          // largest cost of a frame.
          alignedRects_(style.lineWidth % 2 == 0),
          antialiased_(painter.testRenderHint(QPainter::Antialiasing)),
          premultiplied_(qPremultiply(style.color.rgba())),
          across_(keyIsHorizontal ? style.markerSize.height() : style.markerSize.width()),
          along_(keyIsHorizontal ? style.markerSize.width() : style.markerSize.height()),
          scratch_(threadScratch()), rects_(scratch_.rects), lines_(scratch_.lines),
          stacks_(scratch_.stacks) {
        rects_.clear();
        lines_.clear();
        stacks_.clear();
        // On a plain image the whole-pixel rectangles and the sprites are written directly.
        if (PixelCanvas::suits(painter))
            canvas_.emplace(painter);
        // A single marker that lies wholly inside the opaque band of a crowded stack of its own key is
        // painted over by that band (filled last): stamping it would change no pixel. Only shapes of
        // even size sit exactly on whole pixels, and only an opaque band hides what lies below it.
        const bool opaque = style.color.alpha() == 255 && painter.opacity() >= 1.0 &&
                            painter.compositionMode() == QPainter::CompositionMode_SourceOver;
        cull_ = style.markers && opaque && across_ % 2 == 0 && along_ % 2 == 0;
        // Where such a band also spans the column rectangle (the markers at least as wide as the even
        // line), the rectangle's part under the band is painted over as well and is left out.
        trim_ = cull_ && alignedRects_ && along_ >= style.lineWidth;
        // Under a clip (a stripe of the series layer, or the plot area) only keys near it can leave a
        // pixel: a line, rectangle or marker reaches at most its width or size beyond its key.
        if (skipBeyondClip && painter.hasClipping()) {
            const QRect clip = painter.clipBoundingRect().toAlignedRect();
            const int reach =
                style.lineWidth + std::max(style.markerSize.width(), style.markerSize.height()) + 4;
            keyLow_ = (keyIsHorizontal ? clip.left() : clip.top()) - reach;
            keyHigh_ = (keyIsHorizontal ? clip.right() : clip.bottom()) + reach;
        }
        // Runs and markers come in key order (rising or falling along the series): only the stretch of
        // them near the clip is walked, plus the run on either side whose join may cross into it.
        runs_ = nearKeys(reduced.runs, keyLow_, keyHigh_, 1);
        markers_ = nearKeys(reduced.markers, keyLow_, keyHigh_, 0);
    }

    void paint() {
        collectStacks();
        paintRunsAndJoins();
        if (style_.markers)
            paintMarkers();
    }

private:
    bool outside(int key) const { return key < keyLow_ || key > keyHigh_; }

    void collectStacks() {
        if (!cull_)
            return;
        for (const MarkerStack& m : markers_) {
            if (m.crowded && m.high > m.low && !outside(m.key))
                stacks_.push_back(m);
        }
        // Markers come in key order: rising keys (the usual order) need no sorting.
        auto byKey = [](const MarkerStack& a, const MarkerStack& b) { return a.key < b.key; };
        if (!std::is_sorted(stacks_.begin(), stacks_.end(), byKey))
            std::stable_sort(stacks_.begin(), stacks_.end(), byKey);
    }

    // The first stack whose key is not below key. Runs and markers are looked up in key order (rising
    // or falling), so the cursor moves a step or so from where the previous lookup left it.
    std::size_t firstStackAt(int key, std::size_t& cursor) const {
        while (cursor < stacks_.size() && stacks_[cursor].key < key)
            ++cursor;
        while (cursor > 0 && stacks_[cursor - 1].key >= key)
            --cursor;
        return cursor;
    }

    // The rectangle of one column from low to high, less the parts under crowded stacks' bands.
    void pushColumn(int key, int low, int high) {
        if (trim_) {
            for (std::size_t k = firstStackAt(key, columnCursor_);
                 k < stacks_.size() && stacks_[k].key == key && high > low; ++k) {
                const int bandLow = stacks_[k].low, bandHigh = stacks_[k].high;
                if (bandHigh <= low || bandLow >= high)
                    continue;
                if (bandLow > low && bandHigh < high) {
                    rects_.push_back(spanRect(key, low, bandLow, width_, keyIsHorizontal_));
                    low = bandHigh;
                } else if (bandLow <= low) {
                    low = std::max(low, bandHigh);
                } else {
                    high = bandLow;
                }
            }
        }
        if (high > low)
            rects_.push_back(spanRect(key, low, high, width_, keyIsHorizontal_));
    }

    // The line from one run to the next, unless it cannot change a pixel.
    void pushJoin(const PixelRun& previous, const PixelRun& run) {
        // A join with both ends beyond the same side of the clip cannot reach it; stroking it anyway
        // cost as much as everything else in a stripe.
        if (outside(run.key) && outside(previous.key) && (run.key < keyLow_) == (previous.key < keyLow_))
            return;
        const int a = previous.last, b = run.first;
        if (previous.key == run.key && a == b)
            return;
        // A join between neighbouring keys whose ends lie inside both rectangles (less half the width)
        // lies entirely inside them: drawing it would change no pixel.
        const double half = width_ / 2.0;
        const double inner = std::max(previous.low, run.low) + half;
        const double outer = std::min(previous.high, run.high) - half;
        if (std::abs(run.key - previous.key) == 1 && std::min(a, b) >= inner && std::max(a, b) <= outer)
            return;
        lines_.emplace_back(devicePoint(previous.key, a, keyIsHorizontal_),
                            devicePoint(run.key, b, keyIsHorizontal_));
    }

    void paintRunsAndJoins() {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(style_.color);
        const PixelRun* previous = nullptr;
        for (const PixelRun& run : runs_) {
            if (run.high > run.low && !outside(run.key))
                pushColumn(run.key, run.low, run.high);
            if (previous && run.joinedToPrevious)
                pushJoin(*previous, run);
            if (rects_.size() >= kBatch)
                flushRects();
            if (lines_.size() >= kBatch)
                flushLines();
            previous = &run;
        }
        flushRects();
        flushLines();
        painter_.setBrush(Qt::NoBrush);
    }

    void flushRects() {
        if (rects_.empty())
            return;
        if (alignedRects_ && canvas_) {
            canvas_->fillAll(rects_, premultiplied_);
            rects_.clear();
            return;
        }
        if (alignedRects_)
            painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.drawRects(rects_.data(), int(rects_.size()));
        if (alignedRects_)
            painter_.setRenderHint(QPainter::Antialiasing, antialiased_);
        rects_.clear();
    }

    void flushLines() {
        if (lines_.empty())
            return;
        painter_.setPen(linePen(style_));
        if (canvas_ && antialiased_)
            LineStamps::drawLines(painter_, *canvas_, lines_, style_.lineWidth, premultiplied_);
        else
            painter_.drawLines(lines_.data(), int(lines_.size()));
        painter_.setPen(Qt::NoPen);
        lines_.clear();
    }

    bool underStack(const MarkerStack& m) {
        for (std::size_t k = firstStackAt(m.key, markerCursor_);
             k < stacks_.size() && stacks_[k].key == m.key; ++k) {
            if (m.low - across_ / 2 >= stacks_[k].low && m.low + across_ / 2 <= stacks_[k].high)
                return true;
        }
        return false;
    }

    void paintMarkers() {
        std::optional<MarkerSprites> own;
        const MarkerSprites& sprites = sprites_ ? *sprites_ : own.emplace(style_);
        MarkerStamper stamper(painter_, style_, sprites, scratch_.bands, canvas_ ? &*canvas_ : nullptr);
        for (const MarkerStack& m : markers_) {
            if (outside(m.key))
                continue;
            if (m.crowded)
                stamper.stack(m.key, m.low, m.high, keyIsHorizontal_);
            else if (stacks_.empty() || !underStack(m))
                stamper.stamp(devicePoint(m.key, m.low, keyIsHorizontal_));
        }
        stamper.flushBands(keyIsHorizontal_);
    }

    QPainter& painter_;
    const SeriesStyle& style_;
    const MarkerSprites* sprites_;
    bool keyIsHorizontal_;
    double width_;
    bool alignedRects_;
    bool antialiased_;
    std::uint32_t premultiplied_;
    int across_, along_; // marker size across and along the keys
    bool cull_ = false;
    bool trim_ = false;
    std::optional<PixelCanvas> canvas_;
    int keyLow_ = std::numeric_limits<int>::min(), keyHigh_ = std::numeric_limits<int>::max();
    std::span<const PixelRun> runs_;
    std::span<const MarkerStack> markers_;
    Scratch& scratch_;
    std::vector<QRectF>& rects_;
    std::vector<QLine>& lines_;
    std::vector<MarkerStack>& stacks_; // crowded stacks near the clip, by key
    std::size_t columnCursor_ = 0, markerCursor_ = 0;
};

} // namespace

void paintReduced(QPainter& painter, const ReducedSeries& reduced, bool keyIsHorizontal,
                  const SeriesStyle& style, bool skipBeyondClip, const MarkerSprites* sprites) {
    ReducedPainter(painter, reduced, keyIsHorizontal, style, skipBeyondClip, sprites).paint();
}

void paintReducedAsBars(QPainter& painter, const ReducedSeries& reduced, bool keyIsHorizontal,
                        const SeriesStyle& style) {
    const int width = std::max(1, style.lineWidth);
    std::vector<QRect> bars;
    std::vector<QLine> joins;
    bars.reserve(std::min(reduced.runs.size(), kBatch));
    painter.save();
    // The bars lie on whole units with the half-width offset in the transform, once, rather than in the
    // coordinates of every bar: a file writes whole numbers shorter.
    const double half = width / 2.0;
    painter.translate(-half, -half);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.color);
    const std::vector<PixelRun>& runs = reduced.runs;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const PixelRun& run = runs[i];
        int low = run.low;
        int high = run.high;
        if (i + 1 < runs.size() && runs[i + 1].joinedToPrevious) {
            const PixelRun& next = runs[i + 1];
            if (std::abs(next.key - run.key) <= 1) {
                low = std::min(low, next.first);
                high = std::max(high, next.first);
            } else {
                joins.emplace_back(devicePoint(run.key, run.last, keyIsHorizontal),
                                   devicePoint(next.key, next.first, keyIsHorizontal));
            }
        }
        bars.push_back(keyIsHorizontal ? QRect(run.key, low, width, high - low + width)
                                       : QRect(low, run.key, high - low + width, width));
        if (bars.size() >= kBatch) {
            painter.drawRects(bars.data(), int(bars.size()));
            bars.clear();
        }
    }
    if (!bars.empty())
        painter.drawRects(bars.data(), int(bars.size()));
    painter.restore();
    if (joins.empty())
        return;
    painter.save();
    painter.setPen(linePen(style));
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(joins.data(), int(joins.size()));
    painter.restore();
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
    const MarkerSprites sprites(style);
    std::vector<QRectF> bands;
    MarkerStamper stamper(painter, style, sprites, bands);
    for (std::size_t i = 0; i < series.size; ++i) {
        if (!std::isnan(series.values[i]))
            stamper.stamp(devicePoint(keyMap.toPixel(series.keys[i]), valueMap.toPixel(series.values[i]),
                                      keyIsHorizontal));
    }
}
