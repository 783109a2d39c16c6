#pragma once

#include "plot/PixelReduction.h"

#include <cstdint>
#include <functional>
#include <QImage>
#include <QRect>

class QPainter;

// The series of one plot area drawn into an image of their own and composited with one blit. Repaints
// that change nothing of the series (hover, tips, rubber band) then cost only the blit, and the series
// are drawn onto a plain image, where whole-pixel shapes are written directly (PixelCanvas) and column
// stripes of the image are drawn concurrently.
class SeriesLayer {
public:
    // What the picture depends on besides the series themselves; generation counts every change of
    // the chart (data, style, axes).
    struct Key {
        std::uint64_t generation = 0;
        QRect area;
        PixelMapping horizontal;
        PixelMapping vertical;
        bool antialiased = false;
        bool operator==(const Key& other) const;
    };

    // Whether the target is a raster surface without scaling; printers, SVG and PDF keep drawing
    // their series as vector shapes.
    static bool suits(const QPainter& target);

    bool holds(const Key& key) const { return valid_ && key == key_; }
    void invalidate() { valid_ = false; }
    // Redraws the layer: paint is called once per stripe, possibly concurrently, with a painter in
    // the target's coordinates clipped to the stripe; it must only read shared state. stripes = 0
    // chooses by width and cores; aliased pictures always use one stripe, since Qt rounds aliased
    // lines cut by a clip differently from the same lines drawn whole.
    void paint(const Key& key, const std::function<void(QPainter&)>& paint, int stripes = 0);
    void composite(QPainter& target) const;

private:
    QImage image_;
    Key key_;
    bool valid_ = false;
};
