#include "plot/PixelReduction.h"

#include "core/ParallelFor.h"

#include <algorithm>
#include <limits>

namespace {

// Minimum and maximum of each block of kFanOut entries. NaN compares false both ways and so never
// becomes an extreme.
void summarise(const double* mins, const double* maxs, std::size_t size, std::size_t fanOut,
               std::vector<double>& outMin, std::vector<double>& outMax) {
    const std::size_t blocks = (size + fanOut - 1) / fanOut;
    outMin.resize(blocks);
    outMax.resize(blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
        double mn = std::numeric_limits<double>::infinity();
        double mx = -mn;
        const std::size_t end = std::min(size, (b + 1) * fanOut);
        for (std::size_t i = b * fanOut; i < end; ++i) {
            mn = mins[i] < mn ? mins[i] : mn;
            mx = maxs[i] > mx ? maxs[i] : mx;
        }
        outMin[b] = mn;
        outMax[b] = mx;
    }
}

} // namespace

MinMaxPyramid::MinMaxPyramid(const std::vector<double>& values) : base_(&values) {
    if (values.size() <= kFanOut)
        return;
    std::vector<double> mins, maxs;
    summarise(values.data(), values.data(), values.size(), kFanOut, mins, maxs);
    minima_.push_back(std::move(mins));
    maxima_.push_back(std::move(maxs));
    addUpperLevels();
}

void MinMaxPyramid::addUpperLevels() {
    while (!minima_.empty() && minima_.back().size() > kFanOut) {
        std::vector<double> mins, maxs;
        summarise(minima_.back().data(), maxima_.back().data(), minima_.back().size(), kFanOut, mins, maxs);
        minima_.push_back(std::move(mins));
        maxima_.push_back(std::move(maxs));
    }
}

void MinMaxPyramid::buildWithSteps(const std::vector<double>& values, MinMaxPyramid& pyramid,
                                   MinMaxPyramid& stepPyramid, std::vector<std::uint32_t>* gaps) {
    pyramid = MinMaxPyramid();
    stepPyramid = MinMaxPyramid();
    pyramid.base_ = &values;
    stepPyramid.base_ = &values;
    stepPyramid.steps_ = true;
    const std::size_t n = values.size();
    if (gaps)
        gaps->clear();
    if (n <= kFanOut) {
        if (gaps)
            listGapsIn(values, 0, n, *gaps);
        return;
    }
    const std::size_t blocks = (n + kFanOut - 1) / kFanOut;
    std::vector<double> mins(blocks), maxs(blocks), stepMins(blocks), stepMaxs(blocks);
    // Blocks are independent: long series are summarised in parts on all cores, each part listing its
    // own gaps, which are then joined in order.
    const std::size_t parts = n >= kParallelBuild ? (blocks + kBlocksPerPart - 1) / kBlocksPerPart : 1;
    std::vector<std::vector<std::uint32_t>> partGaps(parts);
    parallelFor(parts, [&](std::size_t part) {
        const std::size_t first = part * blocks / parts, last = (part + 1) * blocks / parts;
        stepPyramid.summariseBlocks(first, last, mins.data(), maxs.data(), stepMins.data(), stepMaxs.data(),
                                    gaps ? &partGaps[part] : nullptr);
    });
    if (gaps) {
        for (const std::vector<std::uint32_t>& part : partGaps)
            gaps->insert(gaps->end(), part.begin(), part.end());
    }
    pyramid.minima_.push_back(std::move(mins));
    pyramid.maxima_.push_back(std::move(maxs));
    stepPyramid.minima_.push_back(std::move(stepMins));
    stepPyramid.maxima_.push_back(std::move(stepMaxs));
    pyramid.addUpperLevels();
    stepPyramid.addUpperLevels();
}

void MinMaxPyramid::listGapsIn(const std::vector<double>& values, std::size_t begin, std::size_t end,
                               std::vector<std::uint32_t>& gaps) {
    for (std::size_t i = begin; i < end; ++i) {
        if (std::isnan(values[i]))
            gaps.push_back(std::uint32_t(i));
    }
}

