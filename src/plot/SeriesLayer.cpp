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

// Columns painted beyond a stripe on either side and thrown away: far more than the one or two columns
// next to a clip or an image edge whose antialiased coverage rounds differently.
constexpr int kStripeMargin = 8;
// The width of the cells an antialiased layer is painted in: narrow enough that a pan repaints little
// more than the columns it brings in, wide enough that the setup of a cell (walking to the runs near
// it) stays small.
constexpr int kCellWidth = 100;
// The cells of a layer painted whole (a first draw, a zoom): two pan cells each, on the same anchor, so
// that a later pan's cells are halves of them; half as many cells paint half as many margin columns.
constexpr int kWholeCellWidth = 2 * kCellWidth;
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

int SeriesLayer::cellWidth(const Key& key, int stripes) {
    return stripes > 0 ? std::max(1, (key.area.width() + stripes - 1) / stripes) : kWholeCellWidth;
}

int SeriesLayer::cellAnchor(const Key& key) {
    // Where the horizontal mapping puts zero, in whole pixels: it moves with the data in a pan.
    return int(std::lround(std::clamp(key.horizontal.offset, -1.0e9, 1.0e9)));
}

SeriesLayer::SeriesLayer() = default;
SeriesLayer::~SeriesLayer() {
    finish();
}

// A layer moves (its chart's list of layers grows) only between frames, with nothing being painted.
SeriesLayer::SeriesLayer(SeriesLayer&& other) noexcept {
    *this = std::move(other);
}

SeriesLayer& SeriesLayer::operator=(SeriesLayer&& other) noexcept {
    finish();
    other.finish();
    image_ = std::move(other.image_);
    key_ = other.key_;
    valid_ = other.valid_;
    cellWidth_ = other.cellWidth_;
    drawn_ = std::move(other.drawn_);
    return *this;
}

void SeriesLayer::addCells(const Key& key, int width, int from, int to) {
    const QRect area = key.area;
    const int anchor = cellAnchor(key);
    // Cells that hold image columns [from, to): k * width + anchor is the device x where cell k starts.
    const auto cellOf = [&](int x) {
        const long long d = (long long)(area.left() + x) - anchor;
        return d >= 0 ? d / width : -((-d + width - 1) / width);
    };
    for (long long k = cellOf(from); k <= cellOf(to - 1); ++k) {
        const long long cellLeft = anchor + k * width; // device x
        const int x0 = int(std::max<long long>(cellLeft - area.left(), from));
        const int x1 = int(std::min<long long>(cellLeft + width - area.left(), to));
        if (x0 < x1)
            cells_.push_back({x0, x1, int(cellLeft), width});
    }
}

void SeriesLayer::blendInto(QPainter& target) {
    if (PixelCanvas::suitsStamping(target))
        blendTarget_.emplace(target);
}

void SeriesLayer::startCells(const Key& key, const std::function<void(QPainter&)>& paint) {
    blendedByCells_ = blendTarget_.has_value();
    if (!blendedByCells_)
        cells_.erase(std::remove_if(cells_.begin(), cells_.end(), [](const Cell& c) { return !c.paint; }),
                     cells_.end());
    if (cells_.empty())
        return;
    cellsKey_ = key;
    cellsPaint_ = paint;
    painting_ = std::make_unique<ParallelJob>(cells_.size(), [this](std::size_t k) {
        const Cell& cell = cells_[k];
        if (!cell.paint) {
            blendPart(cell.x0, cell.x1, cell.top, cell.bottom);
            return;
        }
        paintColumns(cell, cellsKey_, cellsPaint_);
        if (blendedByCells_)
            blendPart(cell.x0, cell.x1, 0, image_.height());
    });
}

void SeriesLayer::blendPart(int x0, int x1, int top, int bottom) const {
    PixelCanvas::Trimmed part;
    part.stride = image_.bytesPerLine() / 4;
    part.pixels = reinterpret_cast<const std::uint32_t*>(image_.constBits()) + top * part.stride + x0;
    part.width = x1 - x0;
    part.height = bottom - top;
    PixelCanvas(*blendTarget_).stamp(part, key_.area.left() + x0, key_.area.top() + top);
}

void SeriesLayer::finishCells() {
    if (painting_)
        painting_->finish();
    painting_.reset();
    cells_.clear();
    cellsPaint_ = nullptr;
}

void SeriesLayer::finish() {
    finishCells();
    blendTarget_.reset();
}

