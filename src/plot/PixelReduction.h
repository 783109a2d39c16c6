#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Maps a data value to a whole device pixel. Every drawn coordinate of a series goes through this one
// rounding, so a reduced series and the full series land on exactly the same pixels.
struct PixelMapping {
    double offset = 0;
    double scale = 1;

    // The unrounded pixel coordinate.
    double exact(double value) const { return offset + value * scale; }
    int toPixel(double value) const { return roundPixel(exact(value)); }

    // Rounds half away from zero, as lround, without its library call (a large share of a frame).
    // Far-away coordinates are pinned well outside any device so that integer conversion stays defined;
    // lines reaching that far are cut first (clippedEnd), so the pinning never bends one.
    static int roundPixel(double p) {
        p = std::clamp(p, -4.0e6, 4.0e6);
        if (p != p)
            return 0;
        // Truncation and the remainder are both exact in this range.
        const int whole = int(p);
        const double rest = p - whole;
        return whole + (rest >= 0.5) - (rest <= -0.5);
    }
};

// A point in whole pixels along a series' key and value directions.
struct PixelPoint {
    int key = 0;
    int value = 0;
};

// How far from the origin a line end's key pixel may lie before the end is cut back along its line: far
// enough that the cut end's rounding cannot visibly tilt the line inside any device, near enough that
// no key is ever pinned. (Values are not cut: a view is never zoomed that far across its values.)
constexpr double kFarPixel = 1.0e6;

inline bool isFarPixel(double p) {
    return !(std::abs(p) <= kFarPixel);
}

// End a of the line a-b (unrounded pixels), moved along the line to where its key comes within
// kFarPixel, then rounded. An end already within is only rounded. Both pictures (every
// point and reduced) cut their lines through this one function, so they stay identical.
PixelPoint clippedEnd(double aKey, double aValue, double bKey, double bValue);

// Minimum and maximum of any index range in O(log n): blocks of 16 values summarised level by level.
// Built once per series; the reduction of a view then costs per pixel column, not per point.
class MinMaxPyramid {
public:
    MinMaxPyramid() = default;
    explicit MinMaxPyramid(const std::vector<double>& values);
    // The pyramid of values and the pyramid of their consecutive steps (as over consecutiveSteps(values)),
    // built in one pass over the values. The step pyramid keeps no array of steps: its bottom level is
    // worked out from the values when read, which spares a series-sized array and a pass over it. With
    // gaps, the same pass also lists the indexes of the NaN values (as gapIndexes).
    static void buildWithSteps(const std::vector<double>& values, MinMaxPyramid& pyramid,
                               MinMaxPyramid& stepPyramid, std::vector<std::uint32_t>* gaps = nullptr);

    // Series this long are summarised on several cores, in parts of this many blocks.
    static constexpr std::size_t kParallelBuild = std::size_t(1) << 21;
    static constexpr std::size_t kBlocksPerPart = std::size_t(1) << 15;

    // Minimum and maximum of values[begin, end), which must hold no NaN.
    void query(std::size_t begin, std::size_t end, double& minimum, double& maximum) const;
    // First index in [begin, end) whose value exceeds threshold, or end; skips whole blocks below it.
    std::size_t firstAbove(std::size_t begin, std::size_t end, double threshold) const;

private:
    static constexpr std::size_t kFanOut = 16;
    // Level 0: the values themselves, or their steps when steps_.
    double base(std::size_t i) const {
        if (!steps_)
            return (*base_)[i];
        if (i + 1 >= base_->size())
            return 0.0;
        const double d = std::abs((*base_)[i + 1] - (*base_)[i]);
        return std::isnan(d) ? 0.0 : d;
    }
    void addUpperLevels();
    // Level 1 entries [firstBlock, lastBlock) of the value and step pyramids (this is the step pyramid),
    // and the gaps of those blocks in ascending order.
    void summariseBlocks(std::size_t firstBlock, std::size_t lastBlock, double* mins, double* maxs,
                         double* stepMins, double* stepMaxs, std::vector<std::uint32_t>* gaps) const;
    static void listGapsIn(const std::vector<double>& values, std::size_t begin, std::size_t end,
                           std::vector<std::uint32_t>& gaps);

    const std::vector<double>* base_ = nullptr;
    bool steps_ = false;
    std::vector<std::vector<double>> minima_; // level 1.. (level 0 is the values themselves)
    std::vector<std::vector<double>> maxima_;
};