void MinMaxPyramid::summariseBlocks(std::size_t firstBlock, std::size_t lastBlock, double* mins, double* maxs,
                                    double* stepMins, double* stepMaxs,
                                    std::vector<std::uint32_t>* gaps) const {
    const std::vector<double>& values = *base_;
    const std::size_t n = values.size();
    const double* v = values.data();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Every block but the last has a successor for each of its values: no bounds checks in the loop.
    const std::size_t whole = std::min(lastBlock, (n - 1) / kFanOut);
    for (std::size_t b = firstBlock; b < whole; ++b) {
        const double* p = v + b * kFanOut;
        double mn = inf, mx = -inf, smn = inf, smx = -inf;
        bool nan = false;
        for (std::size_t k = 0; k < kFanOut; ++k) {
            const double x = p[k];
            nan |= x != x;
            mn = x < mn ? x : mn;
            mx = x > mx ? x : mx;
            double d = std::abs(p[k + 1] - x);
            d = d == d ? d : 0.0;
            smn = d < smn ? d : smn;
            smx = d > smx ? d : smx;
        }
        mins[b] = mn;
        maxs[b] = mx;
        stepMins[b] = smn;
        stepMaxs[b] = smx;
        // Gaps are rare: a block only is searched for them when its pass saw one.
        if (nan && gaps)
            listGapsIn(values, b * kFanOut, (b + 1) * kFanOut, *gaps);
    }
    for (std::size_t b = std::max(whole, firstBlock); b < lastBlock; ++b) {
        double mn = inf, mx = -inf, smn = inf, smx = -inf;
        const std::size_t end = std::min(n, (b + 1) * kFanOut);
        for (std::size_t i = b * kFanOut; i < end; ++i) {
            mn = v[i] < mn ? v[i] : mn;
            mx = v[i] > mx ? v[i] : mx;
            const double d = base(i);
            smn = d < smn ? d : smn;
            smx = d > smx ? d : smx;
        }
        mins[b] = mn;
        maxs[b] = mx;
        stepMins[b] = smn;
        stepMaxs[b] = smx;
        if (gaps)
            listGapsIn(values, b * kFanOut, end, *gaps);
    }
}

void MinMaxPyramid::query(std::size_t begin, std::size_t end, double& minimum, double& maximum) const {
    minimum = std::numeric_limits<double>::infinity();
    maximum = -minimum;
    std::size_t level = 0;
    while (begin < end) {
        if (level == 0 && steps_) {
            // Steps are worked out, not stored: the bottom level goes through base().
            const bool top = minima_.empty();
            if (top || end - begin < 2 * kFanOut) {
                for (std::size_t i = begin; i < end; ++i) {
                    minimum = std::min(minimum, base(i));
                    maximum = std::max(maximum, base(i));
                }
                return;
            }
            for (; begin % kFanOut != 0; ++begin) {
                minimum = std::min(minimum, base(begin));
                maximum = std::max(maximum, base(begin));
            }
            while (end % kFanOut != 0) {
                --end;
                minimum = std::min(minimum, base(end));
                maximum = std::max(maximum, base(end));
            }
            begin /= kFanOut;
            end /= kFanOut;
            ++level;
            continue;
        }
        const double* mins = level == 0 ? base_->data() : minima_[level - 1].data();
        const double* maxs = level == 0 ? base_->data() : maxima_[level - 1].data();
        const bool top = level == minima_.size();
        if (top || end - begin < 2 * kFanOut) {
            for (std::size_t i = begin; i < end; ++i) {
                minimum = std::min(minimum, mins[i]);
                maximum = std::max(maximum, maxs[i]);
            }
            return;
        }
        while (begin % kFanOut != 0) {
            minimum = std::min(minimum, mins[begin]);
            maximum = std::max(maximum, maxs[begin]);
            ++begin;
        }
        while (end % kFanOut != 0) {
            --end;
            minimum = std::min(minimum, mins[end]);
            maximum = std::max(maximum, maxs[end]);
        }
        begin /= kFanOut;
        end /= kFanOut;
        ++level;
    }
}

