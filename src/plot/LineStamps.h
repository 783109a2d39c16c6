#pragma once

#include <cstdint>
#include <QLine>
#include <vector>

class PixelCanvas;
class QPainter;

// The coverage of short antialiased lines between whole pixels, rasterised once by QPainter and then
// written directly (PixelCanvas::stampCoverage). Between whole-pixel ends the raster engine covers the
// same pixels by the same amounts wherever a line lies, as long as no clip cuts it, so the joins of a
// reduced series (thousands a frame, few distinct shapes) need the rasteriser only once per shape.
class LineStamps {
public:
    // What a line from (0, 0) to (dx, dy) covers: coverage (0-255) of width x height pixels, the first
    // one at (x, y) from the line's start.
    struct Mask {
        std::vector<std::uint8_t> coverage;
        int x = 0, y = 0;
        int width = 0, height = 0;
    };

    // Lines longer than this along either axis are left to the painter: rare, and their masks large.
    static constexpr int kLongest = 64;

    // The mask of a solid, flat-capped, antialiased line of the given pen width from (0, 0) to
    // (dx, dy); null for lines longer than kLongest or of no length, and for pens narrower than two pixels
    // (the engine strokes those with a rasteriser of their own). Masks are kept per thread (the stripes
    // of a layer are drawn concurrently), so looking one up takes no lock.
    static const Mask* find(int penWidth, int dx, int dy);

    // The mask of such a line as the raster engine draws it (uncached).
    static Mask rasterise(int penWidth, int dx, int dy);

    // Draws lines, in order, exactly as painter.drawLines does with the painter's pen, which must be
    // solid, flat-capped, of penWidth and of the colour given premultiplied, on an antialiased painter
    // whose canvas is given: a short line that no clip comes near is stamped through its mask, the
    // rest goes to the painter.
    static void drawLines(QPainter& painter, PixelCanvas& canvas, const std::vector<QLine>& lines,
                          int penWidth, std::uint32_t premultiplied);
};
