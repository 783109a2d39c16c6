/*
 * Builds the demo Sensor_ID SQLite file inside a single BEGIN/COMMIT: it first creates five
 * tables, then fills them from the demo layout lists. The steps run in order, because the tables
 * must exist before the writers insert into them. Each writer prepares one insert and binds new
 * values for every row.
 */
#include "demo/DemoCatalogue.h"

#include "demo/DemoLayout.h"
#include "demo/DemoSqlite.h"

namespace demo {
namespace {

// "Limit" is quoted because LIMIT is an SQL keyword. Sensor_Name's key is area, type and point
// together, so a point number can repeat across areas, as water level point 3 does in C and F.
void createTables(SqliteFile& db) {
    db.exec(QStringLiteral(
        "CREATE TABLE Area (ID TEXT PRIMARY KEY, 지역 TEXT NOT NULL);"
        "CREATE TABLE Position_Name (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL);"
        "CREATE TABLE Sensor_Type (ID INTEGER PRIMARY KEY, Type TEXT NOT NULL, Count INTEGER,"
        " VMin REAL, VMax REAL, MTime INTEGER, \"Limit\" REAL, ETC INTEGER, Unit TEXT);"
        "CREATE TABLE Sensor_Name (ID INTEGER NOT NULL, 지역_ID TEXT NOT NULL, 센서명 TEXT NOT NULL,"
        " 센서타입_ID INTEGER NOT NULL, PRIMARY KEY (지역_ID, 센서타입_ID, ID));"
        "CREATE TABLE Sensor_Info (센서코드 TEXT PRIMARY KEY, 센서명 TEXT NOT NULL);"));
}

void writeAreas(SqliteFile& db) {
    SqliteStatement insert(db, QStringLiteral("INSERT INTO Area VALUES (?, ?)"));
    for (const AreaInfo& area : areas()) {
        insert.bindText(1, area.id);
        insert.bindText(2, area.caption);
        insert.run();
    }
}

// This single row carries kPositionId, the same position that sensorCode puts into every channel
// code.
void writePosition(SqliteFile& db) {
    SqliteStatement insert(db, QStringLiteral("INSERT INTO Position_Name VALUES (?, ?)"));
    insert.bindInt(1, kPositionId);
    insert.bindText(2, QString::fromLatin1(kPositionName));
    insert.run();
}

// Count is computed rather than stored in the layout; for water levels it is 3 in C, 1 in F and 2
// in G, which gives 6.
void writeTypes(SqliteFile& db) {
    SqliteStatement insert(db, QStringLiteral("INSERT INTO Sensor_Type VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const SensorTypeInfo& type : sensorTypes()) {
        insert.bindInt(1, type.id);
        insert.bindText(2, type.name);
        insert.bindInt(3, sensorCount(type.id));
        insert.bindReal(4, type.vMin);
        insert.bindReal(5, type.vMax);
        insert.bindInt(6, type.mTime);
        insert.bindReal(7, type.limit);
        insert.bindInt(8, type.etc);
        insert.bindText(9, type.unit);
        insert.run();
    }
}

// Sensor_Info holds one row per channel, not per sensor: an inclinometer level adds two codes (X,
// Y) and a load cell adds four (R, a, b, c), each keyed by its unique sensor code.
void writeSensors(SqliteFile& db) {
    SqliteStatement sensor(db, QStringLiteral("INSERT INTO Sensor_Name VALUES (?, ?, ?, ?)"));
    SqliteStatement channel(db, QStringLiteral("INSERT INTO Sensor_Info VALUES (?, ?)"));
    for (const SensorInfo& info : sensors()) {
        sensor.bindInt(1, info.point);
        sensor.bindText(2, info.area);
        sensor.bindText(3, info.name);
        sensor.bindInt(4, info.type);
        sensor.run();
        for (const ChannelInfo& c : info.channels) {
            channel.bindText(1, c.code);
            channel.bindText(2, c.name);
            channel.run();
        }
    }
}

} // namespace

void writeCatalogue(const QString& path) {
    SqliteFile db(path);
    db.exec(QStringLiteral("BEGIN"));
    createTables(db);
    writeAreas(db);
    writePosition(db);
    writeTypes(db);
    writeSensors(db);
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace demo
