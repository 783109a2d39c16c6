/*
 * Computes inclinometer movement figures from a displacement table: per-level and top histories
 * with their resultants, a depth profile of resultant and azimuth, least-squares rates per day,
 * and thinned plan paths split into runs. X and Y of a level are columns 2*level and 2*level+1,
 * and an optional per-level gap mask is indexed by row. Gaps and non-finite readings become NaN
 * and are skipped by the rate and path code, never counted as zero. Times are in milliseconds and
 * rates in value units per day. resultantProfile hands its azimuths to azimuthTrace, and
 * monotonicRuns splits a PlanPath such as thinnedPath returns.
 */
#include "inclinometer/MovementComputation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Movement {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMsPerDay = 86'400'000.0;

// Neumaier's compensated summation.
class CompensatedSum {
public:
    // lost_ gathers the rounding error of each addition, computed by subtracting t from the larger
    // operand first so the error is exact. Example: sum_ = 1e16 and v = 1 leave t = 1e16, and
    // lost_ gains 1, so value() still reflects it.
    void add(double v) {
        const double t = sum_ + v;
        lost_ += std::fabs(sum_) >= std::fabs(v) ? (sum_ - t) + v : (v - t) + sum_;
        sum_ = t;
    }
    double value() const { return sum_ + lost_; }

private:
    double sum_ = 0.0;
    double lost_ = 0.0;
};

// A NaN step fails both comparisons and gives 0, like a level step.
int signOf(double step) {
    return (step > 0) - (step < 0);
}

// The least-squares slope per day of the finite values of n readings with times in [from, to]. Two
// passes about the mean keep the sums small whatever the dates.
double slopeOf(const double* times, const double* values, std::size_t n, double from, double to) {
    // A reading counts only if its time lies in [from, to] inclusive and both time and value are
    // finite.
    const auto counted = [&](std::size_t i) {
        return times[i] >= from && times[i] <= to && std::isfinite(values[i]) && std::isfinite(times[i]);
    };
    double count = 0, meanT = 0, meanV = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!counted(i))
            continue;
        ++count;
        meanT += (times[i] - from) / kMsPerDay;
        meanV += values[i];
    }
    // Fewer than two counted readings have no slope.
    if (count < 2)
        return kNaN;
    meanT /= count;
    meanV /= count;
    double stt = 0, stv = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!counted(i))
            continue;
        const double t = (times[i] - from) / kMsPerDay - meanT;
        stt += t * t;
        stv += t * (values[i] - meanV);
    }
    // All counted readings at one time give stt == 0 and so no slope.
    return stt > 0 ? stv / stt : kNaN;
}

} // namespace

// Either component non-finite makes the resultant unknown.
double resultant(double x, double y) {
    return std::isfinite(x) && std::isfinite(y) ? std::hypot(x, y) : kNaN;
}

// A zero vector has no direction. The angle runs from +X toward +Y: (0, 1) gives 90 and (0, -1)
// gives -90, then 270.
double azimuthDegrees(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y) || (x == 0.0 && y == 0.0))
        return kNaN;
    double degrees = std::atan2(y, x) * 180.0 / std::numbers::pi;
    if (degrees < 0.0)
        degrees += 360.0;
    // A tiny negative angle rounds up to a full turn; -0 becomes +0.
    if (degrees >= 360.0)
        degrees -= 360.0;
    // Adding +0.0 turns -0.0 into +0.0.
    return degrees + 0.0;
}

LevelHistory levelHistory(const DisplacementTable& table, int level) {
    LevelHistory history;
    const std::size_t rows = table.rowCount();
    // An out-of-range level gives empty series.
    if (level < 0 || level >= table.levelCount())
        return history;
    const auto& xs = table.columns[std::size_t(2 * level)];
    const auto& ys = table.columns[std::size_t(2 * level + 1)];
    // The gap list may be shorter than the level count; a level without a mask has no gaps.
    const auto* gaps = std::size_t(level) < table.gaps.size() ? &table.gaps[std::size_t(level)] : nullptr;
    history.x.resize(rows);
    history.y.resize(rows);
    history.resultant.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const bool gap = gaps && (*gaps)[r];
        history.x[r] = gap ? kNaN : xs[r];
        history.y[r] = gap ? kNaN : ys[r];
        history.resultant[r] = resultant(history.x[r], history.y[r]);
    }
    return history;
}

