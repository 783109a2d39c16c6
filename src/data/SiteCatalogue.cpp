/*
 * Reads five catalogue tables of the site (areas, sensor types, positions, sensor names and
 * channels) into one const snapshot and answers lookups from it. read hands the tables' statements
 * to batchOrOneByOne, with a reader for each batch result and a reader for one table alone. Each
 * table read to its end without error is kept; any other stays unset, and the first failure is
 * stored. An accessor on an unset table throws that failure, so a partial catalogue still serves
 * the tables it has. Channel lookups binary-search the code-sorted channel list that the
 * constructor prepares.
 */
#include "data/SiteCatalogue.h"

#include "data/QueryRunner.h"
#include "data/Statements.h"
#include "data/WatchedQuery.h"

#include <algorithm>
#include <functional>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <vector>

namespace {

// Returns a copy of the first matching row, so with duplicate keys the earliest in table order
// wins; empty when no row matches.
template <typename Row, typename Match> std::optional<Row> firstWhere(const QList<Row>& rows, Match match) {
    const auto found = std::find_if(rows.cbegin(), rows.cend(), match);
    if (found == rows.cend())
        return std::nullopt;
    return *found;
}

// Field names are given as UTF-16 literals because several column names are Korean.
QString text(const QSqlQuery& query, const char16_t* field) {
    return query.value(QString::fromUtf16(field)).toString();
}

AreaRow areaRow(const QSqlQuery& q) {
    return AreaRow{text(q, u"ID"), text(q, u"지역")};
}

// A missing or NULL field converts to 0 or an empty text rather than failing.
SensorTypeRow sensorTypeRow(const QSqlQuery& q) {
    SensorTypeRow t;
    t.id = q.value(QStringLiteral("ID")).toInt();
    t.type = text(q, u"Type");
    t.count = q.value(QStringLiteral("Count")).toInt();
    t.vMin = q.value(QStringLiteral("VMin")).toDouble();
    t.vMax = q.value(QStringLiteral("VMax")).toDouble();
    t.mTime = q.value(QStringLiteral("MTime")).toInt();
    t.limit = q.value(QStringLiteral("Limit")).toDouble();
    t.etc = q.value(QStringLiteral("ETC")).toInt();
    t.unit = text(q, u"Unit");
    return t;
}

PositionRow positionRow(const QSqlQuery& q) {
    return PositionRow{q.value(QStringLiteral("ID")).toInt(), text(q, u"Name")};
}

SensorNameRow sensorNameRow(const QSqlQuery& q) {
    return SensorNameRow{q.value(QStringLiteral("ID")).toInt(), text(q, u"지역_ID"), text(q, u"센서명"),
                         q.value(QString::fromUtf16(u"센서타입_ID")).toInt()};
}

// Steps to the end of the result. A row error stops next() and shows in lastError, which the
// caller checks.
template <typename Row> QList<Row> rowsFrom(QSqlQuery& query, Row (*read)(const QSqlQuery&)) {
    QList<Row> rows;
    while (query.next())
        rows.append(read(query));
    return rows;
}

ChannelInfoRow channelRow(const QSqlQuery& q) {
    return ChannelInfoRow{text(q, u"센서코드"), text(q, u"센서명")};
}

// One catalogue table: its statement and where its rows go.
struct TableRead {
    QString statement;
    std::function<void(QSqlQuery&)> keep; // from a result set read to its end without an error
};

// keep holds into by reference, so the Tables it fills must outlive the returned TableRead; in
// read, both are locals. Rows read before an error are dropped, leaving the table unset.
template <typename Row>
TableRead tableRead(const QString& statement, std::optional<QList<Row>>& into,
                    Row (*read)(const QSqlQuery&)) {
    return {statement, [&into, read](QSqlQuery& query) {
                QList<Row> rows = rowsFrom(query, read);
                if (!query.lastError().isValid())
                    into = std::move(rows);
            }};
}

// "SELECT 1" gets "SELECT 1;". "SELECT 1; " already ends in one and is returned unchanged,
// trailing space included.
QString terminated(const QString& statement) {
    // In a batch every statement ends with its own terminator.
    return statement.trimmed().endsWith(QLatin1Char(';')) ? statement : statement + QLatin1Char(';');
}

// Empty text marks that nothing failed; rowsOf then throws its own generic message for a table
// that is still missing.
const DatabaseError kNothingUnread{QString()};

} // namespace

