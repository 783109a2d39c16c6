/*
 * Builds a report's tables. For each area it cuts the readings to the judged span and judges the
 * area's freshness from its latest times. It then examines every channel in parallel for
 * completeness, level events, latest level and largest reading. It folds those findings into the
 * area's summary line, and sorts all the events once at the end.
 */
#include "report/ReportContent.h"

#include "core/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// The rows of a time column that lie in [start, end): times are in order.
std::pair<std::size_t, std::size_t> rowsWithin(const std::vector<double>& times, double start, double end) {
    const auto from = std::lower_bound(times.begin(), times.end(), start);
    // The search starts at from, so to is never before from, even when end lies before start.
    // lower_bound at both ends leaves out a reading exactly at end, matching [start, end).
    const auto to = std::lower_bound(from, times.end(), end);
    return {std::size_t(from - times.begin()), std::size_t(to - times.begin())};
}

struct ChannelFindings {
    ChannelCompleteness completeness;
    std::vector<LevelEvent> events;
    LevelState latest = LevelState::NoValue;
    std::optional<ExtremeReading> largest;
};

ChannelFindings examine(const ReportChannel& channel, std::span<const double> times,
                        std::span<const double> values, double startMs, double endMs, double fallbackMs) {
    ChannelFindings found;
    found.completeness = channelCompleteness(channel.code, times, values, startMs, endMs, fallbackMs);
    found.events = levelEventsOf(channel.code, times, values, channel.levels, channel.offset);
    // A NaN offset counts as 0 here, as it does in levelEventsOf.
    const double offset = std::isnan(channel.offset) ? 0.0 : channel.offset;
    // Walks back to the last non-empty reading; a channel without any keeps NoValue.
    for (std::size_t i = values.size(); i-- > 0;) {
        if (!std::isnan(values[i])) {
            found.latest = classifyReading(values[i] - offset, channel.levels);
            break;
        }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = values[i] - offset;
        // Only a strictly larger size replaces the largest, so the earliest of equal extremes is
        // kept.
        if (!std::isnan(value) && (!found.largest || std::abs(value) > std::abs(found.largest->value)))
            found.largest = ExtremeReading{channel.code, value, times[i]};
    }
    return found;
}

} // namespace

double judgedEndMs(const ReportInput& input) {
    // A now before the period clamps to the period's start and leaves an empty judged span. A now
    // inside the period cuts the span at now.
    return std::min(input.period.endMs(), std::max(input.nowMs, input.period.startMs()));
}

ReportContent buildReportContent(const ReportInput& input, const std::function<bool()>& cancelled) {
    const double startMs = input.period.startMs();
    const double endMs = judgedEndMs(input);
    // Minutes to milliseconds: a 10-minute fallback becomes 600,000 ms.
    const double fallbackMs = input.freshness.fallbackIntervalMinutes * 60'000.0;
    ReportContent content;
    for (const ReportArea& area : input.areas) {
        const std::vector<double>& times = area.readings.times;
        const auto [from, to] = rowsWithin(times, startMs, endMs);
        const std::span<const double> periodTimes(times.data() + from, to - from);

        AreaSummary summary;
        summary.letter = area.letter;
        summary.name = area.name;
        summary.channels = int(area.channels.size());
        if (!periodTimes.empty())
            summary.latestMs = periodTimes.back();
        // Freshness is judged from at most the last kIntervalSamples times of the span.
        const std::size_t recent = std::min<std::size_t>(periodTimes.size(), kIntervalSamples);
        const AreaFreshness freshness =
            judgeFreshness(std::vector<double>(periodTimes.end() - std::ptrdiff_t(recent), periodTimes.end()),
                           endMs, input.freshness);
        const bool stale = freshness.state != Freshness::Fresh;

        std::vector<ChannelFindings> findings(area.channels.size());
        // Each task writes only findings[c], its own slot.
        parallelFor(area.channels.size(), [&](std::size_t c) {
            if (cancelled && cancelled())
                return;
            // A channel without a value column gets an empty span and so zero readings. The times
            // are cut to the column's length so that both spans line up.
            const bool hasColumn = c < area.readings.values.size();
            const std::span<const double> values =
                hasColumn ? std::span<const double>(area.readings.values[c].data() + from, to - from)
                          : std::span<const double>();
            findings[c] = examine(area.channels[c], periodTimes.first(values.size()), values, startMs, endMs,
                                  fallbackMs);
        });
        // Cancelling returns the areas finished so far, with their events not yet sorted.
        if (cancelled && cancelled())
            return content;

        std::vector<ChannelCompleteness> completeness;
        for (ChannelFindings& found : findings) {
            summary.received += found.completeness.received;
            summary.expected += found.completeness.expected;
            // A stale area counts every one of its channels as stale and none of them at a level.
            if (stale)
                ++summary.stale;
            else if (found.latest == LevelState::Alarm)
                ++summary.alarm;
            else if (found.latest == LevelState::Alert)
                ++summary.alert;
            if (found.largest &&
                (!summary.largest || std::abs(found.largest->value) > std::abs(summary.largest->value)))
                summary.largest = found.largest;
            content.events.insert(content.events.end(), found.events.begin(), found.events.end());
            completeness.push_back(std::move(found.completeness));
        }
        content.summaries.push_back(std::move(summary));
        content.completeness.push_back(std::move(completeness));
    }
    sortLevelEvents(content.events);
    return content;
}
