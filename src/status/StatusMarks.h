#pragma once

#include "levels/AlarmLevels.h"
#include "levels/Freshness.h"
#include "levels/LevelSummary.h"

#include <functional>
#include <QHash>
#include <QList>
#include <QString>

struct BoardReadings;

// How a value cell of the board looks after a refresh. An area whose data stopped greys all its cells,
// whatever their levels: those are the levels of old readings.
enum class CellMark { Normal, Alert, Alarm, NoValue, Stale };

struct CellState {
    CellMark mark = CellMark::Normal;
    LevelState level = LevelState::Normal; // of the value shown, also for a stale cell
    ChannelLevels levels;
};

struct AreaState {
    QString letter;
    AreaFreshness freshness;
};

// Everything a refresh tells beyond the values: per cell (by upper-case sensor code), per area read, and
// the summary for the status bar.
struct BoardMarks {
    QHash<QString, CellState> cells;
    QList<AreaState> areas;
    LevelSummary summary;
};

// Marks the cells of the areas read. `limitOf` gives the catalogue's Limit of a type (NaN when none);
// `pageLetters` are the area letters of the pages in tab order, for the summary's first page.
BoardMarks markBoard(const BoardReadings& readings, const LevelTable& levels, const FreshnessRule& rule,
                     double nowMs, const std::function<double(int type)>& limitOf,
                     const QStringList& pageLetters);

// The tool tip of a cell: the levels it is judged by and what it shows; empty for a plain normal cell.
QString cellToolTip(const CellState& state, const AreaFreshness& freshness);
