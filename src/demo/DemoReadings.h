#pragma once

#include "demo/DemoClock.h"
#include "demo/DemoSite.h"

#include <cstdint>
#include <functional>
#include <QString>
#include <QStringList>

namespace demo {

enum class ReadingUnits { Converted, Raw };

// Told after each committed batch how many rows per area are written; returning false stops the run.
using BatchDone = std::function<bool(std::int64_t rows)>;

// Departures from the models at the end of the site: an area that stops early, channels that cross
// their levels.
struct ReadingEvents {
    QString stoppedArea;
    std::int64_t stoppedRows = 0;
    QStringList alarmChannels;
    QStringList alertChannels;
    // Rows of one area that are not written: from gapEndRows + gapRows - 1 rows before the end up to
    // gapEndRows before it.
    QString gapArea;
    std::int64_t gapRows = 0;
    std::int64_t gapEndRows = 0;
};

// Writes the reading tables Area_A .. Area_G with an index on 날짜 into a new file at path. Converted and
// raw files of one seed hold the same readings, the raw ones through a linear transform per channel.
void writeReadings(const QString& path, const DemoClock& clock, std::uint64_t seed, ReadingUnits units,
                   const BatchDone& batchDone, const ReadingEvents& events = {},
                   const DemoCreepOptions& creep = {});

} // namespace demo
