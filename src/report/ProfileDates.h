#pragma once

#include <cstddef>
#include <span>
#include <vector>

// The readings an inclinometer's profiles are drawn for: at most `count` rows spread evenly over the
// readings' time span, each the reading nearest to its share of the span (the first and the last
// included), every row once, in time order. times are in time order.
std::vector<std::size_t> spreadProfileRows(std::span<const double> times, int count);
