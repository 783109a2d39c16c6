#pragma once

#include "levels/AlarmLevels.h"

#include <optional>
#include <QString>
#include <span>
#include <vector>

// A stretch of a channel's readings at or over one of its levels, as the board judges a reading: by its
// distance from zero against the level, equality included.
struct LevelEvent {
    QString code;
    LevelState level = LevelState::Alert; // Alert or Alarm
    double firstOverMs = 0;               // the first reading at or over the level
    std::optional<double> backUnderMs;    // the first reading under it again; none: still over
    double extremeValue = 0;              // the reading furthest from zero in the stretch, with its sign
    double extremeMs = 0;
    bool operator==(const LevelEvent&) const = default;
};

// The stretches of one channel's readings (in time order) at or over its alert level and at or over its
// alarm level; an alert stretch spans any alarm stretch inside it. Empty readings (NaN) neither start nor
// end a stretch. `offset` is taken off every reading first (an inclinometer's base reading, so that its
// displacement is judged); NaN counts as 0.
std::vector<LevelEvent> levelEventsOf(const QString& code, std::span<const double> times,
                                      std::span<const double> values, const ChannelLevels& levels,
                                      double offset = 0);

// Sorts events by their first time, then alarm before alert, then by channel.
void sortLevelEvents(std::vector<LevelEvent>& events);