std::size_t MinMaxPyramid::firstAbove(std::size_t begin, std::size_t end, double threshold) const {
    std::size_t i = begin;
    while (i < end) {
        // The largest aligned block at i that fits in the range and stays at or below the threshold.
        std::size_t size = 1, level = 0;
        while (level < maxima_.size()) {
            const std::size_t next = size * kFanOut;
            if (i % next != 0 || i + next > end || maxima_[level][i / next] > threshold)
                break;
            size = next;
            ++level;
        }
        if (size == 1 && base(i) > threshold)
            return i;
        i += size;
    }
    return end;
}

std::vector<double> consecutiveSteps(const std::vector<double>& values) {
    std::vector<double> steps(values.size(), 0.0);
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        const double d = std::abs(values[i + 1] - values[i]);
        steps[i] = std::isnan(d) ? 0.0 : d;
    }
    return steps;
}

std::vector<std::uint32_t> gapIndexes(const std::vector<double>& values) {
    std::vector<std::uint32_t> gaps;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i]))
            gaps.push_back(std::uint32_t(i));
    }
    return gaps;
}

PixelPoint clippedEnd(double aKey, double aValue, double bKey, double bValue) {
    if (isFarPixel(aKey) && aKey != bKey) {
        const double edge = aKey > 0 ? kFarPixel : -kFarPixel;
        const double share = std::clamp((aKey - edge) / (aKey - bKey), 0.0, 1.0);
        aKey += (bKey - aKey) * share;
        aValue += (bValue - aValue) * share;
    }
    return {PixelMapping::roundPixel(aKey), PixelMapping::roundPixel(aValue)};
}

namespace {

// Views of more points than this are reduced in parts on several cores.
constexpr std::size_t kParallelReduction = std::size_t(1) << 20;
// Parts narrower than this many key pixels are not worth a thread.
constexpr int kMinPartPixels = 64;

// The reduction of one series view, step by step: the visible index range, then column after column
// its runs (with gaps) and their markers.
class ColumnReducer {
public:
    ColumnReducer(const SeriesColumns& s, const PixelMapping& keyMap, const PixelMapping& valueMap,
                  int keyFrom, int keyTo, int markerExtent)
        : s_(s), keyMap_(keyMap), valueMap_(valueMap), keyFrom_(keyFrom), keyTo_(keyTo),
          markerExtent_(markerExtent),
          jump_(valueMap.scale != 0 ? (markerExtent - 1) / std::abs(valueMap.scale) : 0) {
        findVisibleRange();
    }

    std::size_t visibleBegin() const { return lo_; }
    std::size_t visibleEnd() const { return hi_; }

    // The first index at or after i that starts a new pixel column (i itself when it does).
    std::size_t columnStart(std::size_t i) const {
        if (i <= lo_ || i >= hi_)
            return std::clamp(i, lo_, hi_);
        return columnEnd(i - 1);
    }

    // Reduces the whole columns starting in [begin, end) (column starts, as from columnStart).
    void reduce(std::size_t begin, std::size_t end, ReducedSeries& out) {
        out_ = &out;
        gap_ = std::lower_bound(gaps().begin(), gaps().end(), std::uint32_t(begin));
        for (std::size_t i = begin; i < end;) {
            const std::size_t next = columnEnd(i);
            lastWidth_ = next - i;
            prefetchColumnAfter(i, next);
            const int column = pixelAt(i);
            out.columns.push_back({std::uint32_t(i), std::uint32_t(next), std::uint32_t(out.runs.size()),
                                   std::uint32_t(out.markers.size()), column});
            reduceColumn(column, i, next);
            i = next;
        }
    }

    // Key pixel of point i under this view's mapping.
    int pixelAt(std::size_t i) const { return keyMap_.toPixel(s_.keys[i]); }

private:
    const std::vector<std::uint32_t>& gaps() const {
        static const std::vector<std::uint32_t> none;
        return s_.gaps ? *s_.gaps : none;
    }