void SeriesLayer::paint(const Key& key, const std::function<void(QPainter&)>& paint, int stripes) {
    finishCells();
    blendedByCells_ = false;
    const QRect area = key.area;
    if (image_.size() != area.size())
        image_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    key_ = key;
    cellWidth_ = cellWidth(key, stripes);
    valid_ = true;
    if (key.antialiased) {
        addCells(key, cellWidth_, 0, area.width());
        startCells(key, paint);
        return;
    }
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (int y = 0; y < area.height(); ++y)
        std::memset(bits + y * stride, 0, std::size_t(area.width()) * 4);
    QImage view(bits, area.width(), area.height(), stride, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&view);
    painter.translate(-area.left(), -area.top());
    paint(painter);
}

void SeriesLayer::paintColumns(const Cell& cell, const Key& key,
                               const std::function<void(QPainter&)>& paint) {
    const int x0 = cell.x0, x1 = cell.x1, cellLeft = cell.cellLeft, width = cell.width;
    const QRect area = key.area;
    // A cell is painted into an image of its own reaching kStripeMargin columns beyond it on either
    // side, and only its columns are copied into the layer. Antialiased coverage rounds differently next
    // to a clip or an image edge; that far from both, every column is what one unclipped painting gives,
    // so cells join without seams. And the cell's image starts at the same place in the data in every
    // view (the cells move with the data), so the shapes a pan moves are rasterised from the same
    // numbers, to the same pixels, as before.
    thread_local QImage scratch;
    const QSize size(width + 2 * kStripeMargin, area.height());
    if (scratch.width() < size.width() || scratch.height() < size.height())
        scratch = QImage(size.expandedTo(scratch.size()), QImage::Format_ARGB32_Premultiplied);
    uchar* scratchBits = scratch.bits();
    const qsizetype scratchStride = scratch.bytesPerLine();
    for (int y = 0; y < size.height(); ++y)
        std::memset(scratchBits + y * scratchStride, 0, std::size_t(size.width()) * 4);
    const int left = cellLeft - kStripeMargin;
    {
        QImage view(scratchBits, size.width(), size.height(), scratchStride,
                    QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&view);
        painter.translate(-left, -area.top());
        // The clip tells the series what lies wholly beyond the cell and need not be painted.
        painter.setClipRect(QRect(left, area.top(), size.width(), size.height()));
        painter.setRenderHint(QPainter::Antialiasing, key.antialiased);
        paint(painter);
    }
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const int offset = area.left() + x0 - left;
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(bits + y * stride + qsizetype(x0) * 4,
                    scratchBits + y * scratchStride + qsizetype(offset) * 4, std::size_t(x1 - x0) * 4);
}

void SeriesLayer::scroll(const Key& key, int shift, int keepLeft, int keepRight,
                         const std::function<void(QPainter&)>& paint) {
    finishCells();
    blendedByCells_ = false;
    const QRect area = key.area;
    // Image columns [from, to) are kept, taken from shift columns to their left (right when negative).
    const int from = std::max({keepLeft - area.left(), 0, shift});
    const int to = std::min({keepRight - area.left() + 1, area.width(), area.width() + shift});
    if (!valid_ || !key.antialiased || key.area != key_.area || cellWidth_ % kCellWidth != 0 ||
        cellAnchor(key) != cellAnchor(key_) + shift || from >= to) {
        this->paint(key, paint);
        return;
    }
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const int rows = area.height();
    const int bands = std::clamp(rows / kMinBandRows, 1, std::clamp(parallelWorkers(), 1, 8));
    parallelFor(std::size_t(bands), [&](std::size_t band) {
        for (int y = rows * int(band) / bands; y < rows * (int(band) + 1) / bands; ++y) {
            uchar* row = bits + y * stride;
            std::memmove(row + qsizetype(from) * 4, row + qsizetype(from - shift) * 4,
                         std::size_t(to - from) * 4);
        }
    });
    // The columns on either side of the kept ones, painted afresh as whole cells would paint them.
    if (from > 0)
        addCells(key, kCellWidth, 0, from);
    if (to < area.width())
        addCells(key, kCellWidth, to, area.width());
    // The kept columns are blended with them, in bands of rows: long rows are what the processor
    // reads ahead best.
    const int keptBands = std::clamp(rows / kMinBandRows, 1, std::clamp(parallelWorkers(), 1, 8));
    for (int band = 0; band < keptBands; ++band)
        cells_.push_back({from, to, 0, 0, false, rows * band / keptBands, rows * (band + 1) / keptBands});
    key_ = key;
    valid_ = true;
    startCells(key, paint);
}

void SeriesLayer::composite(QPainter& target) {
    finish();
    if (!valid_)
        return;
    if (blendedByCells_) {
        blendedByCells_ = false;
        return;
    }
    if (!PixelCanvas::suitsStamping(target)) {
        target.drawImage(key_.area.topLeft(), image_);
        return;
    }
    // Onto a plain image or a widget's backing store the layer is blended directly, in bands of rows on
    // several cores: the same source-over as drawImage, which would blend the whole plot on the window
    // thread alone.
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
