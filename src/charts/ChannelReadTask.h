#pragma once

#include "charts/ChannelReadings.h"
#include "data/ColumnReader.h"

#include <vector>

class TaskControl;

// The reads of one request of the chart window, run by a task on its own connection to the data
// database; a cancel abandons the statement that runs (an embedded site stops waiting on a locked file,
// a server gets the statement cancelled).
namespace ChannelReadTask {

struct AreaResult {
    QString letter;
    QStringList codes;
    ReadingColumns read;
};

// Runs every read in turn. Throws TaskCancelled after a cancel and TaskFailure with the database's text
// when a read fails.
std::vector<AreaResult> run(TaskControl& task, const std::vector<ChannelReadings::AreaRead>& reads);

} // namespace ChannelReadTask