    // [lo_, hi_): the points in the key window plus one beyond each side, whose lines reach into it.
    // Index order runs along increasing pixels when the key scale is positive, decreasing otherwise.
    void findVisibleRange() {
        const bool ascending = keyMap_.scale >= 0;
        auto beforeWindow = [&](int p) { return ascending ? p < keyFrom_ : p > keyTo_; };
        auto notAfterWindow = [&](int p) { return ascending ? p <= keyTo_ : p >= keyFrom_; };
        std::size_t a = 0, b = s_.size;
        while (a < b) {
            const std::size_t m = (a + b) / 2;
            if (beforeWindow(pixelAt(m)))
                a = m + 1;
            else
                b = m;
        }
        lo_ = a > 0 ? a - 1 : 0;
        a = lo_, b = s_.size;
        while (a < b) {
            const std::size_t m = (a + b) / 2;
            if (notAfterWindow(pixelAt(m)))
                a = m + 1;
            else
                b = m;
        }
        hi_ = std::min(s_.size, a + 1);
    }

    // End of the pixel column starting at i: gallop, then bisect, so dense and sparse columns both cost
    // little.
    std::size_t columnEnd(std::size_t i) const {
        const int column = pixelAt(i);
        // Evenly spaced readings fill columns alike: the previous column's width is tried first, and a
        // column that ends exactly there takes two lookups instead of a search.
        const std::size_t guess = i + lastWidth_;
        if (lastWidth_ > 0 && guess < hi_ && pixelAt(guess - 1) == column && pixelAt(guess) != column)
            return guess;
        std::size_t known = i, probe = i + 1, step = 1;
        while (probe < hi_ && pixelAt(probe) == column) {
            known = probe;
            step *= 2;
            probe = known + step;
        }
        std::size_t a = known + 1, b = std::min(probe, hi_);
        while (a < b) {
            const std::size_t m = (a + b) / 2;
            if (pixelAt(m) == column)
                a = m + 1;
            else
                b = m;
        }
        return a;
    }

    // A view of many points per column reads a few scattered values of each column (its ends, its
    // blocks' extremes), each mostly a cache miss: the values and keys where the column after the next
    // one ends are asked for early, as columns of a view hold about as many points each.
    void prefetchColumnAfter(std::size_t begin, std::size_t end) const {
#if defined(__GNUC__)
        const std::size_t ahead = end + 2 * (end - begin);
        if (end - begin > 8 && ahead < hi_) {
            __builtin_prefetch(s_.values + ahead);
            __builtin_prefetch(s_.keys + ahead);
        }
#else
        (void)begin;
        (void)end;
#endif
    }

    // A gap inside the column splits it into separate runs, as the full drawing breaks the line there.
    void reduceColumn(int column, std::size_t begin, std::size_t columnEnd) {
        while (begin < columnEnd) {
            while (gap_ != gaps().end() && *gap_ < begin)
                ++gap_;
            const std::size_t end =
                (gap_ != gaps().end() && *gap_ < columnEnd) ? std::size_t(*gap_) : columnEnd;
            if (end > begin)
                emitRun(column, begin, end);
            begin = end < columnEnd ? end + 1 : columnEnd;
        }
    }

    void extremes(std::size_t begin, std::size_t end, int& low, int& high) const {
        double mn, mx;
        if (s_.pyramid) {
            s_.pyramid->query(begin, end, mn, mx);
        } else {
            mn = std::numeric_limits<double>::infinity();
            mx = -mn;
            for (std::size_t k = begin; k < end; ++k) {
                mn = std::min(mn, s_.values[k]);
                mx = std::max(mx, s_.values[k]);
            }
        }
        const int a = valueMap_.toPixel(mn), b = valueMap_.toPixel(mx);
        low = std::min(a, b);
        high = std::max(a, b);
    }

    void emitRun(int column, std::size_t begin, std::size_t end) {
        PixelRun run;
        run.key = column;
        run.first = valueMap_.toPixel(s_.values[begin]);
        run.last = valueMap_.toPixel(s_.values[end - 1]);
        extremes(begin, end, run.low, run.high);
        run.count = std::uint32_t(end - begin);
        run.joinedToPrevious = begin > lo_ && !std::isnan(s_.values[begin - 1]);
        if (end - begin == 1)
            cutFarEnd(begin, run);
        out_->runs.push_back(run);
        coverMarkers(run.key, begin, end);
    }

