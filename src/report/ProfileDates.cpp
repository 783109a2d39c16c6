/*
 * Picks the rows nearest to evenly spaced targets over the reading times.
 */
#include "report/ProfileDates.h"

#include <algorithm>
#include <cmath>

std::vector<std::size_t> spreadProfileRows(std::span<const double> times, int count) {
    std::vector<std::size_t> rows;
    if (times.empty() || count < 1)
        return rows;
    const double first = times.front();
    const double span = times.back() - first;
    for (int k = 0; k < count; ++k) {
        // A single date is the latest reading.
        const double target = count == 1 ? times.back() : first + span * k / (count - 1);
        const auto at = std::lower_bound(times.begin(), times.end(), target);
        std::size_t row = std::size_t(at - times.begin());
        // Times 0, 10, 20 and 30 with count 3 give targets 0, 15 and 30, and so rows 0, 1 and 3. A
        // tie, such as 15 between 10 and 20, goes to the earlier row.
        if (row == times.size() || (row > 0 && target - times[row - 1] <= times[row] - target))
            row = row == 0 ? 0 : row - 1;
        if (rows.empty() || rows.back() != row)
            rows.push_back(row);
    }
    return rows;
}
