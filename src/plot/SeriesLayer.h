#pragma once

#include "plot/PixelCanvas.h"
#include "plot/PixelReduction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QImage>
#include <QRect>
#include <vector>

class ParallelJob;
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

    SeriesLayer();
    SeriesLayer(SeriesLayer&&) noexcept;
    SeriesLayer& operator=(SeriesLayer&&) noexcept;
    ~SeriesLayer();

    bool holds(const Key& key) const { return valid_ && key == key_; }
    void invalidate() { valid_ = false; }
    // Redraws the layer: paint is called once per stripe (a cell of columns that moves with the data),
    // possibly concurrently, with a painter in the target's coordinates clipped to a little more than
    // the stripe, whose own columns are kept; it must only read shared state. stripes = 0 chooses
    // cells of a fixed width; aliased pictures are painted whole, since Qt rounds aliased lines cut by
    // a clip differently from the same lines drawn whole. The cells of an antialiased picture are
    // painted on idle threads after paint() returns, so that the caller can draw something else
    // meanwhile: what paint reads must stay as it is until finish() (composite() finishes first).
    void paint(const Key& key, const std::function<void(QPainter&)>& paint, int stripes = 0);
    // Redraws the layer for a view moved `shift` pixels along x from the one it holds: the columns
    // keepLeft..keepRight (device x, inclusive), which the caller knows to show exactly what they showed
    // shift pixels before, are moved; only the rest is painted, as stripes are. Antialiased pictures
    // only (the stripes' rule).
    void scroll(const Key& key, int shift, int keepLeft, int keepRight,
                const std::function<void(QPainter&)>& paint);
    // Waits until the cells started by paint() or scroll() are painted (painting the ones no thread has
    // taken on the calling thread).
    void finish();
    // The next antialiased paint() or scroll() also blends each cell onto target as soon as it is
    // painted (and the columns a scroll keeps), on the cell's thread, where the target allows it
    // (PixelCanvas::suitsStamping): the composite() that follows has nothing left to blend. The target
    // must not be drawn on where the layer lies until then; elsewhere it may, as the cells are painted.
    void blendInto(QPainter& target);
    // Blends the layer onto the target (unless its cells did); finishes it first.
    void composite(QPainter& target);

    // What the picture was drawn from, kept by the caller to tell what a later view keeps of it: the
    // reductions of the series in drawing order and a fingerprint of their looks.
    struct Drawn {
        std::vector<ReducedSeries> reductions;
        std::vector<std::uint64_t> looks;
    };
    const Drawn& drawn() const { return drawn_; }
    Drawn& drawn() { return drawn_; }
    bool isValid() const { return valid_; }
    const Key& key() const { return key_; }

private:
    static int cellWidth(const Key& key, int stripes);
    static int cellAnchor(const Key& key);
    // The image columns [x0, x1) of the cell of `width` columns starting at device x cellLeft.
    struct Cell {
        int x0, x1, cellLeft, width;
        bool paint = true; // false: columns a scroll kept, only blended, rows [top, bottom)
        int top = 0, bottom = 0;
    };
    // Adds the cells that hold the image columns [from, to) of an antialiased layer: cells of `width`
    // columns, starting at the device x where the horizontal mapping puts zero.
    void addCells(const Key& key, int width, int from, int to);
    // Starts painting the cells added, concurrently, with paint (kept until finish()).
    void startCells(const Key& key, const std::function<void(QPainter&)>& paint);
    // Waits for the cells being painted, keeping the target given to blendInto().
    void finishCells();
    void paintColumns(const Cell& cell, const Key& key, const std::function<void(QPainter&)>& paint);
    // Blends the image columns [x0, x1) of the image rows [top, bottom) onto the target given to
    // blendInto().
    void blendPart(int x0, int x1, int top, int bottom) const;

    QImage image_;
    Key key_;
    bool valid_ = false;
    int cellWidth_ = 0;
    Drawn drawn_;
    // The cells being painted, with what they are painted from (the key and the caller's function).
    std::vector<Cell> cells_;
    Key cellsKey_;
    std::function<void(QPainter&)> cellsPaint_;
    std::optional<PixelCanvas> blendTarget_; // given to blendInto(), for the next cells
    bool blendedByCells_ = false;            // the cells blend the picture: composite() has done
    std::unique_ptr<ParallelJob> painting_;  // last: ends (finishing its cells) before what they use
};
