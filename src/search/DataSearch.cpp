#include "search/DataSearch.h"

#include "data/AreaLetters.h"
#include "data/DatabaseError.h"
#include "data/SqlDialect.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace {

QSqlQuery runCatalogue(const QSqlDatabase& db, const QString& statement, const QString& parameter = {},
                       const QVariant& value = {}) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw DatabaseError(statement, query.lastError());
    if (!parameter.isEmpty())
        query.bindValue(parameter, value);
    if (!query.exec())
        throw DatabaseError(statement, query.lastError());
    return query;
}

} // namespace

DataSearch::DataSearch(QSqlDatabase catalogue, QSqlDatabase readings, const SqlDialect& dialect)
    : catalogue_(std::move(catalogue)), readings_(std::move(readings)), dialect_(dialect) {}

QString DataSearch::tableNameOfArea(const QString& areaName) const {
    QSqlQuery query = runCatalogue(catalogue_, Statements::areaByName, QStringLiteral(":Area"), areaName);
    if (!query.next())
        throw DatabaseError(QStringLiteral("지역을 찾을 수 없습니다: %1").arg(areaName));
    return areaTableName(query.value(QStringLiteral("ID")).toString());
}

TypeChoice DataSearch::typeChoice(const SearchRequest& request) const {
    QSqlQuery query = runCatalogue(catalogue_, Statements::sensorTypeByNameSearch, QStringLiteral(":TPY"),
                                   request.typeName);
    // A type name that the catalogue does not know stands for type number 0, as "All" does.
    const int type = query.next() ? query.value(QStringLiteral("ID")).toInt() : 0;
    return TypeChoice{request.allTypes, type};
}

QList<CatalogueChannel> DataSearch::catalogue() const {
    QSqlQuery query = runCatalogue(catalogue_, Statements::allChannels);
    QList<CatalogueChannel> rows;
    while (query.next())
        rows.append({query.value(QStringLiteral("센서코드")).toString(),
                     query.value(QStringLiteral("센서명")).toString()});
    // The statement orders by code already; the binary search of catalogueName needs exactly the
    // program's own string order, which a server collation need not follow.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CatalogueChannel& a, const CatalogueChannel& b) { return a.code < b.code; });
    return rows;
}

SearchResult DataSearch::run(const SearchRequest& request) const {
    const QString table = tableNameOfArea(request.areaName);
    const TypeChoice choice = typeChoice(request);
    const QList<CatalogueChannel> rows = catalogue();

    const QStringList fields = readFieldNames(readings_, Statements::readingFields(dialect_, table));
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
