#pragma once

#include <QString>

// What the main window's status bar tells of the board's last refresh: channels over a level, channels
// of areas whose data stopped, and the first page (in tab order) that shows one of them.
struct LevelSummary {
    int alert = 0;
    int alarm = 0;
    int stale = 0;
    int firstFlaggedPage = -1; // -1: nothing to look at
    bool operator==(const LevelSummary&) const = default;
};

// "경보 1 · 주의 2 · 지연 70", or "이상 없음" when every count is zero.
QString levelSummaryText(const LevelSummary& summary);
