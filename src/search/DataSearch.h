#pragma once

#include "data/ColumnReader.h"
#include "data/Statements.h"
#include "search/SearchChannels.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

class SqlDialect;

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

// The search of the data window, without widgets: learns the columns of the area's reading table, picks
// the channels of the chosen type and reads their readings over the period. Throws DatabaseError.
class DataSearch {
public:
    DataSearch(const SiteCatalogue& catalogue, QSqlDatabase readings, const SqlDialect& dialect);

    SearchResult run(const SearchRequest& request) const;

    // The pieces of run(), for callers that want them alone.
    QString tableNameOfArea(const QString& areaName) const;
    TypeChoice typeChoice(const SearchRequest& request) const;
    QList<CatalogueChannel> catalogueChannels() const;

private:
    const SiteCatalogue& catalogue_;
    QSqlDatabase readings_;
    const SqlDialect& dialect_;
};
