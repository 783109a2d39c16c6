#pragma once

#include "data/StatementPreparation.h"
#include "plot/PlotSeries.h"

#include <map>
#include <optional>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class SqlDialect;
struct ReadingColumns;

// Puts the rows of a reading result in time order (stable, empty times first); rows already in order,
// as a site writes them, are left untouched without a copy.
void putInTimeOrder(ReadingColumns& read);

// The readings the chart window shows, fetched lazily: a channel's column is read the first time its
// series is shown in the current period, and the series of one area share one time column. The period
// is the whole history or whole days from a start to an end date, both included.
//
// The read itself is apart from what is held, so that it can run on any thread: readOf() says on the
// window thread what to read, read() runs it on the caller's connection, store() keeps the result.
class ChannelReadings {
public:
    struct Column {
        DataColumn times; // plot time (wall-clock ms)
        DataColumn values;
        // The series of these columns with their search structures, when they were built with the read.
        std::shared_ptr<const SeriesData> series;
    };

    // What one statement reads: channels of one area over the period they were asked for.
    struct AreaRead {
        QString letter;
        QStringList codes;
        QString statement;
        QList<QueryParameter> parameters;
        // The whole history comes back in the order the rows were written and is put in time order.
        bool putInOrder = false;
        // The area's time column held when the read was asked for: a read of the same times shares it.
        DataColumn heldTimes;
    };

    // Whole history (nullopt) or the days start..end; forgets everything read so far.
    void setPeriod(std::optional<std::pair<QDate, QDate>> days);
    // Forgets what was read for one area, so its next columns are read afresh.
    void forgetArea(const QString& letter);

    bool holds(const QString& letter, const QString& code) const;
    // The channels among codes that are not held yet, each once, in their order.
    QStringList missing(const QString& letter, const QStringList& codes) const;
    // The statement reading the given channels of one area over the current period.
    AreaRead readOf(const SqlDialect& dialect, const QString& letter, const QStringList& codes) const;
    // Runs a read on db (any thread; columns in the order of read.codes). Throws DatabaseError.
    static ReadingColumns read(const QSqlDatabase& db, const AreaRead& read);
    // Keeps the columns of a read made for the current period (values[c] belongs to codes[c]).
    void store(const QString& letter, const QStringList& codes, ReadingColumns read);
    // Keeps the series of a read made for the current period (series[c] belongs to codes[c]).
    void store(const QString& letter, const QStringList& codes,
               const std::vector<std::shared_ptr<const SeriesData>>& series);
    // A held column; empty columns when the channel is not held.
    Column column(const QString& letter, const QString& code) const;

    // The columns of the given channels of one area, reading those not held yet in one statement on the
    // calling thread. Throws DatabaseError.
    std::vector<Column> columns(const QSqlDatabase& db, const SqlDialect& dialect, const QString& letter,
                                const QStringList& codes);

private:
    struct Area {
        DataColumn times;
        std::map<QString, Column> channels;
    };
    std::optional<std::pair<QDate, QDate>> period_;
    std::map<QString, Area> areas_;
};
