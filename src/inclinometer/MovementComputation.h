#pragma once

#include "inclinometer/ProfileComputation.h"

#include <vector>

// Movement of an inclinometer over time, worked out from the displacement table the window holds.
// Directions: X is the A-B sensor, Y the C-D sensor. Every function is free of widgets and threads.
namespace Movement {

// Magnitude sqrt(X^2 + Y^2) of a displacement; NaN when either part is not finite.
double resultant(double x, double y);
// Direction of a displacement in degrees from the X axis, counter-clockwise towards Y, in [0, 360);
// NaN without a direction (no movement, or a part not finite).
double azimuthDegrees(double x, double y);

// One level's displacement at every reading of the table: X, Y and their resultant, NaN where the
// level's displacement rests on an empty or non-finite reading.
struct LevelHistory {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> resultant;
};
LevelHistory levelHistory(const DisplacementTable& table, int level);

// Below this resultant (mm) a level has not moved far enough for its direction to mean anything: the
// reading noise of a probe turns it any way.
constexpr double kSmallestDirectedMovement = 0.5;

// One reading's resultant profile from the fixed bottom point up, as profilePoints orders a profile:
// magnitude and azimuth per level, NaN at a level whose displacement rests on an empty reading (and the
// bottom point's azimuth, which has no movement to point along). The azimuth is also NaN where the
// magnitude is under kSmallestDirectedMovement, and runs over azimuthDepth: the levels' depths with the
// line cut where the direction turns across 0/360 (see azimuthTrace).
struct ResultantProfile {
    std::vector<double> magnitude;
    std::vector<double> depth;
    std::vector<double> azimuth;
    std::vector<double> azimuthDepth;
};
ResultantProfile resultantProfile(const DisplacementTable& table, std::size_t row,
                                  const InclinometerGeometry& geometry);

// An azimuth profile as it is drawn: between two levels whose directions lie on either side of north
// (the shorter way round crosses 0/360), the line runs to the axis' edge at the depth where it crosses,
// breaks (a NaN point) and goes on from the other edge, instead of sweeping across the whole axis.
struct AzimuthTrace {
    std::vector<double> azimuth;
    std::vector<double> depth;
};
AzimuthTrace azimuthTrace(const std::vector<double>& azimuth, const std::vector<double>& depth);
// The casing top's displacement at every reading (the sum of every level's movement): level 0 of a
// cumulative table, the sum of a simple table's levels. NaN where any level has a gap.
LevelHistory topHistory(const DisplacementTable& table);

// Least-squares slope, in value units per day, of the finite values whose times (wall-clock ms) fall in
// [from, to]; NaN with fewer than two such values or when they share one time.
double slopePerDay(const std::vector<double>& times, const std::vector<double>& values, double from,
                   double to);

// The rate at every reading: the least-squares slope (per day) over the readings of the closed window
// [t - windowDays, t]. NaN at a reading whose own value is not finite, and where the window's finite
// readings are fewer than two or span less than half the window (the first readings of a period).
// Empty and non-finite readings are skipped, never counted as zero. Times must be ascending.
std::vector<double> rollingRate(const std::vector<double>& times, const std::vector<double>& values,
                                double windowDays);

// The rate at the latest reading that has one (what rollingRate would end with), worked out over that
// reading's window only; NaN when no reading has a rate.
double latestRate(const std::vector<double>& times, const std::vector<double>& values, double windowDays);

// The last finite value of a series and its index; index -1 when there is none.
struct Latest {
    int index = -1;
    double value = 0.0;
};
Latest latestFinite(const std::vector<double>& values);

// The level whose resultant displacement at its latest known reading is the largest; -1 without any.
int levelOfLargestMovement(const DisplacementTable& table);

// A displacement path in plan view (X across, Y up) in time order.
struct PlanPath {
    std::vector<double> times;
    std::vector<double> x;
    std::vector<double> y;
    bool averaged = false; // some points are the means of several readings
};
// The path reduced to at most maxPoints points between its first and last finite readings, which it keeps
// as they are: readings are pooled into equal spans of time and each span gives the mean time and
// position of its finite readings; spans without any are left out.
PlanPath thinnedPath(const std::vector<double>& times, const std::vector<double>& x,
                     const std::vector<double>& y, int maxPoints);
// The path cut into runs along which Y strictly rises or strictly falls; consecutive runs share their
// joining point. Drawn as lines ordered by Y (how the chart layer joins profile points), the runs
// together retrace the path in time order.
std::vector<PlanPath> monotonicRuns(const PlanPath& path);

} // namespace Movement
