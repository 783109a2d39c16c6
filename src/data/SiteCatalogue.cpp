#include "data/SiteCatalogue.h"

#include "data/QueryRunner.h"
#include "data/Statements.h"

#include <algorithm>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <vector>

namespace {

template <typename Row, typename Match> std::optional<Row> firstWhere(const QList<Row>& rows, Match match) {
    const auto found = std::find_if(rows.cbegin(), rows.cend(), match);
    if (found == rows.cend())
        return std::nullopt;
    return *found;
}

QString text(const QSqlQuery& query, const char16_t* field) {
    return query.value(QString::fromUtf16(field)).toString();
}

AreaRow areaRow(const QSqlQuery& q) {
    return AreaRow{text(q, u"ID"), text(q, u"지역")};
}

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

// Fills a table's cache from one result set of a batch, unless the rows ended in an error.
template <typename Row>
std::function<void(QSqlQuery&)> intoCache(std::optional<QList<Row>>& cache, Row (*read)(const QSqlQuery&)) {
    return [&cache, read](QSqlQuery& query) {
        QList<Row> rows;
        while (query.next())
            rows.append(read(query));
        if (!query.lastError().isValid())
            cache = std::move(rows);
    };
}

} // namespace

SiteCatalogue::SiteCatalogue(QSqlDatabase sensorId, Tables known)
    : db_(std::move(sensorId)), tables_(std::move(known)) {}

SiteCatalogue::Tables SiteCatalogue::tables() const {
    return tables_;
}

namespace {
template <typename Row>
void keepFirst(std::optional<QList<Row>>& mine, const std::optional<QList<Row>>& read) {
    if (!mine && read)
        mine = read;
}
} // namespace

void SiteCatalogue::adopt(const Tables& read) {
    keepFirst(tables_.areas, read.areas);
    keepFirst(tables_.types, read.types);
    keepFirst(tables_.positions, read.positions);
    keepFirst(tables_.names, read.names);
    keepFirst(tables_.channels, read.channels);
}

template <typename Row>
const QList<Row>& SiteCatalogue::load(std::optional<QList<Row>>& cache, const QString& statement,
                                      const std::function<Row(const QSqlQuery&)>& read) const {
    if (!cache) {
        ++statements_;
        cache = withReconnect(db_, [&] {
            QList<Row> rows;
            forEachRow(
                db_, statement, {}, [&](const QSqlQuery& query) { rows.append(read(query)); }, statement);
            return rows;
        });
    }
    return *cache;
}

const QList<AreaRow>& SiteCatalogue::areas() const {
    return load<AreaRow>(tables_.areas, Statements::allAreas, &areaRow);
}

const QList<SensorTypeRow>& SiteCatalogue::sensorTypes() const {
    return load<SensorTypeRow>(tables_.types, Statements::allSensorTypes, &sensorTypeRow);
}

const QList<PositionRow>& SiteCatalogue::positions() const {
    return load<PositionRow>(tables_.positions, Statements::allPositions, &positionRow);
}

const QList<SensorNameRow>& SiteCatalogue::sensorNames() const {
    return load<SensorNameRow>(tables_.names, Statements::allSensorNames, &sensorNameRow);
}

void SiteCatalogue::readLookupTables() const {
    QStringList statements;
    std::vector<std::function<void(QSqlQuery&)>> fromBatch;
    std::vector<std::function<void()>> alone;
    if (!tables_.areas) {
        statements << Statements::allAreas;
        fromBatch.push_back(intoCache(tables_.areas, &areaRow));
        alone.push_back([this] { areas(); });
    }
    if (!tables_.types) {
        statements << Statements::allSensorTypes;
        fromBatch.push_back(intoCache(tables_.types, &sensorTypeRow));
        alone.push_back([this] { sensorTypes(); });
    }
    if (!tables_.positions) {
        statements << Statements::allPositions;
        fromBatch.push_back(intoCache(tables_.positions, &positionRow));
        alone.push_back([this] { positions(); });
    }
    if (!tables_.names) {
        statements << Statements::allSensorNames;
        fromBatch.push_back(intoCache(tables_.names, &sensorNameRow));
        alone.push_back([this] { sensorNames(); });
    }
    if (statements.isEmpty())
        return;
    // In a batch every statement ends with its own terminator.
    QStringList terminated;
    for (const QString& statement : statements)
        terminated << (statement.trimmed().endsWith(QLatin1Char(';')) ? statement
                                                                      : statement + QLatin1Char(';'));
    if (batchOrOneByOne(
            db_, terminated, [&](int i, QSqlQuery& query) { fromBatch[std::size_t(i)](query); },
            [&](int i) { alone[std::size_t(i)](); }))
        ++statements_;
}

const QList<ChannelInfoRow>& SiteCatalogue::channels() const {
    const bool first = !tables_.channels;
    const QList<ChannelInfoRow>& rows =
        load<ChannelInfoRow>(tables_.channels, Statements::allChannels, [](const QSqlQuery& q) {
            return ChannelInfoRow{text(q, u"센서코드"), text(q, u"센서명")};
        });
    // The statement orders by code already, but a server collation need not follow the program's own
    // string order, which the prefix and name searches rely on.
    if (first)
        std::stable_sort(tables_.channels->begin(), tables_.channels->end(),
                         [](const ChannelInfoRow& a, const ChannelInfoRow& b) { return a.code < b.code; });
    return rows;
}

std::optional<AreaRow> SiteCatalogue::areaById(const QString& id) const {
    return firstWhere(areas(), [&](const AreaRow& row) { return row.id == id; });
}

std::optional<AreaRow> SiteCatalogue::areaByName(const QString& name) const {
    return firstWhere(areas(), [&](const AreaRow& row) { return row.name == name; });
}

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

std::optional<SensorNameRow> SiteCatalogue::sensorName(const QString& areaId, const QString& name,
                                                       int typeId) const {
    return firstWhere(sensorNames(), [&](const SensorNameRow& row) {
        return row.areaId == areaId && row.name == name && row.typeId == typeId;
    });
}

std::optional<ChannelInfoRow> SiteCatalogue::channel(const QString& code) const {
    const QList<ChannelInfoRow>& rows = channels();
    const auto found =
        std::lower_bound(rows.cbegin(), rows.cend(), code,
                         [](const ChannelInfoRow& row, const QString& c) { return row.code < c; });
    if (found == rows.cend() || found->code != code)
        return std::nullopt;
    return *found;
}

QList<ChannelInfoRow> SiteCatalogue::channelsWithPrefix(const QString& prefix) const {
    const QList<ChannelInfoRow>& rows = channels();
    auto it = std::lower_bound(rows.cbegin(), rows.cend(), prefix,
                               [](const ChannelInfoRow& row, const QString& p) { return row.code < p; });
    QList<ChannelInfoRow> found;
    for (; it != rows.cend() && it->code.startsWith(prefix); ++it)
        found.append(*it);
    return found;
}
