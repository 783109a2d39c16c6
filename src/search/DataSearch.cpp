#include "search/DataSearch.h"

#include "data/AreaLetters.h"
#include "data/DatabaseError.h"
#include "data/ReadingQueries.h"
#include "data/SqlDialect.h"

#include <QDateTime>

DataSearch::DataSearch(const SiteCatalogue& catalogue, QSqlDatabase readings, const SqlDialect& dialect)
    : catalogue_(catalogue), readings_(std::move(readings)), dialect_(dialect) {}

QString DataSearch::tableNameOfArea(const QString& areaName) const {
    const std::optional<AreaRow> area = catalogue_.areaByName(areaName);
    if (!area)
        throw DatabaseError(QStringLiteral("지역을 찾을 수 없습니다: %1").arg(areaName));
    return areaTableName(area->id);
}

TypeChoice DataSearch::typeChoice(const SearchRequest& request) const {
    // A type name that the catalogue does not know stands for type number 0, as "All" does.
    const std::optional<SensorTypeRow> type = catalogue_.sensorTypeByName(request.typeName);
    return TypeChoice{request.allTypes, type ? type->id : 0};
}

QList<CatalogueChannel> DataSearch::catalogueChannels() const {
    return catalogue_.channels();
}

SearchResult DataSearch::run(const SearchRequest& request) const {
    const QString table = tableNameOfArea(request.areaName);
    const TypeChoice choice = typeChoice(request);
    const QList<CatalogueChannel> rows = catalogueChannels();

    const QStringList fields = ReadingQueries::tableFields(readings_, dialect_, table);
    const ChannelSelection selection = chooseChannels(fields, rows, choice);
    if (!selection.error.isEmpty())
        throw DatabaseError(selection.error);
    SearchResult result;
    if (selection.channels.isEmpty())
        return result;

    const QDateTime from(request.start, QTime(0, 0));
    const QDateTime to(request.end.addDays(1), QTime(0, 0));
    result.readings =
        readReadingColumns(readings_, Statements::searchReadings(dialect_, table, selection.channels),
                           {{QStringLiteral(":STDate"), dialect_.dateTimeParameter(from)},
                            {QStringLiteral(":ENDate"), dialect_.dateTimeParameter(to)}});
    result.channels = selection.channels;
    result.outcome = SearchResult::Outcome::Found;
    return result;
}
