#pragma once

#include "inclinometer/MovementComputation.h"

#include <functional>
#include <memory>
#include <vector>

// Everything the movement page draws for one result, worked out off the window thread: the history and
// the rates of the picked levels, the latest rate of every level and the casing top's path in plan view.
struct MovementSeries {
    struct PickedLevel {
        int level = 0;
        double depth = 0.0;
        Movement::LevelHistory displacement; // mm at every reading, NaN at gaps
        Movement::LevelHistory rate; // mm/day at every reading over the chosen window; resultant: the speed
    };
    struct LatestRate {
        int level = 0;
        double depth = 0.0;
        // mm/day; resultant is the speed sqrt(x^2 + y^2). NaN when the level has no rate: no reading at all
        // (hasReadings false) or too few in the window before its latest one.
        double x = 0.0, y = 0.0, resultant = 0.0;
        bool hasReadings = true;
    };

    std::shared_ptr<const std::vector<double>> times; // the table's reading times, shared by every series
    double windowDays = 7.0;
    std::vector<PickedLevel> picked;
    std::vector<LatestRate> latest; // every level from the top down
    Movement::PlanPath topPath;     // thinned, time order
    std::vector<Movement::PlanPath> topRuns;
};

// The largest number of points of the plan-view path.
constexpr int kMostPlanPoints = 200;

// Works the series out; cancelled() is asked between levels and a true answer ends the work early with
// what is done so far.
MovementSeries computeMovementSeries(const DisplacementTable& table, const InclinometerGeometry& geometry,
                                     const std::vector<int>& pickedLevels, double windowDays,
                                     const std::function<bool()>& cancelled = {});

// The levels picked when a result arrives: the one that moved most and the top, once each.
std::vector<int> defaultPickedLevels(const DisplacementTable& table);
