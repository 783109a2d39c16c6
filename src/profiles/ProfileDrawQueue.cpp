/*
 * Keeps, per result row, whether its profile is drawn, plus a queue of rows waiting to be drawn.
 * reset sizes it for a new result; select compares a selection with what is drawn, returning the
 * rows to hide and queueing the new ones; takeNext hands out queued rows one at a time and marks
 * each drawn. A new select clears any queue still pending.
 */
#include "profiles/ProfileDrawQueue.h"

#include <algorithm>
#include <utility>

void ProfileDrawQueue::reset(std::size_t rows) {
    drawn_.assign(rows, 0);
    waiting_.clear();
    next_ = 0;
}

// Repeats and rows outside the result are dropped, each row counted once. The step is
// ceil(selected / 500): 1200 rows give step 3, keeping selected rows 0, 3, …, 1197 in row order
// (400), and the last row, 1199, is added as well, for 401 drawn.
ProfileDrawQueue::Change ProfileDrawQueue::select(const std::vector<int>& selectedRows) {
    const std::size_t rows = drawn_.size();
    std::vector<char> wanted(rows, 0);
    Change change;
    for (const int row : selectedRows)
        if (row >= 0 && std::size_t(row) < rows && !std::exchange(wanted[std::size_t(row)], char(1)))
            ++change.selected;
    change.step =
        change.selected > kMostDrawnRows ? (change.selected + kMostDrawnRows - 1) / kMostDrawnRows : 1;
    change.drawn = change.selected;
    if (change.step > 1) {
        change.drawn = 0;
        int seen = 0;
        std::size_t last = rows;
        for (std::size_t row = 0; row < rows; ++row) {
            if (!wanted[row])
                continue;
            last = row;
            wanted[row] = seen++ % change.step == 0;
            change.drawn += wanted[row];
        }
        if (last < rows && !wanted[last]) {
            wanted[last] = 1;
            ++change.drawn;
        }
    }
    waiting_.clear();
    next_ = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        if (drawn_[row] && !wanted[row]) {
            change.hide.push_back(int(row));
            drawn_[row] = 0;
        } else if (wanted[row] && !drawn_[row]) {
            waiting_.push_back(int(row));
        }
    }
    return change;
}

// A taken row counts as drawn at once; when the queue runs out it is emptied, so isDrawing() is
// false from then on.
std::optional<int> ProfileDrawQueue::takeNext() {
    if (next_ >= waiting_.size()) {
        waiting_.clear();
        next_ = 0;
        return std::nullopt;
    }
    const int row = waiting_[next_++];
    drawn_[std::size_t(row)] = 1;
    return row;
}

// Counts the rows marked drawn, taken but not yet finished on the chart included.
int ProfileDrawQueue::drawnCount() const {
    return int(std::count(drawn_.cbegin(), drawn_.cend(), char(1)));
}