SiteCatalogue::SiteCatalogue(DatabaseError unread) : unread_(std::move(unread)) {}

// Only the channels are sorted; the other tables keep the order the statements returned.
SiteCatalogue::SiteCatalogue(Tables tables, DatabaseError unread)
    : tables_(std::move(tables)), unread_(std::move(unread)) {
    // The statement orders by code already, but a server collation need not follow the program's own
    // string order, which the prefix and name searches rely on.
    if (tables_.channels)
        std::stable_sort(tables_.channels->begin(), tables_.channels->end(),
                         [](const ChannelInfoRow& a, const ChannelInfoRow& b) { return a.code < b.code; });
}

std::shared_ptr<const SiteCatalogue> SiteCatalogue::read(const QSqlDatabase& sensorId) {
    Tables tables;
    const std::vector<TableRead> reads{
        tableRead(Statements::allAreas, tables.areas, &areaRow),
        tableRead(Statements::allSensorTypes, tables.types, &sensorTypeRow),
        tableRead(Statements::allPositions, tables.positions, &positionRow),
        tableRead(Statements::allSensorNames, tables.names, &sensorNameRow),
        tableRead(Statements::allChannels, tables.channels, &channelRow),
    };
    // Each statement is terminated so that the batch is one text of separate statements; the
    // one-by-one reader runs the statement as written.
    QStringList statements;
    for (const TableRead& read : reads)
        statements << terminated(read.statement);
    // Only the first failure is kept; later tables are still tried, and their own errors are
    // dropped.
    std::optional<DatabaseError> firstFailure;
    try {
        // Results arrive by statement index, and reads has the same order as statements, so index
        // i maps back to its table.
        batchOrOneByOne(
            sensorId, statements, [&](int i, QSqlQuery& query) { reads[std::size_t(i)].keep(query); },
            [&](int i) {
                const TableRead& read = reads[std::size_t(i)];
                try {
                    // Each table read alone goes through withReconnect with a watched query.
                    // Errors are checked again after keep, because an error while reading rows
                    // only leaves the table unset.
                    withReconnect(sensorId, [&] {
                        WatchedQuery watched(sensorId);
                        QSqlQuery& query = watched.query();
                        if (!watched.run(read.statement, {}))
                            throw DatabaseError(read.statement, query.lastError());
                        read.keep(query);
                        if (query.lastError().isValid())
                            throw DatabaseError(read.statement, query.lastError());
                        return true;
                    });
                } catch (const DatabaseError& error) {
                    // The other tables are still read: a site without, say, its positions keeps its areas.
                    if (!firstFailure)
                        firstFailure = error;
                }
            });
    } catch (const DatabaseError& error) {
        // A timeout: the server did not answer, and reading the tables one by one would wait as long again
        // for each of them.
        firstFailure = error;
    }
    // Built even when every table failed: the snapshot then holds no tables, and each accessor
    // throws the stored failure.
    return std::make_shared<const SiteCatalogue>(std::move(tables), firstFailure.value_or(kNothingUnread));
}

// True only when all five tables were read.
bool SiteCatalogue::isComplete() const {
    return tables_.areas && tables_.types && tables_.positions && tables_.names && tables_.channels;
}

// Throws the stored failure, or a fixed Korean message when none was stored, so callers get a
// DatabaseError instead of an empty list.
template <typename Row>
const QList<Row>& SiteCatalogue::rowsOf(const std::optional<QList<Row>>& table) const {
    if (!table)
        throw unread_.text.isEmpty() ? DatabaseError(QStringLiteral("센서 정보를 읽지 못했습니다."))
                                     : unread_;
    return *table;
}

