#pragma once

#include "levels/AlarmLevels.h"
#include "levels/Freshness.h"
#include "levels/LevelSummary.h"

#include <functional>
#include <optional>
#include <QHash>
#include <QList>
#include <QString>

struct BoardReadings;

// The level of the value a cell of the board shows.
enum class CellMark { Normal, Alert, Alarm, NoValue };

// An inclinometer channel is judged by its displacement since the inclinometer's base reading.
struct DisplacementJudgement {
    double displacement = 0;  // NaN when the reading or its base reading is empty
    bool baseMissing = false; // no base reading to compare with
    QString baseDate;         // the stored base date; empty: the inclinometer's first reading
};

struct CellState {
    CellMark mark = CellMark::Normal;
    LevelState level = LevelState::Normal; // of the value judged, also when it is old
    ChannelLevels levels;
    // The area's data stopped (or it has none): the value and its level are the last known ones.
    bool stale = false;
    // The refresh failed before it reached the area: the value is the one read by an earlier refresh.
    bool notCurrent = false;
    std::optional<DisplacementJudgement> displacement;
};

struct AreaState {
    QString letter;
    AreaFreshness freshness;
    bool current = true;
};

// Everything a refresh tells beyond the values: per cell (by upper-case sensor code), per area read, and
// the summary for the status bar.
struct BoardMarks {
    QHash<QString, CellState> cells;
    QList<AreaState> areas;
    LevelSummary summary;
};

// Marks the cells of the areas read. A value is judged as the cell shows it (rounded to the cell's
// decimals), so the colour never disagrees with the digits. `limitOf` gives the catalogue's Limit of a type
// (NaN when none); `pageLetters` are the area letters of the pages in tab order, for the summary's first
// page. An old value (stale area, or one a failed refresh did not reach) keeps its level: the summary
// counts it as alarm or alert as well as stale.
BoardMarks markBoard(const BoardReadings& readings, const LevelTable& levels, const FreshnessRule& rule,
                     double nowMs, const std::function<double(int type)>& limitOf,
                     const QStringList& pageLetters);

// The look of a cell as the board's style sheet names it: "", "alert", "alarm", "novalue", "stale"
// (an old value under no level), "staleAlert", "staleAlarm" (an old value over a level).
QString cellLook(const CellState& state);

// The tool tip of a cell: why it looks as it does, the displacement it is judged by, and its levels;
// empty for a plain normal cell without levels.
QString cellToolTip(const CellState& state, const AreaFreshness& freshness);
