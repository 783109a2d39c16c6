#pragma once

#include <cstdint>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define GEO_PIXEL_SSE2 1
#endif

class QPainter;

// Direct pixel writes into a premultiplied ARGB image, for the shapes a reduced series is mostly made
// of: whole-pixel rectangles and small sprites. Going through QPainter costs a span setup per row and
// per image; writing the pixels is several times faster and gives the same pixels (source-over with
// the raster engine's own rounding).
class PixelCanvas {
public:
    // Whether the painter draws straight onto such an image without scaling, clipping other than to one
    // rectangle, or a blend mode other than source-over, so that writes here land exactly where the
    // painter would put them. The image may be one the painter is redirected to (a widget's backing
    // store), at an offset and within the system clip the window system gave it.
    static bool suits(const QPainter& painter);
    // The same, also for an image of opaque pixels (QImage::Format_RGB32, the usual backing store), for
    // stamping sprites only: the raster engine blends a premultiplied picture onto such pixels with the
    // same arithmetic as onto premultiplied ones.
    static bool suitsStamping(const QPainter& painter);
    // The canvas of the painter's image; only when suits(painter) or suitsStamping(painter).
    explicit PixelCanvas(QPainter& painter);

    // Fills the pixels [left, right) x [top, bottom) (painter coordinates) with a colour.
    void fill(int left, int top, int right, int bottom, QColor color);
    // The same with the colour already premultiplied (qPremultiply(color.rgba())): callers filling many
    // rectangles of one colour convert it once.
    void fill(int left, int top, int right, int bottom, std::uint32_t premultiplied);
    // Fills rectangles that lie on whole pixels (painter coordinates), one after the other, with one
    // premultiplied colour; the same pixels as fill() for each.
    void fillAll(const std::vector<QRectF>& rects, std::uint32_t premultiplied);
    // Blends a premultiplied ARGB sprite with its top-left corner at (x, y) (painter coordinates).
    void stamp(const QImage& sprite, int x, int y);
    // A sprite's pixels that are not fully transparent: (x, y) is where the part's top-left corner lies
    // in the sprite. Stamping only it blends the same pixels as the whole sprite (blending transparent
    // pixels changes nothing) and skips the empty border.
    struct Trimmed {
        QImage image;
        int x = 0, y = 0;
        // The image's pixels, looked up once: stamping many markers spends no call per stamp on them.
        const std::uint32_t* pixels = nullptr;
        int width = 0, height = 0;
        qsizetype stride = 0; // in pixels
        // The same pixels with transparent columns added up to a multiple of four (blending a transparent
        // pixel changes nothing): a small sprite away from the edges is then blended four pixels at a
        // time with none left over. Null when not made (a sprite stamped once).
        QImage paddedImage;
        const std::uint32_t* padded = nullptr;
        int paddedWidth = 0;
        qsizetype paddedStride = 0; // in pixels
    };
    // Blends a trimmed sprite with its (trimmed) top-left corner at (x, y) (painter coordinates). A marker
    // wholly inside the writable pixels is blended here, inline (a frame stamps hundreds of thousands),
    // from its padded pixels: four at a time, no clipping, none left over.
    void stamp(const Trimmed& sprite, int x, int y) {
#ifdef GEO_PIXEL_SSE2
        const int left = x + dx_, top = y + dy_;
        if (sprite.padded && sprite.paddedWidth <= 8 && left >= left_ && top >= top_ &&
            left + sprite.paddedWidth <= right_ && top + sprite.height <= bottom_) {
            const std::uint32_t* src = sprite.padded;
            std::uint32_t* dst = bits_ + top * stride_ + left;
            for (int row = 0; row < sprite.height; ++row, src += sprite.paddedStride, dst += stride_) {
                sourceOverFour(dst, src);
                if (sprite.paddedWidth == 8)
                    sourceOverFour(dst + 4, src + 4);
            }
            return;
        }
#endif
        stampClipped(sprite, x, y);
    }
    static Trimmed trim(const QImage& sprite);

    // Whether every pixel of [left, right) x [top, bottom) (painter coordinates) is writable: the image
    // holds it and no clip cuts it.
    bool holds(int left, int top, int right, int bottom) const;
    // Blends a colour (premultiplied) through a coverage mask of width x height pixels (0-255, row after
    // row) with its top-left corner at (x, y) (painter coordinates): what the raster engine writes when it
    // fills a shape it rasterised to that coverage with that colour.
    void stampCoverage(const std::uint8_t* coverage, int width, int height, int x, int y,
                       std::uint32_t premultiplied);

private:
    void stampClipped(const Trimmed& sprite, int x, int y);
    static void sourceOverRow(std::uint32_t* dst, const std::uint32_t* src, int count);
#ifdef GEO_PIXEL_SSE2
    // Source-over of four pixels at once: per channel the same x * a / 255 rounding as byteMul, in 16-bit
    // lanes (255 * 255 plus the rounding terms stays below 65536), and the same 32-bit sum.
    static void sourceOverFour(std::uint32_t* dst, const std::uint32_t* src) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        __m128i inverse = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
        inverse = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
        const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80);
        auto scale = [&](__m128i channels, __m128i factor) {
            const __m128i t = _mm_mullo_epi16(channels, factor);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
        };
        const __m128i low = scale(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(inverse, inverse));
        const __m128i high = scale(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(inverse, inverse));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_add_epi32(s, _mm_packus_epi16(low, high)));
    }
#endif

    std::uint32_t* bits_ = nullptr;
    qsizetype stride_ = 0;                            // in pixels
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0; // writable pixels (device), right/bottom excluded
    int dx_ = 0, dy_ = 0;                             // painter translation
};
