#include "plot/SeriesLayer.h"

#include "core/ParallelFor.h"
#include "plot/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <QPaintEngine>
#include <QPainter>
#include <vector>

namespace {

// Stripes narrower than this cost more in per-stripe setup (sprites, walking every run) than they
// save by running concurrently.
constexpr int kMinStripeWidth = 160;
// Bands of fewer rows are not worth a thread when the layer is blended onto its target.
constexpr int kMinBandRows = 64;

bool sameMapping(const PixelMapping& a, const PixelMapping& b) {
    return a.offset == b.offset && a.scale == b.scale;
}

} // namespace

bool SeriesLayer::Key::operator==(const Key& other) const {
    return generation == other.generation && area == other.area &&
           sameMapping(horizontal, other.horizontal) && sameMapping(vertical, other.vertical) &&
           antialiased == other.antialiased;
}

bool SeriesLayer::suits(const QPainter& target) {
    const QPaintEngine* engine = target.paintEngine();
    const QTransform& t = target.transform();
    return engine && engine->type() == QPaintEngine::Raster && t.type() <= QTransform::TxTranslate &&
           t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy()) &&
           target.device()->devicePixelRatio() == 1.0;
}

void SeriesLayer::paint(const Key& key, const std::function<void(QPainter&)>& paint, int stripes) {
    const QRect area = key.area;
    if (image_.size() != area.size())
        image_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    // Every core: a stripe now paints only what reaches its columns, so more stripes cost little extra.
    const int workers = std::clamp(parallelWorkers(), 1, 8);
    if (stripes <= 0)
        stripes = key.antialiased ? std::max(1, std::min(workers, area.width() / kMinStripeWidth)) : 1;
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    auto paintStripe = [&](int index) {
        const int x0 = area.width() * index / stripes, x1 = area.width() * (index + 1) / stripes;
        // Each stripe clears its own columns first: clearing the whole layer is a pass over megabytes
        // that would otherwise run on the window thread alone.
        for (int y = 0; y < area.height(); ++y)
            std::memset(bits + y * stride + qsizetype(x0) * 4, 0, std::size_t(x1 - x0) * 4);
        // Each stripe paints through its own image on the layer's pixels, clipped to its columns. A clip
        // rather than a narrower image: shapes cut by the image's edge are rasterised differently from
        // the same shapes clipped, which would show as seams.
        QImage view(bits, area.width(), area.height(), stride, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&view);
        painter.translate(-area.left(), -area.top());
        if (stripes > 1)
            painter.setClipRect(QRect(area.left() + x0, area.top(), x1 - x0, area.height()));
        painter.setRenderHint(QPainter::Antialiasing, key.antialiased);
        paint(painter);
    };
    parallelFor(std::size_t(stripes), [&](std::size_t index) { paintStripe(int(index)); });
    key_ = key;
    valid_ = true;
}

void SeriesLayer::composite(QPainter& target) const {
    if (!valid_)
        return;
    if (!PixelCanvas::suits(target)) {
        target.drawImage(key_.area.topLeft(), image_);
        return;
    }
    // Onto a plain image the layer is blended directly, in bands of rows on several cores: the same
    // source-over as drawImage, which would blend the whole plot on the window thread alone.
    const PixelCanvas canvas(target);
    const int rows = image_.height();
    const int bands = std::clamp(rows / kMinBandRows, 1, std::clamp(parallelWorkers(), 1, 8));
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(image_.constBits());
    const qsizetype stride = image_.bytesPerLine() / 4;
    parallelFor(std::size_t(bands), [&](std::size_t band) {
        const int top = rows * int(band) / bands, bottom = rows * (int(band) + 1) / bands;
        PixelCanvas::Trimmed part;
        part.pixels = pixels + top * stride;
        part.width = image_.width();
        part.height = bottom - top;
        part.stride = stride;
        PixelCanvas(canvas).stamp(part, key_.area.left(), key_.area.top() + top);
    });
}
