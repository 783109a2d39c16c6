#include "profiles/MovementSeries.h"

namespace {

// The rates of X and Y, and the speed of the movement they make together: sqrt(vx^2 + vy^2). (The rate
// of the resultant itself would read as no movement for a casing sliding round at one distance.)
Movement::LevelHistory ratesOf(const std::vector<double>& times, const Movement::LevelHistory& history,
                               double windowDays) {
    Movement::LevelHistory rates{Movement::rollingRate(times, history.x, windowDays),
                                 Movement::rollingRate(times, history.y, windowDays),
                                 {}};
    rates.resultant.resize(rates.x.size());
    for (std::size_t i = 0; i < rates.x.size(); ++i)
        rates.resultant[i] = Movement::resultant(rates.x[i], rates.y[i]);
    return rates;
}

} // namespace

MovementSeries computeMovementSeries(const DisplacementTable& table, const InclinometerGeometry& geometry,
                                     const std::vector<int>& pickedLevels, double windowDays,
                                     const std::function<bool()>& cancelled) {
    MovementSeries series;
    series.windowDays = windowDays;
    series.times = std::make_shared<const std::vector<double>>(table.times);
    const int levels = table.levelCount();
    const auto stop = [&] { return cancelled && cancelled(); };
    for (int level : pickedLevels) {
        if (level < 0 || level >= levels || stop())
            continue;
        MovementSeries::PickedLevel picked;
        picked.level = level;
        picked.depth = geometry.levelDepth(level, levels);
        picked.displacement = Movement::levelHistory(table, level);
        picked.rate = ratesOf(table.times, picked.displacement, windowDays);
        series.picked.push_back(std::move(picked));
    }
    for (int level = 0; level < levels && !stop(); ++level) {
        // The table needs the last rate alone: one window per level, not the whole period.
        const Movement::LevelHistory history = Movement::levelHistory(table, level);
        // X and Y of a level are empty at the same readings: their latest rates share one window.
        const double x = Movement::latestRate(table.times, history.x, windowDays);
        const double y = Movement::latestRate(table.times, history.y, windowDays);
        series.latest.push_back({level, geometry.levelDepth(level, levels), x, y, Movement::resultant(x, y),
                                 Movement::latestFinite(history.x).index >= 0});
    }
    if (stop())
        return series;
    const Movement::LevelHistory top = Movement::topHistory(table);
    series.topPath = Movement::thinnedPath(table.times, top.x, top.y, kMostPlanPoints);
    series.topRuns = Movement::monotonicRuns(series.topPath);
    return series;
}

std::vector<int> defaultPickedLevels(const DisplacementTable& table) {
    std::vector<int> levels;
    const int moved = Movement::levelOfLargestMovement(table);
    if (moved >= 0)
        levels.push_back(moved);
    if (table.levelCount() > 0 && moved != 0)
        levels.push_back(0);
    return levels;
}
