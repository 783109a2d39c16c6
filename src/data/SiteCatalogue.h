#pragma once

#include <functional>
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

// The site's catalogue (database Sensor_ID). Each table is read whole, in one statement, the first time
// it is needed, and kept: a window asks its questions of memory instead of the server. A lookup finds the
// first row in the table's order, as a one-row query of the table would. Reads throw DatabaseError.
class SiteCatalogue {
public:
    // The tables read so far: a catalogue on another thread starts from them and hands back what it read.
    struct Tables {
        std::optional<QList<AreaRow>> areas;
        std::optional<QList<SensorTypeRow>> types;
        std::optional<QList<PositionRow>> positions;
        std::optional<QList<SensorNameRow>> names;
        std::optional<QList<ChannelInfoRow>> channels; // in the program's string order
    };

    explicit SiteCatalogue(QSqlDatabase sensorId, Tables known = {});

    Tables tables() const;
    // Keeps the tables of `read` that this catalogue has not read itself yet.
    void adopt(const Tables& read);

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

    // Reads those of the areas, sensor types, positions and sensor names (what turns a tree path into a
    // sensor code) not read yet, on a server as one request. Throws DatabaseError as their reads do.
    void readLookupTables() const;

    // How many statements the catalogue has run so far.
    int statementsRun() const { return statements_; }

private:
    template <typename Row>
    const QList<Row>& load(std::optional<QList<Row>>& cache, const QString& statement,
                           const std::function<Row(const class QSqlQuery&)>& read) const;

    QSqlDatabase db_;
    mutable Tables tables_;
    mutable int statements_ = 0;
};
