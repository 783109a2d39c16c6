#include "charts/ChannelReadTask.h"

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

// The embedded site is read by the column reader straight through SQLite; the guard's query only puts
// the cancel hooks on the connection the reader uses.
ReadingColumns readEmbedded(TaskControl& task, const QSqlDatabase& db,
                            const ChannelReadings::AreaRead& read) {
    const ConnectionCancelGuard guard(task, db);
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

std::vector<AreaResult> run(TaskControl& task, const std::vector<ChannelReadings::AreaRead>& reads) {
    const QSqlDatabase db = task.connection(DbConnection::Data);
    std::vector<AreaResult> results;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        task.setProgress(qint64(i), qint64(reads.size()));
        const ChannelReadings::AreaRead& read = reads[i];
        results.push_back(
            {read.letter, read.codes,
             isEmbedded(db) ? readEmbedded(task, db, read) : readThroughServer(task, db, read)});
    }
    task.setProgress(qint64(reads.size()), qint64(reads.size()));
    return results;
}

} // namespace ChannelReadTask
