#pragma once

#include "plot/PixelCanvas.h"
#include "plot/PixelReduction.h"
#include "plot/PlotSeries.h"

#include <QColor>
#include <QImage>
#include <QSize>

class QPainter;

// How one series looks on the device.
struct SeriesStyle {
    QColor color;
    int lineWidth = 2;
    bool markers = true;
    MarkerShape shape = MarkerShape::Rectangle;
    QSize markerSize{4, 4};
    bool antialiased = true;
};

// A small picture of one marker, stamped at every marker place (far cheaper than drawing the shape).
QImage markerSprite(const SeriesStyle& style);

// The pictures one series stamps its markers with: a single marker, the pre-blended picture of a
// crowded stack, and both trimmed to their visible pixels. Made once per series and frame and shared,
// read-only, by the stripes that draw the series concurrently.
struct MarkerSprites {
    explicit MarkerSprites(const SeriesStyle& style);
    QImage single;
    QImage crowd;
    PixelCanvas::Trimmed trimmedSingle;
    PixelCanvas::Trimmed trimmedCrowd;
};

// The path of a marker shape centred on (0, 0), also used for legend-free previews and tests.
class QPainterPath;
QPainterPath markerPath(MarkerShape shape, QSizeF size);

// Draws a reduced series: each run's extent as one rectangle, lines only where runs join and the join
// is not already covered by the rectangles, markers as sprites (or one stack for crowded runs). With
// antialiasing off the result is pixel-identical to paintEveryPoint with the same mappings.
// keyIsHorizontal: keys run along x (time series); otherwise along y (horizontal-line series).
void paintReduced(QPainter& painter, const ReducedSeries& reduced, bool keyIsHorizontal,
                  const SeriesStyle& style);
// The same, choosing whether keys wholly beyond the painter's clip are left out (they leave no pixel
// inside it, so the picture is the same either way; leaving them out is what makes narrow stripes cheap),
// and with the series' sprites made beforehand (null: made here).
void paintReduced(QPainter& painter, const ReducedSeries& reduced, bool keyIsHorizontal,
                  const SeriesStyle& style, bool skipBeyondClip, const MarkerSprites* sprites = nullptr);

// Draws a reduced series on paper, where a column of pixels is a bar of its own: each column of a run one
// rectangle from its lowest to its highest pixel, stretched to the first pixel of the next column it
// joins, as wide as the line and half a line beyond its ends (a flat stretch is as thick as its line).
// Joins across more than one column stay lines. One rectangle per column and series however many points
// the column holds: the extremes of every column, all a printed column can show, and a file that does
// not grow with the density of the data. Markers are not drawn.
void paintReducedAsBars(QPainter& painter, const ReducedSeries& reduced, bool keyIsHorizontal,
                        const SeriesStyle& style);

// Draws every point: a line segment between consecutive points (rounded to pixels) and every marker.
// The reference picture for exactness tests and the unreduced benchmark baseline.
void paintEveryPoint(QPainter& painter, const SeriesColumns& series, const PixelMapping& keyMap,
                     const PixelMapping& valueMap, bool keyIsHorizontal, const SeriesStyle& style);
