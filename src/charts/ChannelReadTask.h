#pragma once

#include "charts/ChannelReadings.h"
#include "data/ColumnReader.h"
#include "plot/SeriesData.h"

#include <memory>
#include <vector>

class TaskControl;

// The reads of one request of the chart window, run by a task on its own connection to the data
// database; a cancel abandons the statement that runs (an embedded site stops waiting on a locked file,
// a server gets the statement cancelled) and a lost link is made again once, as for every read. The task also
// builds what drawing the channels' series needs, so the window's first frame with them builds nothing.
namespace ChannelReadTask {

struct AreaResult {
    QString letter;
    QStringList codes;
    // series[c] belongs to codes[c]; the series of one area share one time column.
    std::vector<std::shared_ptr<const SeriesData>> series;
};

// The time series of a read's channels, built on the calling thread and its idle helpers. They share
// heldTimes when the read's times equal it (an area's channels read one after another keep one column).
std::vector<std::shared_ptr<const SeriesData>> seriesOf(ReadingColumns read,
                                                        const DataColumn& heldTimes = {});

// Runs every read in turn through the data layer. Throws TaskCancelled after a cancel and DatabaseError
// when a read fails.
std::vector<AreaResult> run(TaskControl& task, const QSqlDatabase& db,
                            const std::vector<ChannelReadings::AreaRead>& reads);

} // namespace ChannelReadTask