    // The point just outside the window may lie so far away (an extreme zoom between sparse points)
    // that its pixel would be pinned: it is moved along its line to the window's neighbour instead,
    // exactly as the every-point drawing cuts the same line.
    void cutFarEnd(std::size_t i, PixelRun& run) const {
        const std::size_t neighbour = i == lo_ && i + 1 < hi_ ? i + 1 : i + 1 == hi_ && i > lo_ ? i - 1 : i;
        const double key = keyMap_.exact(s_.keys[i]), value = valueMap_.exact(s_.values[i]);
        if (neighbour == i || !isFarPixel(key) || std::isnan(s_.values[neighbour]))
            return;
        const PixelPoint p =
            clippedEnd(key, value, keyMap_.exact(s_.keys[neighbour]), valueMap_.exact(s_.values[neighbour]));
        run.key = p.key;
        run.first = run.last = run.low = run.high = p.value;
    }

    // Markers of one run (see kMarkerDetailLimit): the column's placed markers are tracked as merged
    // value intervals, each of whose markers overlap without a hole.
    void coverMarkers(int column, std::size_t begin, std::size_t end) {
        if (column != coverageColumn_) {
            coverage_.clear();
            coverageColumn_ = column;
            pieces_ = 0;
        }
        while (begin < end) {
            std::size_t pieceEnd = end;
            if (s_.stepPyramid && ++pieces_ < kMarkerPieceLimit && end - begin > kMarkerDetailLimit)
                pieceEnd = std::min(end, s_.stepPyramid->firstAbove(begin, end - 1, jump_) + 1);
            coverPiece(column, begin, pieceEnd);
            begin = pieceEnd;
        }
    }

    void coverPiece(int column, std::size_t begin, std::size_t end) {
        if (end - begin <= kMarkerDetailLimit) {
            int pixels[kMarkerDetailLimit];
            int low = std::numeric_limits<int>::max(), high = std::numeric_limits<int>::min();
            for (std::size_t k = begin; k < end; ++k) {
                const int p = pixels[k - begin] = valueMap_.toPixel(s_.values[k]);
                low = std::min(low, p);
                high = std::max(high, p);
            }
            // Markers wholly inside markers already placed in the column add no pixel.
            if (isCovered(low, high))
                return;
            // Repeated pixels stay: their markers blend again, as when every point is drawn.
            for (std::size_t k = begin; k < end; ++k) {
                out_->markers.push_back({column, pixels[k - begin], pixels[k - begin], false});
                addCoverage(pixels[k - begin], pixels[k - begin]);
            }
            return;
        }
        int low, high;
        extremes(begin, end, low, high);
        if (isCovered(low, high))
            return;
        out_->markers.push_back({column, low, high, true});
        addCoverage(low, high);
    }

    bool isCovered(int low, int high) const {
        for (const auto& [a, b] : coverage_) {
            if (a <= low && high <= b)
                return true;
        }
        return false;
    }

    // Markers whose places are at most a marker less one pixel apart leave no hole between them.
    void addCoverage(int low, int high) {
        const int reach = markerExtent_ - 1;
        for (auto it = coverage_.begin(); it != coverage_.end();) {
            if (it->first <= high + reach && low <= it->second + reach) {
                low = std::min(low, it->first);
                high = std::max(high, it->second);
                it = coverage_.erase(it);
            } else {
                ++it;
            }
        }
        coverage_.emplace_back(low, high);
    }

    const SeriesColumns& s_;
    PixelMapping keyMap_, valueMap_;
    int keyFrom_, keyTo_;
    int markerExtent_;
    double jump_; // a step between consecutive values wider than this leaves a hole between markers
    std::size_t lo_ = 0, hi_ = 0;
    std::size_t lastWidth_ = 0; // points of the column reduced last
    ReducedSeries* out_ = nullptr;
    std::vector<std::uint32_t>::const_iterator gap_;
    int coverageColumn_ = std::numeric_limits<int>::min();
    std::uint32_t pieces_ = 0;
    std::vector<std::pair<int, int>> coverage_;
};

} // namespace

bool ReductionView::operator==(const ReductionView& other) const {
    return keyMap.offset == other.keyMap.offset && keyMap.scale == other.keyMap.scale &&
           valueMap.offset == other.valueMap.offset && valueMap.scale == other.valueMap.scale &&
           keyFrom == other.keyFrom && keyTo == other.keyTo && markerExtent == other.markerExtent;
}