ResultantProfile resultantProfile(const DisplacementTable& table, std::size_t row,
                                  const InclinometerGeometry& geometry) {
    // The leading entries put the bottom depth with a zero magnitude and a NaN azimuth, keeping
    // azimuth and depth index-aligned for azimuthTrace. Levels then follow from the highest index
    // down.
    ResultantProfile profile{{0.0}, {geometry.bottomDepth()}, {}, {}};
    std::vector<double> azimuth{kNaN};
    const int levels = table.levelCount();
    for (int level = levels - 1; level >= 0; --level) {
        const auto k = std::size_t(level);
        const bool gap = k < table.gaps.size() && table.gaps[k][row];
        const double x = gap ? kNaN : table.columns[2 * k][row];
        const double y = gap ? kNaN : table.columns[2 * k + 1][row];
        const double magnitude = resultant(x, y);
        profile.magnitude.push_back(magnitude);
        // Movements below kSmallestDirectedMovement, and NaN ones, get no azimuth.
        azimuth.push_back(magnitude >= kSmallestDirectedMovement ? azimuthDegrees(x, y) : kNaN);
        profile.depth.push_back(geometry.levelDepth(level, levels));
    }
    AzimuthTrace trace = azimuthTrace(azimuth, profile.depth);
    profile.azimuth = std::move(trace.azimuth);
    profile.azimuthDepth = std::move(trace.depth);
    return profile;
}

AzimuthTrace azimuthTrace(const std::vector<double>& azimuth, const std::vector<double>& depth) {
    AzimuthTrace trace;
    // Only the shorter series' length is used.
    const std::size_t n = std::min(azimuth.size(), depth.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && std::isfinite(azimuth[i - 1]) && std::isfinite(azimuth[i])) {
            const double from = azimuth[i - 1], to = azimuth[i];
            // A jump of over 180 degrees is taken as a crossing of north. Example: 350 at depth 10
            // to 10 at depth 12 is rising, so edge = 360, unwrapped = 370, part = 10/20 = 0.5 and
            // at = 11. The points (360, 11), (NaN, 11) and (0, 11) end the line at one edge, break
            // it, and resume it at the other. A jump of exactly 180 is not split.
            if (std::fabs(to - from) > 180.0) {
                // Rising through north (350 -> 10) leaves at 360 and comes back at 0; falling the reverse.
                const bool rising = to < from;
                const double edge = rising ? 360.0 : 0.0;
                const double unwrapped = rising ? to + 360.0 : to - 360.0;
                const double part = (edge - from) / (unwrapped - from);
                const double at = depth[i - 1] + part * (depth[i] - depth[i - 1]);
                trace.azimuth.insert(trace.azimuth.end(), {edge, kNaN, 360.0 - edge});
                trace.depth.insert(trace.depth.end(), {at, at, at});
            }
        }
        trace.azimuth.push_back(azimuth[i]);
        trace.depth.push_back(depth[i]);
    }
    return trace;
}

LevelHistory topHistory(const DisplacementTable& table) {
    // With no levels, level 0 is out of range and the result is empty.
    if (table.mode == DisplacementMode::Cumulative || table.levelCount() <= 1)
        return levelHistory(table, 0);
    LevelHistory top;
    const std::size_t rows = table.rowCount();
    top.x.assign(rows, 0.0);
    top.y.assign(rows, 0.0);
    // In this mode the top's X and Y are the sums of every level's values row by row.
    for (int level = 0; level < table.levelCount(); ++level) {
        const LevelHistory one = levelHistory(table, level);
        for (std::size_t r = 0; r < rows; ++r) {
            top.x[r] += one.x[r]; // a gap (NaN) in any level leaves the sum unknown
            top.y[r] += one.y[r];
        }
    }
    top.resultant.resize(rows);
    for (std::size_t r = 0; r < rows; ++r)
        top.resultant[r] = resultant(top.x[r], top.y[r]);
    return top;
}

double slopePerDay(const std::vector<double>& times, const std::vector<double>& values, double from,
                   double to) {
    return slopeOf(times.data(), values.data(), std::min(times.size(), values.size()), from, to);
}

