#pragma once

#include "data/DatabaseError.h"

#include <memory>
#include <optional>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// One row of table Area.
struct AreaRow {
    QString id;   // one capital letter
    QString name; // 지역
};

// One row of table Sensor_Type.
struct SensorTypeRow {
    int id = 0;
    QString type;
    int count = 0;
    double vMin = 0;
    double vMax = 0;
    int mTime = 0;
    double limit = 0;
    int etc = 0;
    QString unit;
};

// One row of table Position_Name.
struct PositionRow {
    int id = 0;
    QString name;
};

// One row of table Sensor_Name.
struct SensorNameRow {
    int id = 0;
    QString areaId;
    QString name;
    int typeId = 0;
};

// One row of table Sensor_Info: a channel's sensor code and the name shown for it.
struct ChannelInfoRow {
    QString code;
    QString name;
};

// The site's catalogue (database Sensor_ID), read whole in one go and then never changed: windows and
// tasks on any thread share one snapshot and ask their questions of memory, never of the server. A lookup
// finds the first row in the table's order, as a one-row query of the table would. A table that could
// not be read answers every question about it with the read's error (DatabaseError); the others answer.
class SiteCatalogue {
public:
    // The tables as read; a table that could not be read stays empty (nullopt).
    struct Tables {
        std::optional<QList<AreaRow>> areas;
        std::optional<QList<SensorTypeRow>> types;
        std::optional<QList<PositionRow>> positions;
        std::optional<QList<SensorNameRow>> names;
        std::optional<QList<ChannelInfoRow>> channels; // in the program's string order
    };

    // A catalogue with nothing read: every question is answered with `unread`.
    explicit SiteCatalogue(DatabaseError unread);
    // A catalogue of these tables; a table missing among them is answered with `unread`.
    SiteCatalogue(Tables tables, DatabaseError unread);

    // Reads every table of the catalogue database: on a server as one request (one batch with a result
    // set per table); where the batch fails, table by table, each with its own reconnect. A table that
    // fails is answered with its error; a timeout (the server did not answer) fails every table unread.
    static std::shared_ptr<const SiteCatalogue> read(const QSqlDatabase& sensorId);

    const Tables& tables() const { return tables_; }
    // Whether every table was read.
    bool isComplete() const;
    // The error of the first table that could not be read (its text empty when all were read).
    const DatabaseError& unreadError() const { return unread_; }

    const QList<AreaRow>& areas() const;
    const QList<SensorTypeRow>& sensorTypes() const;
    const QList<PositionRow>& positions() const;
    const QList<SensorNameRow>& sensorNames() const;
    // Sorted by code in the program's own string order.
    const QList<ChannelInfoRow>& channels() const;

    std::optional<AreaRow> areaById(const QString& id) const;
    std::optional<AreaRow> areaByName(const QString& name) const;
    // The areas sorted by ID (stable), as the windows list them.
    QList<AreaRow> areasInIdOrder() const;
    std::optional<SensorTypeRow> sensorTypeById(int id) const;
    std::optional<SensorTypeRow> sensorTypeByName(const QString& type) const;
    // Installed types (Count not 0) in type-number order.
    QList<SensorTypeRow> installedSensorTypes() const;
    std::optional<PositionRow> positionById(int id) const;
    std::optional<PositionRow> positionByName(const QString& name) const;
    std::optional<SensorNameRow> sensorName(const QString& areaId, const QString& name, int typeId) const;
    std::optional<ChannelInfoRow> channel(const QString& code) const;
    // The channels whose codes begin with the prefix, in code order.
    QList<ChannelInfoRow> channelsWithPrefix(const QString& prefix) const;

private:
    template <typename Row> const QList<Row>& rowsOf(const std::optional<QList<Row>>& table) const;

    Tables tables_;
    DatabaseError unread_;
};