ReducedSeries reduceToPixelRuns(const SeriesColumns& s, const PixelMapping& keyMap,
                                const PixelMapping& valueMap, int keyFrom, int keyTo, int markerExtent) {
    ReducedSeries out;
    reduceToPixelRuns(out, s, ReductionView{keyMap, valueMap, keyFrom, keyTo, markerExtent});
    return out;
}

namespace {

// The columns of a previous reduction that a new view shows unchanged, only shifted: their points land
// on one key pixel again, apart from their neighbours' (so they form a whole column of the new view),
// and they are neither the first nor the last column of either view (whose edge points are cut and
// whose first run starts unjoined). Everything else of such a column depends on the values, the value
// mapping and the marker extent only, which the caller has checked to be the same.
std::vector<std::size_t> columnsToTakeOver(const ReducedSeries& previous, const ColumnReducer& reducer) {
    std::vector<std::size_t> taken;
    const std::size_t lo = reducer.visibleBegin(), hi = reducer.visibleEnd();
    const std::vector<ReducedColumn>& columns = previous.columns;
    for (std::size_t c = 1; c + 1 < columns.size(); ++c) {
        const ReducedColumn& column = columns[c];
        if (column.begin <= lo || column.end >= hi)
            continue;
        const int key = reducer.pixelAt(column.begin);
        // Keys run monotonically along the points: both ends on one pixel hold every point between.
        if (reducer.pixelAt(column.end - 1) == key && reducer.pixelAt(column.begin - 1) != key &&
            reducer.pixelAt(column.end) != key)
            taken.push_back(c);
    }
    return taken;
}

} // namespace

std::size_t reduceToPixelRuns(ReducedSeries& out, const SeriesColumns& s, const ReductionView& view,
                              const ReducedSeries* previous, const ReductionView* previousView) {
    out.runs.clear();
    out.markers.clear();
    out.columns.clear();
    if (s.size == 0)
        return 0;
    ColumnReducer reducer(s, view.keyMap, view.valueMap, view.keyFrom, view.keyTo, view.markerExtent);
    const std::size_t lo = reducer.visibleBegin(), hi = reducer.visibleEnd();
    const bool shiftedOnly = previous && previousView && previous != &out &&
                             previousView->keyMap.scale == view.keyMap.scale &&
                             previousView->valueMap.offset == view.valueMap.offset &&
                             previousView->valueMap.scale == view.valueMap.scale &&
                             previousView->markerExtent == view.markerExtent;
    if (shiftedOnly) {
        const std::vector<std::size_t> taken = columnsToTakeOver(*previous, reducer);
        std::size_t points = 0;
        for (const std::size_t c : taken)
            points += previous->columns[c].end - previous->columns[c].begin;
        // Long views mostly new are reduced afresh, in parts on several cores.
        if (!taken.empty() && (hi - lo < kParallelReduction || 2 * points >= hi - lo)) {
            std::size_t next = lo;
            for (const std::size_t c : taken) {
                const ReducedColumn& column = previous->columns[c];
                reducer.reduce(next, column.begin, out);
                const int shift = reducer.pixelAt(column.begin) - column.key;
                const ReducedColumn& following = previous->columns[c + 1];
                out.columns.push_back({column.begin, column.end, std::uint32_t(out.runs.size()),
                                       std::uint32_t(out.markers.size()), column.key + shift});
                for (std::size_t r = column.firstRun; r < following.firstRun; ++r) {
                    out.runs.push_back(previous->runs[r]);
                    out.runs.back().key += shift;
                }
                for (std::size_t m = column.firstMarker; m < following.firstMarker; ++m) {
                    out.markers.push_back(previous->markers[m]);
                    out.markers.back().key += shift;
                }
                next = column.end;
            }
            reducer.reduce(next, hi, out);
            return taken.size();
        }
    }
    const int pixels = view.keyTo - view.keyFrom + 1;
    const std::size_t parts = hi - lo < kParallelReduction
                                  ? 1
                                  : std::size_t(std::clamp(pixels / kMinPartPixels, 1, parallelWorkers()));
    if (parts == 1) {
        reducer.reduce(lo, hi, out);
        return 0;
    }
    // Parts begin at column starts, so that every column is reduced whole by one part.
    std::vector<std::size_t> starts{lo};
    for (std::size_t p = 1; p < parts; ++p)
        starts.push_back(std::max(starts.back(), reducer.columnStart(lo + (hi - lo) * p / parts)));
    starts.push_back(hi);
    std::vector<ReducedSeries> pieces(parts);
    parallelFor(parts, [&](std::size_t p) {
        ColumnReducer part = reducer;
        part.reduce(starts[p], starts[p + 1], pieces[p]);
    });
    for (const ReducedSeries& piece : pieces) {
        const auto runOffset = std::uint32_t(out.runs.size()),
                   markerOffset = std::uint32_t(out.markers.size());
        for (ReducedColumn column : piece.columns) {
            column.firstRun += runOffset;
            column.firstMarker += markerOffset;
            out.columns.push_back(column);
        }
        out.runs.insert(out.runs.end(), piece.runs.begin(), piece.runs.end());
        out.markers.insert(out.markers.end(), piece.markers.begin(), piece.markers.end());
    }
    return 0;
}

