#include "plot/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <QPaintEngine>
#include <QPainter>

namespace {

// x * a / 255 per channel, rounded as the raster engine rounds it.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

inline void sourceOver(std::uint32_t& dst, std::uint32_t src) {
    const std::uint32_t alpha = src >> 24;
    if (alpha == 255)
        dst = src;
    else if (src != 0)
        dst = src + byteMul(dst, 255 - alpha);
}

// The image the painter's engine writes into: the painter's own device, or the image it is redirected to.
const QImage* targetImage(const QPainter& painter) {
    const QPaintEngine* engine = painter.isActive() ? painter.paintEngine() : nullptr;
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
}

bool suitsWith(const QPainter& painter, bool opaqueImages) {
    const QImage* image = targetImage(painter);
    if (!image)
        return false;
    const QImage::Format format = image->format();
    const QTransform t = painter.deviceTransform();
    return (format == QImage::Format_ARGB32_Premultiplied ||
            (opaqueImages && format == QImage::Format_RGB32)) &&
           t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) &&
           t.dy() == std::round(t.dy()) &&
           (!painter.hasClipping() || painter.clipRegion().rectCount() == 1) &&
           painter.paintEngine()->systemClip().rectCount() <= 1 && painter.opacity() >= 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

} // namespace

bool PixelCanvas::suits(const QPainter& painter) {
    return suitsWith(painter, false);
}

bool PixelCanvas::suitsStamping(const QPainter& painter) {
    return suitsWith(painter, true);
}

PixelCanvas::PixelCanvas(QPainter& painter) {
    const QImage* image = targetImage(painter);
    // The painter already writes into this very buffer; taking it through constBits avoids a detach
    // that would leave the painter and the canvas on different copies.
    bits_ = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image->constBits()));
    stride_ = image->bytesPerLine() / 4;
    // The device transform holds the offset of a redirected painter (a widget in its backing store).
    const QTransform t = painter.deviceTransform();
    dx_ = int(t.dx());
    dy_ = int(t.dy());
    QRect writable = image->rect();
    const QRegion system = painter.paintEngine()->systemClip();
    if (!system.isEmpty())
        writable &= system.boundingRect();
    if (painter.hasClipping())
        writable &= painter.clipRegion().boundingRect().translated(dx_, dy_);
    left_ = writable.left();
    top_ = writable.top();
    right_ = writable.right() + 1;
    bottom_ = writable.bottom() + 1;
}

void PixelCanvas::fill(int left, int top, int right, int bottom, QColor color) {
    fill(left, top, right, bottom, std::uint32_t(qPremultiply(color.rgba())));
}

void PixelCanvas::fill(int left, int top, int right, int bottom, std::uint32_t src) {
    left = std::max(left + dx_, left_);
    right = std::min(right + dx_, right_);
    top = std::max(top + dy_, top_);
    bottom = std::min(bottom + dy_, bottom_);
    if (left >= right || top >= bottom)
        return;
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* row = bits_ + y * stride_;
        if ((src >> 24) == 255) {
            std::fill(row + left, row + right, src);
        } else {
            for (int x = left; x < right; ++x)
                sourceOver(row[x], src);
        }
    }
}

void PixelCanvas::fillAll(const std::vector<QRectF>& rects, std::uint32_t src) {
    if ((src >> 24) != 255) {
        for (const QRectF& r : rects)
            fill(int(r.left()), int(r.top()), int(r.right()), int(r.bottom()), src);
        return;
    }
    // An opaque colour leaves the same pixels in any order and however often a pixel is written, so each
    // rectangle's rows are written straight away. A series' rectangles are two or four pixels wide: a row
    // is then one or two stores, far cheaper than working out the union to write each pixel once.
    for (const QRectF& r : rects) {
        const int left = std::max(int(r.left()) + dx_, left_), right = std::min(int(r.right()) + dx_, right_);
        const int top = std::max(int(r.top()) + dy_, top_), bottom = std::min(int(r.bottom()) + dy_, bottom_);
        if (left >= right || top >= bottom)
            continue;
        std::uint32_t* row = bits_ + top * stride_ + left;
        const int width = right - left;
        if (width == 2) {
            for (int y = top; y < bottom; ++y, row += stride_)
                row[0] = row[1] = src;
        } else if (width == 4) {
            for (int y = top; y < bottom; ++y, row += stride_)
                row[0] = row[1] = row[2] = row[3] = src;
        } else {
            for (int y = top; y < bottom; ++y, row += stride_)
                std::fill_n(row, width, src);
        }
    }
}

void PixelCanvas::stamp(const QImage& sprite, int x, int y) {
    Trimmed whole;
    whole.image = sprite;
    whole.pixels = reinterpret_cast<const std::uint32_t*>(sprite.constBits());
    whole.width = sprite.width();
    whole.height = sprite.height();
    whole.stride = sprite.bytesPerLine() / 4;
    stamp(whole, x, y);
}