std::vector<double> rollingRate(const std::vector<double>& times, const std::vector<double>& values,
                                double windowDays) {
    const std::size_t n = std::min(times.size(), values.size());
    std::vector<double> rates(n, kNaN);
    // The negated test also rejects a NaN window.
    if (n == 0 || !(windowDays > 0))
        return rates;
    // Prefix sums of the finite readings, times in days from the first reading; a window's sums are
    // differences of two prefixes, so the whole series costs one pass. The sums are compensated: plain
    // ones lose the digits a short window's slope is made of over a long period.
    const double origin = times.front();
    // Entry i+1 holds sums over readings 0..i, so readings first..i sum to p[i+1] - p[first].
    std::vector<double> count(n + 1, 0), st(n + 1, 0), stt(n + 1, 0), sv(n + 1, 0), stv(n + 1, 0);
    CompensatedSum sumT, sumTT, sumV, sumTV;
    // The first finite reading at or after each index (n when none).
    std::vector<std::size_t> nextFinite(n + 1, n);
    for (std::size_t i = 0; i < n; ++i) {
        const bool finite = std::isfinite(values[i]);
        count[i + 1] = count[i] + (finite ? 1 : 0);
        if (finite) {
            const double t = (times[i] - origin) / kMsPerDay;
            sumT.add(t);
            sumTT.add(t * t);
            sumV.add(values[i]);
            sumTV.add(t * values[i]);
        }
        st[i + 1] = sumT.value();
        stt[i + 1] = sumTT.value();
        sv[i + 1] = sumV.value();
        stv[i + 1] = sumTV.value();
    }
    for (std::size_t i = n; i-- > 0;)
        nextFinite[i] = std::isfinite(values[i]) ? i : nextFinite[i + 1];

    const double windowMs = windowDays * kMsPerDay;
    std::size_t first = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The window reaches back to readings no more than windowMs before times[i], inclusive.
        while (times[first] < times[i] - windowMs)
            ++first;
        if (!std::isfinite(values[i]))
            continue;
        const double k = count[i + 1] - count[first];
        const std::size_t earliest = nextFinite[first];
        // A rate needs two finite readings whose times span at least half the window. Example:
        // with a 10-day window, a reading at day 20 whose earliest finite window reading is at day
        // 14 spans 6 days, which is at least 5, so it gets a rate.
        if (k < 2 || times[i] - times[earliest] < windowMs / 2)
            continue;
        const double sT = st[i + 1] - st[first];
        const double sTT = stt[i + 1] - stt[first];
        const double sV = sv[i + 1] - sv[first];
        const double sTV = stv[i + 1] - stv[first];
        // spread is k squared times the variance of the times, and zero when all of them coincide.
        const double spread = k * sTT - sT * sT;
        if (spread > 0)
            rates[i] = (k * sTV - sT * sV) / spread;
    }
    return rates;
}

double latestRate(const std::vector<double>& times, const std::vector<double>& values, double windowDays) {
    const std::size_t n = std::min(times.size(), values.size());
    // A zero, negative or NaN window gives no rate.
    if (!(windowDays > 0))
        return kNaN;
    const double windowMs = windowDays * kMsPerDay;
    std::size_t firstFinite = 0;
    while (firstFinite < n && !std::isfinite(values[firstFinite]))
        ++firstFinite;
    // The scan goes from the newest reading back and returns the first one that has a rate.
    for (std::size_t i = n; i-- > firstFinite;) {
        if (!std::isfinite(values[i]))
            continue;
        // Earlier readings have even less behind them: none of them has a rate either.
        if (times[i] - times[firstFinite] < windowMs / 2)
            break;
        const double from = times[i] - windowMs;
        std::size_t earliest = i;
        int count = 0;
        // j starts at i itself and walks back while readings are still inside the window.
        for (std::size_t j = i + 1; j-- > 0 && times[j] >= from;) {
            if (std::isfinite(values[j])) {
                earliest = j;
                ++count;
            }
        }
        // This is the same rule as in rollingRate: two finite readings spanning half the window.
        if (count >= 2 && times[i] - times[earliest] >= windowMs / 2) {
            // Only this window's readings: the slope over [from, times[i]].
            return slopeOf(times.data() + earliest, values.data() + earliest, i + 1 - earliest, from,
                           times[i]);
        }
    }
    return kNaN;
}

Latest latestFinite(const std::vector<double>& values) {
    for (std::size_t i = values.size(); i-- > 0;)
        if (std::isfinite(values[i]))
            return {int(i), values[i]};
    // No finite value gives a default Latest.
    return {};
}

int levelOfLargestMovement(const DisplacementTable& table) {
    int best = -1;
    double largest = -1.0;
    const std::size_t rows = table.rowCount();
    // For each level only the latest non-gap row is looked at. The break ends the scan there even
    // if its resultant is NaN. Ties keep the lower level, and -1 means no level had a finite
    // latest resultant.
    for (int level = 0; level < table.levelCount(); ++level) {
        const auto& xs = table.columns[std::size_t(2 * level)];
        const auto& ys = table.columns[std::size_t(2 * level + 1)];
        const auto* gaps = std::size_t(level) < table.gaps.size() ? &table.gaps[std::size_t(level)] : nullptr;
        for (std::size_t r = rows; r-- > 0;) {
            if (gaps && (*gaps)[r])
                continue;
            const double size = resultant(xs[r], ys[r]);
            if (std::isfinite(size) && size > largest) {
                largest = size;
                best = level;
            }
            break;
        }
    }
    return best;
}