const QList<AreaRow>& SiteCatalogue::areas() const {
    return rowsOf(tables_.areas);
}

const QList<SensorTypeRow>& SiteCatalogue::sensorTypes() const {
    return rowsOf(tables_.types);
}

const QList<PositionRow>& SiteCatalogue::positions() const {
    return rowsOf(tables_.positions);
}

const QList<SensorNameRow>& SiteCatalogue::sensorNames() const {
    return rowsOf(tables_.names);
}

const QList<ChannelInfoRow>& SiteCatalogue::channels() const {
    return rowsOf(tables_.channels);
}

std::optional<AreaRow> SiteCatalogue::areaById(const QString& id) const {
    return firstWhere(areas(), [&](const AreaRow& row) { return row.id == id; });
}

std::optional<AreaRow> SiteCatalogue::areaByName(const QString& name) const {
    return firstWhere(areas(), [&](const AreaRow& row) { return row.name == name; });
}

// Sorts a copy by the text id, so "10" comes before "9"; equal ids keep catalogue order.
QList<AreaRow> SiteCatalogue::areasInIdOrder() const {
    QList<AreaRow> rows = areas();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AreaRow& a, const AreaRow& b) { return a.id < b.id; });
    return rows;
}

std::optional<SensorTypeRow> SiteCatalogue::sensorTypeById(int id) const {
    return firstWhere(sensorTypes(), [&](const SensorTypeRow& row) { return row.id == id; });
}

std::optional<SensorTypeRow> SiteCatalogue::sensorTypeByName(const QString& type) const {
    return firstWhere(sensorTypes(), [&](const SensorTypeRow& row) { return row.type == type; });
}

// Keeps the types whose count is non-zero, negative counts included, sorted by numeric id.
QList<SensorTypeRow> SiteCatalogue::installedSensorTypes() const {
    QList<SensorTypeRow> rows;
    for (const SensorTypeRow& row : sensorTypes())
        if (row.count != 0)
            rows.append(row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SensorTypeRow& a, const SensorTypeRow& b) { return a.id < b.id; });
    return rows;
}

std::optional<PositionRow> SiteCatalogue::positionById(int id) const {
    return firstWhere(positions(), [&](const PositionRow& row) { return row.id == id; });
}

std::optional<PositionRow> SiteCatalogue::positionByName(const QString& name) const {
    return firstWhere(positions(), [&](const PositionRow& row) { return row.name == name; });
}

// Area, name and type must all match; the first such row wins.
std::optional<SensorNameRow> SiteCatalogue::sensorName(const QString& areaId, const QString& name,
                                                       int typeId) const {
    return firstWhere(sensorNames(), [&](const SensorNameRow& row) {
        return row.areaId == areaId && row.name == name && row.typeId == typeId;
    });
}

// Binary search over the sorted channels: lower_bound finds the first code not less than the key,
// which is a hit only when it is equal.
std::optional<ChannelInfoRow> SiteCatalogue::channel(const QString& code) const {
    const QList<ChannelInfoRow>& rows = channels();
    const auto found =
        std::lower_bound(rows.cbegin(), rows.cend(), code,
                         [](const ChannelInfoRow& row, const QString& c) { return row.code < c; });
    if (found == rows.cend() || found->code != code)
        return std::nullopt;
    return *found;
}

// Codes sharing a prefix sit together in sorted order, starting at the first code not less than
// the prefix. "A20" collects "A2011011" and "A2012011" and stops at the first code without that
// prefix. An empty prefix returns every channel.
QList<ChannelInfoRow> SiteCatalogue::channelsWithPrefix(const QString& prefix) const {
    const QList<ChannelInfoRow>& rows = channels();
    auto it = std::lower_bound(rows.cbegin(), rows.cend(), prefix,
                               [](const ChannelInfoRow& row, const QString& p) { return row.code < p; });
    QList<ChannelInfoRow> found;
    for (; it != rows.cend() && it->code.startsWith(prefix); ++it)
        found.append(*it);
    return found;
}