// Source-over of one row of pixels. Wide sprites (the series layer blended onto its target) are mostly
// empty: groups of pixels that are all transparent are skipped. Where the processor can, the rest is
// blended eight pixels at a time without looking at them one by one (an opaque pixel keeps nothing of
// the destination, a transparent one all of it): the branches that the antialiased edges of the lines
// would make hard to predict cost more than the arithmetic they spare.
void PixelCanvas::sourceOverRow(std::uint32_t* dst, const std::uint32_t* src, int count) {
    int k = 0;
#ifdef GEO_PIXEL_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; k + 8 <= count; k += 8) {
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k + 4));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(s0, s1), zero)) == 0xffff)
            continue;
        sourceOverFour(dst + k, src + k);
        sourceOverFour(dst + k + 4, src + k + 4);
    }
#endif
    for (; k + 4 <= count; k += 4) {
        const std::uint32_t a = src[k], b = src[k + 1], c = src[k + 2], d = src[k + 3];
        if ((a | b | c | d) == 0)
            continue;
        if ((a & b & c & d) >= 0xff000000u) {
            dst[k] = a;
            dst[k + 1] = b;
            dst[k + 2] = c;
            dst[k + 3] = d;
            continue;
        }
        sourceOver(dst[k], a);
        sourceOver(dst[k + 1], b);
        sourceOver(dst[k + 2], c);
        sourceOver(dst[k + 3], d);
    }
    for (; k < count; ++k)
        sourceOver(dst[k], src[k]);
}

void PixelCanvas::stampClipped(const Trimmed& sprite, int x, int y) {
    x += dx_;
    y += dy_;
    const int left = std::max(x, left_), right = std::min(x + sprite.width, right_);
    const int top = std::max(y, top_), bottom = std::min(y + sprite.height, bottom_);
    if (left >= right || top >= bottom)
        return;
    const std::uint32_t* pixels = sprite.pixels;
    const qsizetype spriteStride = sprite.stride;
    for (int row = top; row < bottom; ++row) {
        const std::uint32_t* src = pixels + (row - y) * spriteStride - x;
        std::uint32_t* dst = bits_ + row * stride_;
        if (right - left >= 16) {
            sourceOverRow(dst + left, src + left, right - left);
            continue;
        }
        // Marker sprites: their antialiased edges make the branches of sourceOver unpredictable, while
        // the same arithmetic without them gives the same pixels (an opaque pixel keeps nothing of the
        // destination, a transparent one keeps all of it).
        int col = left;
#ifdef GEO_PIXEL_SSE2
        for (; col + 4 <= right; col += 4)
            sourceOverFour(dst + col, src + col);
#endif
        for (; col < right; ++col)
            dst[col] = src[col] + byteMul(dst[col], 255 - (src[col] >> 24));
    }
}

bool PixelCanvas::holds(int left, int top, int right, int bottom) const {
    return left + dx_ >= left_ && right + dx_ <= right_ && top + dy_ >= top_ && bottom + dy_ <= bottom_;
}

void PixelCanvas::stampCoverage(const std::uint8_t* coverage, int width, int height, int x, int y,
                                std::uint32_t src) {
    x += dx_;
    y += dy_;
    const int left = std::max(x, left_), right = std::min(x + width, right_);
    const int top = std::max(y, top_), bottom = std::min(y + height, bottom_);
    for (int row = top; row < bottom; ++row) {
        const std::uint8_t* mask = coverage + (row - y) * width - x;
        std::uint32_t* dst = bits_ + row * stride_;
        for (int col = left; col < right; ++col) {
            const std::uint32_t c = mask[col];
            // The colour scaled by the coverage, then source-over: the raster engine's solid fill of an
            // antialiased span (full coverage leaves the colour as it is).
            if (c != 0)
                sourceOver(dst[col], c == 255 ? src : byteMul(src, c));
        }
    }
}

PixelCanvas::Trimmed PixelCanvas::trim(const QImage& sprite) {
    int left = sprite.width(), top = sprite.height(), right = -1, bottom = -1;
    for (int y = 0; y < sprite.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(sprite.constScanLine(y));
        for (int x = 0; x < sprite.width(); ++x) {
            if (row[x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    Trimmed trimmed;
    trimmed.image = sprite.copy(left, top, right - left + 1, bottom - top + 1);
    trimmed.x = left;
    trimmed.y = top;
    trimmed.pixels = reinterpret_cast<const std::uint32_t*>(trimmed.image.constBits());
    trimmed.width = trimmed.image.width();
    trimmed.height = trimmed.image.height();
    trimmed.stride = trimmed.image.bytesPerLine() / 4;
    trimmed.paddedWidth = (trimmed.width + 3) / 4 * 4;
    trimmed.paddedImage = QImage(trimmed.paddedWidth, trimmed.height, QImage::Format_ARGB32_Premultiplied);
    trimmed.paddedImage.fill(Qt::transparent);
    for (int y = 0; y < trimmed.height; ++y)
        std::copy_n(trimmed.pixels + y * trimmed.stride, trimmed.width,
                    reinterpret_cast<std::uint32_t*>(trimmed.paddedImage.scanLine(y)));
    trimmed.padded = reinterpret_cast<const std::uint32_t*>(trimmed.paddedImage.constBits());
    trimmed.paddedStride = trimmed.paddedImage.bytesPerLine() / 4;
    return trimmed;
}
