#pragma once

// Every inclinometer of a site is one string of sensor levels a fixed distance apart, numbered from 1 at
// the head of the casing. The demo site's sensors, the status board's grid and the displacement
// profile's depths all follow from these two numbers.
namespace InclinometerLayout {

inline constexpr int kLevels = 35;
inline constexpr double kLevelSpacingMetres = 2.0;

// Depth of level n (1 = top) below the head, in whole metres, as sensor names and captions give it.
inline constexpr int levelDepthMetres(int level) {
    return int((level - 1) * kLevelSpacingMetres);
}

} // namespace InclinometerLayout
