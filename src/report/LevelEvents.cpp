/*
 * Turns a channel's readings into level stretches. appendStretches walks the readings once per
 * level: a stretch opens at the first reading whose size reaches the level and closes at the next
 * non-empty reading below it. levelEventsOf runs this for the alarm level and then for the alert
 * level, and sortLevelEvents orders the combined list.
 */
#include "report/LevelEvents.h"

#include <algorithm>
#include <cmath>

namespace {

void appendStretches(const QString& code, std::span<const double> times, std::span<const double> values,
                     double level, LevelState state, double offset, std::vector<LevelEvent>& out) {
    // A level that isLevel rejects adds no stretch.
    if (!isLevel(level))
        return;
    std::optional<LevelEvent> open;
    for (std::size_t i = 0; i < times.size() && i < values.size(); ++i) {
        const double value = values[i] - offset;
        if (std::isnan(value))
            continue;
        if (std::abs(value) >= level) {
            if (!open) {
                open = LevelEvent{code, state, times[i], std::nullopt, value, times[i]};
            } else if (std::abs(value) > std::abs(open->extremeValue)) {
                open->extremeValue = value;
                open->extremeMs = times[i];
            }
        } else if (open) {
            open->backUnderMs = times[i];
            out.push_back(*open);
            open.reset();
        }
    }
    // A stretch still open at the last reading is kept, with no backUnderMs.
    if (open)
        out.push_back(*open);
}

} // namespace

std::vector<LevelEvent> levelEventsOf(const QString& code, std::span<const double> times,
                                      std::span<const double> values, const ChannelLevels& levels,
                                      double offset) {
    if (std::isnan(offset))
        offset = 0;
    std::vector<LevelEvent> events;
    appendStretches(code, times, values, levels.alarm, LevelState::Alarm, offset, events);
    // The alarm level wins over the alert level whatever their order, as on the board: an alert level at
    // or above the alarm level marks nothing of its own.
    if (!isLevel(levels.alarm) || levels.alert < levels.alarm)
        appendStretches(code, times, values, levels.alert, LevelState::Alert, offset, events);
    return events;
}

void sortLevelEvents(std::vector<LevelEvent>& events) {
    // stable_sort keeps the insertion order (alarm stretches, then alert stretches, per channel)
    // for events that are equal in all three keys.
    std::stable_sort(events.begin(), events.end(), [](const LevelEvent& a, const LevelEvent& b) {
        if (a.firstOverMs != b.firstOverMs)
            return a.firstOverMs < b.firstOverMs;
        if (a.level != b.level)
            return a.level == LevelState::Alarm;
        return a.code < b.code;
    });
}
