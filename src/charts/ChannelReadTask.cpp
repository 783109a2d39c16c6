#include "charts/ChannelReadTask.h"

#include "core/ParallelFor.h"
#include "work/TaskControl.h"

namespace ChannelReadTask {

std::vector<std::shared_ptr<const SeriesData>> seriesOf(ReadingColumns read, const DataColumn& heldTimes) {
    const DataColumn times = heldTimes && *heldTimes == read.times
                                 ? heldTimes
                                 : std::make_shared<const std::vector<double>>(std::move(read.times));
    std::vector<std::shared_ptr<const SeriesData>> series(read.values.size());
    // Each channel builds independently; a whole history of a channel takes a pass of milliseconds.
    parallelFor(series.size(), [&](std::size_t c) {
        series[c] = SeriesData::build(SeriesKind::Time, times,
                                      std::make_shared<const std::vector<double>>(std::move(read.values[c])));
    });
    return series;
}

std::vector<AreaResult> run(TaskControl& task, const QSqlDatabase& db,
                            const std::vector<ChannelReadings::AreaRead>& reads) {
    std::vector<AreaResult> results;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        task.setProgress(qint64(i), qint64(reads.size()));
        const ChannelReadings::AreaRead& read = reads[i];
        // Through the data layer: a lost link is made again once, a cancel reaches the statement (the
        // runner watches every statement the task runs) and failures read as every other read's do.
        ReadingColumns columns = ChannelReadings::read(db, read);
        results.push_back({read.letter, read.codes, seriesOf(std::move(columns), read.heldTimes)});
        task.throwIfCancelled();
    }
    task.setProgress(qint64(reads.size()), qint64(reads.size()));
    return results;
}

} // namespace ChannelReadTask
