#pragma once

#include "plot/PixelReduction.h"

#include <memory>
#include <vector>

// A shared, immutable column of doubles: series of one area share their time column without copying.
using DataColumn = std::shared_ptr<const std::vector<double>>;

// Time series: x ascending along the horizontal axis, y may be NaN (a gap). Horizontal-line series:
// (horizontal value, vertical value) points joined in ascending order of the vertical value, as depth
// profiles are drawn.
enum class SeriesKind { Time, HorizontalLine };

// The data of one series as drawn, with everything drawing needs beyond the columns: the min/max
// pyramids of the values and of their steps, the gaps and the extents. Built in one pass and never
// changed afterwards, so it may be built on any thread (with the read that fetched the columns, say)
// and handed to the window thread, whose first frame then has nothing to build.
class SeriesData {
public:
    // Keys and values as drawn: x and y of a time series as they are (shared, not copied) when their
    // lengths agree; otherwise copies ordered by the key (the vertical value of a horizontal-line series).
    struct Columns {
        DataColumn keys;
        DataColumn values;
    };
    static Columns arrange(SeriesKind kind, DataColumn x, DataColumn y);

    // Arranges the columns and builds everything now, on the calling thread.
    static std::shared_ptr<const SeriesData> build(SeriesKind kind, DataColumn x, DataColumn y);
    // Builds everything for columns already arranged for a series of this kind.
    SeriesData(SeriesKind kind, Columns columns);

    SeriesData(const SeriesData&) = delete;
    SeriesData& operator=(const SeriesData&) = delete;

    SeriesKind kind() const { return kind_; }
    const DataColumn& keys() const { return keys_; }
    const DataColumn& values() const { return values_; }
    SeriesColumns columns() const;
    // Extent of the keys and of the values, NaN-free; false when no point is drawable.
    bool keyExtent(double& minimum, double& maximum) const;
    bool valueExtent(double& minimum, double& maximum) const;

private:
    SeriesKind kind_;
    DataColumn keys_;
    DataColumn values_;
    MinMaxPyramid pyramid_;
    MinMaxPyramid stepPyramid_;
    std::vector<std::uint32_t> gaps_;
    double keyMin_ = 0, keyMax_ = 0, valueMin_ = 0, valueMax_ = 0;
    bool hasExtent_ = false;
};
