#include "plot/PixelReduction.h"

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
    // Gaps are rare: a block only is searched for them when its pass saw one.
    auto listGaps = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (std::isnan(values[i]))
                gaps->push_back(std::uint32_t(i));
        }
    };
    if (n <= kFanOut) {
        if (gaps)
            listGaps(0, n);
        return;
    }
    const std::size_t blocks = (n + kFanOut - 1) / kFanOut;
    std::vector<double> mins(blocks), maxs(blocks), stepMins(blocks), stepMaxs(blocks);
    const double* v = values.data();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Every block but the last has a successor for each of its values: no bounds checks in the loop.
    const std::size_t whole = (n - 1) / kFanOut;
    for (std::size_t b = 0; b < whole; ++b) {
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
        if (nan && gaps)
            listGaps(b * kFanOut, (b + 1) * kFanOut);
    }
    if (gaps)
        listGaps(whole * kFanOut, n);
    for (std::size_t b = whole; b < blocks; ++b) {
        double mn = inf, mx = -inf, smn = inf, smx = -inf;
        for (std::size_t i = b * kFanOut; i < std::min(n, (b + 1) * kFanOut); ++i) {
            mn = v[i] < mn ? v[i] : mn;
            mx = v[i] > mx ? v[i] : mx;
            const double d = stepPyramid.base(i);
            smn = d < smn ? d : smn;
            smx = d > smx ? d : smx;
        }
        mins[b] = mn;
        maxs[b] = mx;
        stepMins[b] = smn;
        stepMaxs[b] = smx;
    }
    pyramid.minima_.push_back(std::move(mins));
    pyramid.maxima_.push_back(std::move(maxs));
    stepPyramid.minima_.push_back(std::move(stepMins));
    stepPyramid.maxima_.push_back(std::move(stepMaxs));
    pyramid.addUpperLevels();
    stepPyramid.addUpperLevels();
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

ReducedSeries reduceToPixelRuns(const SeriesColumns& s, const PixelMapping& keyMap,
                                const PixelMapping& valueMap, int keyFrom, int keyTo, int markerExtent) {
    ReducedSeries out;
    if (s.size == 0)
        return out;
    const bool ascending = keyMap.scale >= 0;
    auto pixelAt = [&](std::size_t i) { return keyMap.toPixel(s.keys[i]); };
    // Index order runs along increasing pixels when ascending, decreasing otherwise.
    auto beforeWindow = [&](int p) { return ascending ? p < keyFrom : p > keyTo; };
    auto notAfterWindow = [&](int p) { return ascending ? p <= keyTo : p >= keyFrom; };
    std::size_t lo = 0, hi = s.size;
    {
        std::size_t a = 0, b = s.size;
        while (a < b) {
            const std::size_t m = (a + b) / 2;
            if (beforeWindow(pixelAt(m)))
                a = m + 1;
            else
                b = m;
        }
        lo = a > 0 ? a - 1 : 0;
        a = lo, b = s.size;
        while (a < b) {
            const std::size_t m = (a + b) / 2;
            if (notAfterWindow(pixelAt(m)))
                a = m + 1;
            else
                b = m;
        }
        hi = std::min(s.size, a + 1);
    }
    const std::vector<std::uint32_t> noGaps;
    const std::vector<std::uint32_t>& gaps = s.gaps ? *s.gaps : noGaps;
    auto gap = std::lower_bound(gaps.begin(), gaps.end(), std::uint32_t(lo));

    auto extremes = [&](std::size_t begin, std::size_t end, int& low, int& high) {
        double mn, mx;
        if (s.pyramid) {
            s.pyramid->query(begin, end, mn, mx);
        } else {
            mn = std::numeric_limits<double>::infinity();
            mx = -mn;
            for (std::size_t k = begin; k < end; ++k) {
                mn = std::min(mn, s.values[k]);
                mx = std::max(mx, s.values[k]);
            }
        }
        const int a = valueMap.toPixel(mn), b = valueMap.toPixel(mx);
        low = std::min(a, b);
        high = std::max(a, b);
    };
    const double jump = valueMap.scale != 0 ? (markerExtent - 1) / std::abs(valueMap.scale) : 0;
    auto emitMarkers = [&](int column, std::size_t begin, std::size_t end) {
        std::uint32_t pieces = 0;
        while (begin < end) {
            std::size_t pieceEnd = end;
            if (s.stepPyramid && ++pieces < kMarkerPieceLimit && end - begin > kMarkerDetailLimit)
                pieceEnd = std::min(end, s.stepPyramid->firstAbove(begin, end - 1, jump) + 1);
            if (pieceEnd - begin <= kMarkerDetailLimit) {
                // Repeated pixels stay: their markers blend again, as when every point is drawn.
                for (std::size_t k = begin; k < pieceEnd; ++k) {
                    const int p = valueMap.toPixel(s.values[k]);
                    out.markers.push_back({column, p, p, false});
                }
            } else {
                MarkerStack stack{column, 0, 0, true};
                extremes(begin, pieceEnd, stack.low, stack.high);
                out.markers.push_back(stack);
            }
            begin = pieceEnd;
        }
    };
    auto emitRun = [&](int column, std::size_t begin, std::size_t end) {
        PixelRun run;
        run.key = column;
        run.first = valueMap.toPixel(s.values[begin]);
        run.last = valueMap.toPixel(s.values[end - 1]);
        extremes(begin, end, run.low, run.high);
        run.count = std::uint32_t(end - begin);
        run.joinedToPrevious = begin > lo && !std::isnan(s.values[begin - 1]);
        out.runs.push_back(run);
        emitMarkers(column, begin, end);
    };

    std::size_t i = lo;
    while (i < hi) {
        const int column = pixelAt(i);
        // End of this pixel column: gallop, then bisect, so dense and sparse columns both cost little.
        std::size_t known = i, probe = i + 1, step = 1;
        while (probe < hi && pixelAt(probe) == column) {
            known = probe;
            step *= 2;
            probe = known + step;
        }
        std::size_t a = known + 1, b = std::min(probe, hi);
        while (a < b) {
            const std::size_t m = (a + b) / 2;
            if (pixelAt(m) == column)
                a = m + 1;
            else
                b = m;
        }
        const std::size_t columnEnd = a;
        // A gap inside the column splits it into separate runs, as the full drawing breaks the line there.
        std::size_t begin = i;
        while (begin < columnEnd) {
            while (gap != gaps.end() && *gap < begin)
                ++gap;
            const std::size_t end = (gap != gaps.end() && *gap < columnEnd) ? std::size_t(*gap) : columnEnd;
            if (end > begin)
                emitRun(column, begin, end);
            begin = end < columnEnd ? end + 1 : columnEnd;
        }
        i = columnEnd;
    }
    return out;
}
