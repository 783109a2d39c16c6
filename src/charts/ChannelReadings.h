#pragma once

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
class ChannelReadings {
public:
    struct Column {
        DataColumn times; // plot time (wall-clock ms)
        DataColumn values;
    };

    // Whole history (nullopt) or the days start..end; forgets everything read so far.
    void setPeriod(std::optional<std::pair<QDate, QDate>> days);
    const std::optional<std::pair<QDate, QDate>>& period() const { return period_; }
    // Forgets what was read for one area, so its next columns are read afresh.
    void forgetArea(const QString& letter);

    // The columns of the given channels of one area, reading those not held yet in one statement.
    // Throws DatabaseError.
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