// What one pixel column (or row, for series keyed vertically) holds of one unbroken stretch of a series:
// the pixels of its first and last point and of its extremes. Adjacent runs are joined by a line unless
// joinedToPrevious is false (a gap, or the first run of the view).
struct PixelRun {
    int key = 0;
    int first = 0;
    int last = 0;
    int low = 0;
    int high = 0;
    std::uint32_t count = 0;
    bool joinedToPrevious = false;
};

// Markers of one stretch of a run: a single marker (low == high, not crowded), or many markers so close
// that they overlap into one stack from low to high.
struct MarkerStack {
    int key = 0;
    int low = 0;
    int high = 0;
    bool crowded = false;
};

// Where one pixel column of a reduction comes from: its points [begin, end) of the series, and where
// its runs and markers begin in the reduction.
struct ReducedColumn {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t firstRun = 0;
    std::uint32_t firstMarker = 0;
    int key = 0;
};

struct ReducedSeries {
    std::vector<PixelRun> runs;
    std::vector<MarkerStack> markers;
    std::vector<ReducedColumn> columns; // in the order of the series' points
};

// Markers of a run: a run is cut where consecutive points jump by more than a marker; each piece of at
// most kMarkerDetailLimit points keeps its markers, longer pieces overlap into one stack, and a piece
// whose values lie inside markers already placed in its column adds nothing. After kMarkerPieceLimit
// pieces in a column the rest of it is one stack: a column with that many wide jumps (pure noise)
// reads as solid anyway, and the cost stays per pixel, not per point. The limit leaves a few lone
// spikes in one column (two pieces each) drawn as lines with markers at their tips.
constexpr std::uint32_t kMarkerDetailLimit = 8;
constexpr std::uint32_t kMarkerPieceLimit = 8;

// The sorted-key view of one series: keys ascending (time, or depth for horizontal-line series), values
// with NaN for gaps; gaps lists the indexes of NaN values.
struct SeriesColumns {
    const double* keys = nullptr;
    const double* values = nullptr;
    std::size_t size = 0;
    const std::vector<std::uint32_t>* gaps = nullptr;
    const MinMaxPyramid* pyramid = nullptr;
    // Over |value[i+1] - value[i]|, to tell crowded-but-smooth runs from jumping ones.
    const MinMaxPyramid* stepPyramid = nullptr;
};

// |value[i+1] - value[i]| for every i (0 where either is NaN), for SeriesColumns::stepPyramid.
std::vector<double> consecutiveSteps(const std::vector<double>& values);

// Reduces a series to pixel runs for key pixels keyFrom..keyTo (inclusive; pass a margin of a few
// pixels beyond the visible area). The picture drawn from the runs equals the picture of every point
// drawn as width-w line segments between rounded pixels (see SeriesPainter). Long views are reduced in
// parts on several cores.
ReducedSeries reduceToPixelRuns(const SeriesColumns& series, const PixelMapping& keyMap,
                                const PixelMapping& valueMap, int keyFrom, int keyTo, int markerExtent = 4);
// What a reduction is made for: the mappings, the key pixels (keyFrom..keyTo) and the marker extent.
struct ReductionView {
    PixelMapping keyMap;
    PixelMapping valueMap;
    int keyFrom = 0;
    int keyTo = 0;
    int markerExtent = 4;
    bool operator==(const ReductionView& other) const;
};

// The same into out, whose buffers are reused: a series reduced frame after frame allocates nothing.
// With the reduction of the same series for a previous view, a view that only shifts the columns (a
// pan: same value mapping and key scale) takes over every column of it that lands whole on one pixel
// column again, shifted, and reduces only the rest: the result equals the reduction made afresh.
// Returns the number of columns taken over.
std::size_t reduceToPixelRuns(ReducedSeries& out, const SeriesColumns& series, const ReductionView& view,
                              const ReducedSeries* previous = nullptr,
                              const ReductionView* previousView = nullptr);

// The key pixels [first, second] at which a reduction draws exactly what an earlier reduction drew
// `shift` pixels before (a pan): every run and marker that a shape reaching `reach` pixels from its key
// could bring there is, in both, the same one moved by shift. Both reductions' keys must rise. first >
// second when there are none.
std::pair<int, int> keysDrawnAsBefore(const ReducedSeries& now, const ReducedSeries& before, int shift,
                                      int reach);

// Indexes of the NaN values, for SeriesColumns::gaps.
std::vector<std::uint32_t> gapIndexes(const std::vector<double>& values);