namespace {

bool movedBy(const PixelRun& now, const PixelRun& before, int shift) {
    return now.key == before.key + shift && now.first == before.first && now.last == before.last &&
           now.low == before.low && now.high == before.high && now.count == before.count &&
           now.joinedToPrevious == before.joinedToPrevious;
}

bool movedBy(const MarkerStack& now, const MarkerStack& before, int shift) {
    return now.key == before.key + shift && now.low == before.low && now.high == before.high &&
           now.crowded == before.crowded;
}

// The keys [first, second] that the items (runs or markers, keys rising) leave as before: the longest
// stretch of items moved by shift around the middle item, less reach at either end where further items
// (different ones, or present in one reduction only) lie beyond it.
template <typename Item>
std::pair<int, int> stretchMovedBy(const std::vector<Item>& now, const std::vector<Item>& before, int shift,
                                   int reach) {
    constexpr int kLowest = std::numeric_limits<int>::min(), kHighest = std::numeric_limits<int>::max();
    if (now.empty() && before.empty())
        return {kLowest, kHighest};
    const std::pair<int, int> none{kHighest, kLowest};
    if (now.empty() || before.empty())
        return none;
    const auto byKey = [](const Item& item, int key) { return item.key < key; };
    const std::size_t middle = now.size() / 2;
    const int key = now[middle].key;
    // Items of one key come in the same order in both: the middle item's place among its key's items
    // is kept.
    const std::size_t nowStart =
        std::size_t(std::lower_bound(now.begin(), now.end(), key, byKey) - now.begin());
    const std::size_t beforeStart =
        std::size_t(std::lower_bound(before.begin(), before.end(), key - shift, byKey) - before.begin());
    std::size_t j = beforeStart + (middle - nowStart);
    if (j >= before.size() || !movedBy(now[middle], before[j], shift))
        return none;
    std::size_t first = middle, beforeFirst = j;
    while (first > 0 && beforeFirst > 0 && movedBy(now[first - 1], before[beforeFirst - 1], shift)) {
        --first;
        --beforeFirst;
    }
    std::size_t last = middle;
    while (last + 1 < now.size() && j + 1 < before.size() && movedBy(now[last + 1], before[j + 1], shift)) {
        ++last;
        ++j;
    }
    const bool nothingBelow = first == 0 && beforeFirst == 0;
    const bool nothingAbove = last + 1 == now.size() && j + 1 == before.size();
    return {nothingBelow ? kLowest : now[first].key + reach + 1,
            nothingAbove ? kHighest : now[last].key - reach - 1};
}

} // namespace

std::pair<int, int> keysDrawnAsBefore(const ReducedSeries& now, const ReducedSeries& before, int shift,
                                      int reach) {
    const auto runs = stretchMovedBy(now.runs, before.runs, shift, reach);
    const auto markers = stretchMovedBy(now.markers, before.markers, shift, reach);
    return {std::max(runs.first, markers.first), std::min(runs.second, markers.second)};
}
