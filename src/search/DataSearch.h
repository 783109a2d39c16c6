#pragma once

#include "data/ColumnReader.h"
#include "data/Statements.h"
#include "search/SearchChannels.h"

#include <memory>
#include <QDate>
#include <QSqlDatabase>
#include <QString>

class SqlDialect;
class TaskControl;

// What the user asked for in the search window.
struct SearchRequest {
    QString areaName;
    QString typeName;     // the text of the type list
    bool allTypes = true; // the type list shows its first entry, "All"
    QDate start;
    QDate end; // inclusive: readings up to and including 00:00 of the next day
};

// A search result: the readings in columns (날짜 first) and, per reading column, its code and heading.
struct SearchResult {
    enum class Outcome { Found, NoChannels };
    Outcome outcome = Outcome::NoChannels;
    QList<Statements::ChannelColumn> channels;
    ReadingColumns readings;
};

// Everything a search takes from the catalogue and the session, copied so that it can run on any
// thread: the area's table, the type choice, the channel catalogue, the period and the site's dialect.
struct SearchPlan {
    QString table;
    TypeChoice choice;
    QList<CatalogueChannel> catalogue;
    QDate start;
    QDate end;
    std::shared_ptr<const SqlDialect> dialect;
};

// The search of the data window, without widgets: learns the columns of the area's reading table, picks
// the channels of the chosen type and reads their readings over the period. Throws DatabaseError.
namespace DataSearch {

// Reads the catalogue for a search; the window does it on its own thread before the search starts.
SearchPlan plan(const SiteCatalogue& catalogue, const SearchRequest& request, const SqlDialect& dialect);
// Runs a planned search on a connection of the calling thread. With a task the statements give up as
// soon as it is cancelled (TaskCancelled) and the task hears which step runs.
SearchResult run(const SearchPlan& plan, const QSqlDatabase& readings, TaskControl* task = nullptr);

} // namespace DataSearch
