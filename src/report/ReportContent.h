#pragma once

#include "data/ColumnReader.h"
#include "levels/AlarmLevels.h"
#include "levels/Freshness.h"
#include "report/Completeness.h"
#include "report/LevelEvents.h"
#include "report/ReportPeriod.h"

#include <functional>
#include <optional>
#include <QString>
#include <vector>

// One channel of a report as the catalogue and the level settings describe it.
struct ReportChannel {
    QString code;
    QString name;
    int type = 0;
    QString typeName;
    QString unit;
    ChannelLevels levels;
    // Taken off each reading before it is judged or drawn: an inclinometer's base reading (its
    // displacement since the base date is what counts). 0 for every other channel.
    double offset = 0;
};

// What the report read of one area: its channels and their readings over the period (values[c] belongs
// to channels[c]), in time order.
struct ReportArea {
    QString letter;
    QString name;
    QString typeNames; // e.g. "변형률계, 하중계"
    std::vector<ReportChannel> channels;
    ReadingColumns readings;
};

struct ReportInput {
    ReportPeriod period;
    double nowMs = 0; // a period reaching past now is judged up to now
    FreshnessRule freshness;
    std::vector<ReportArea> areas;
};

struct ExtremeReading {
    QString code;
    double value = 0;
    double timeMs = 0;
};

// An area's line of the summary.
struct AreaSummary {
    QString letter;
    QString name;
    int channels = 0;
    std::int64_t received = 0;
    std::int64_t expected = 0;
    std::optional<double> latestMs;
    // Channels whose latest reading of the period is at a level, and channels of an area whose data had
    // stopped by the period's end; as on the board, a stale channel counts as stale only.
    int alarm = 0;
    int alert = 0;
    int stale = 0;
    std::optional<ExtremeReading> largest;
};

struct ReportContent {
    std::vector<AreaSummary> summaries;                         // per area, in input order
    std::vector<LevelEvent> events;                             // every area's, sorted
    std::vector<std::vector<ChannelCompleteness>> completeness; // per area, per channel
};

// The end of the judged span: the period's end, or now when that comes first.
double judgedEndMs(const ReportInput& input);

// The report's tables from what was read. `cancelled` is asked between channels.
ReportContent buildReportContent(const ReportInput& input, const std::function<bool()>& cancelled = {});
