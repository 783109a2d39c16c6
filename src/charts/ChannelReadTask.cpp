#include "charts/ChannelReadTask.h"

#include "core/ParallelFor.h"
#include "data/DatabaseError.h"
#include "work/RunningStatement.h"
#include "work/TaskControl.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace ChannelReadTask {

namespace {

bool isEmbedded(const QSqlDatabase& db) {
    return db.driver() && qstrcmp(db.driver()->metaObject()->className(), "QSQLiteDriver") == 0;
}

// The embedded site is read by the column reader straight through SQLite (it announces its statement to
// the task's watcher itself, so a cancel reaches it).
ReadingColumns readEmbedded(TaskControl& task, const QSqlDatabase& db,
                            const ChannelReadings::AreaRead& read) {
    try {
        return ChannelReadings::read(db, read);
    } catch (const DatabaseError& e) {
        task.throwIfCancelled();
        throw TaskFailure(e.text);
    }
}

// On a server the guard takes the statement's handle once it is prepared (with the connection's query
// timeout), to cancel it while it runs and its rows are fetched.
ReadingColumns readThroughServer(TaskControl& task, const QSqlDatabase& db,
                                 const ChannelReadings::AreaRead& read) {
    QSqlQuery query(db);
    if (!prepareStatement(query, db, read.statement))
        throw TaskFailure(DatabaseError(read.statement, query.lastError()).text);
    RunningStatement running(task, query);
    for (const QueryParameter& p : read.parameters)
        query.bindValue(p.name, p.value);
    // Executed here rather than through the guard, so a failure reads as the column reader tells it.
    const bool ran = query.exec();
    task.throwIfCancelled();
    if (!ran)
        throw TaskFailure(DatabaseError(read.statement, query.lastError()).text);
    ReadingColumns result = readCurrentResult(query);
    task.throwIfCancelled();
    if (query.lastError().isValid())
        throw TaskFailure(DatabaseError(read.statement, query.lastError()).text);
    if (read.putInOrder)
        putInTimeOrder(result);
    return result;
}

} // namespace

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

std::vector<AreaResult> run(TaskControl& task, const std::vector<ChannelReadings::AreaRead>& reads) {
    const QSqlDatabase db = task.connection(DbConnection::Data);
    std::vector<AreaResult> results;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        task.setProgress(qint64(i), qint64(reads.size()));
        const ChannelReadings::AreaRead& read = reads[i];
        ReadingColumns columns =
            isEmbedded(db) ? readEmbedded(task, db, read) : readThroughServer(task, db, read);
        results.push_back({read.letter, read.codes, seriesOf(std::move(columns), read.heldTimes)});
        task.throwIfCancelled();
    }
    task.setProgress(qint64(reads.size()), qint64(reads.size()));
    return results;
}

} // namespace ChannelReadTask
