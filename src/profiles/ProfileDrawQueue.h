#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// Which result rows of the displacement window have their profiles drawn, and which wait to be, without
// widgets. A selection of many rows is thinned to every k-th (the first and the last always), since
// thousands of profiles are one blot on the chart and cost seconds to draw; rows that leave the selection
// are hidden at once, the new ones are drawn a few at a time so that the window stays free.
class ProfileDrawQueue {
public:
    // Beyond this many selected rows every k-th is drawn.
    static constexpr int kMostDrawnRows = 500;

    // What a new selection asks of the chart.
    struct Change {
        std::vector<int> hide; // drawn rows no longer wanted
        int selected = 0;      // rows in the selection
        int drawn = 0;         // of them, those drawn once the queue is through
        int step = 1;          // every step-th selected row is drawn
    };

    // A new result of `rows` rows: nothing drawn, nothing waiting.
    void reset(std::size_t rows);
    // The rows now selected (in any order, repeats allowed); what lies outside the result is ignored.
    Change select(const std::vector<int>& selectedRows);

    bool isDrawing() const { return next_ < waiting_.size(); }
    std::size_t waitingCount() const { return waiting_.size() - next_; }
    // The next row to draw, counted as drawn from now on; none when the queue is through.
    std::optional<int> takeNext();

    bool isDrawn(int row) const {
        return row >= 0 && std::size_t(row) < drawn_.size() && drawn_[std::size_t(row)];
    }
    int drawnCount() const;

private:
    std::vector<char> drawn_;
    std::vector<int> waiting_;
    std::size_t next_ = 0;
};
