#pragma once

#include <QString>

// What the main window's status bar tells of the board's last refresh: channels over a level (also those
// of areas whose data stopped: their last known level stays in sight), channels of areas whose data
// stopped, and the first page (in tab order) that shows one of them. A refresh that failed says so, with
// the time of the last refresh that read every area; the counts are then those of the last known values.
struct LevelSummary {
    int alert = 0;
    int alarm = 0;
    int stale = 0;
    int firstFlaggedPage = -1; // -1: nothing to look at
    QString failure;           // empty when the refresh read every area
    QString lastGoodRefresh;   // date-time text of the last refresh that read every area; empty: none
    bool operator==(const LevelSummary&) const = default;

    bool failed() const { return !failure.isEmpty(); }
};

// "경보 1 · 주의 2 · 지연 70", or "이상 없음" when every count is zero; after a failed refresh
// "갱신 실패 (마지막 성공 2026-03-01 10:00:00) · 경보 1 · 주의 2 · 지연 70", never "이상 없음".
QString levelSummaryText(const LevelSummary& summary);