PlanPath thinnedPath(const std::vector<double>& times, const std::vector<double>& x,
                     const std::vector<double>& y, int maxPoints) {
    PlanPath path;
    const std::size_t n = std::min({times.size(), x.size(), y.size()});
    if (n == 0 || maxPoints < 1)
        return path;
    const double start = times.front();
    // The whole time range is cut into maxPoints equal bins.
    const double span = (times[n - 1] - start) / maxPoints;
    const auto finite = [&](std::size_t k) { return std::isfinite(x[k]) && std::isfinite(y[k]); };
    std::size_t first = 0, last = n;
    // first and last - 1 are the first and last readings with both X and Y finite.
    while (first < n && !finite(first))
        ++first;
    while (last > first && !finite(last - 1))
        --last;
    if (first == n)
        return path;
    std::size_t i = 0;
    while (i < n) {
        // The last reading falls exactly at the end, so its index is clamped into the last bin.
        // Example: times 0 to 100 with maxPoints 4 give span 25, and time 100 gives 4, clamped to
        // 3. A zero span puts every reading in bin 0.
        const int bin = span > 0 ? std::min(maxPoints - 1, int((times[i] - start) / span)) : 0;
        double count = 0, t = 0, sx = 0, sy = 0;
        for (; i < n; ++i) {
            const int here = span > 0 ? std::min(maxPoints - 1, int((times[i] - start) / span)) : 0;
            if (here != bin)
                break;
            if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
                continue;
            ++count;
            t += times[i];
            sx += x[i];
            sy += y[i];
        }
        // Each bin with finite points contributes the mean of their times, X and Y. averaged
        // records whether any bin merged more than one reading.
        if (count > 0) {
            path.times.push_back(t / count);
            path.x.push_back(sx / count);
            path.y.push_back(sy / count);
            path.averaged = path.averaged || count > 1;
        }
    }
    // The path starts and ends where the readings did, not at the means of the first and last spans.
    if (path.times.front() != times[first]) {
        path.times.insert(path.times.begin(), times[first]);
        path.x.insert(path.x.begin(), x[first]);
        path.y.insert(path.y.begin(), y[first]);
    }
    if (path.times.back() != times[last - 1]) {
        path.times.push_back(times[last - 1]);
        path.x.push_back(x[last - 1]);
        path.y.push_back(y[last - 1]);
    }
    return path;
}

// Splits the path into runs whose Y only rises or only falls. Neighbouring runs share their
// boundary point.
std::vector<PlanPath> monotonicRuns(const PlanPath& path) {
    std::vector<PlanPath> runs;
    const std::size_t n = path.x.size();
    auto emit = [&](std::size_t from, std::size_t to) {
        PlanPath run;
        run.times.assign(path.times.begin() + std::ptrdiff_t(from),
                         path.times.begin() + std::ptrdiff_t(to + 1));
        run.x.assign(path.x.begin() + std::ptrdiff_t(from), path.x.begin() + std::ptrdiff_t(to + 1));
        run.y.assign(path.y.begin() + std::ptrdiff_t(from), path.y.begin() + std::ptrdiff_t(to + 1));
        runs.push_back(std::move(run));
    };
    if (n == 0)
        return runs;
    std::size_t start = 0;
    int direction = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const int step = signOf(path.y[i] - path.y[i - 1]);
        // Once a run has two or more steps, a change of direction closes it at i - 1, and the next
        // run starts from that same point.
        if (i - start > 1 && step != direction) {
            emit(start, i - 1);
            start = i - 1;
        }
        // The first step of a run sets its direction. Example: Y = 0, 1, 2, 1 gives runs [0, 1, 2]
        // and [2, 1].
        if (i - start == 1) {
            direction = step;
            // A level step is a run of its own: its two points share one Y and keep their time order.
            if (step == 0) {
                emit(start, i);
                start = i;
            }
        }
    }
    // The tail is emitted if it has two points. A one-point path becomes a single one-point run.
    if (n - start >= 2 || runs.empty())
        emit(start, n - 1);
    return runs;
}

} // namespace Movement
