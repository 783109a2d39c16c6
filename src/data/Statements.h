#pragma once

#include <QList>
#include <QString>

class SqlDialect;

// Every statement the program runs, in one place. Values always travel as bound parameters; the
// placeholder names are ASCII because Qt's named placeholders accept nothing else.
namespace Statements {

// Server's database list, one row per database with its name in column "name".
inline const QString databaseList = QStringLiteral("EXEC sp_helpdb;");

// Catalogue (Sensor_ID): whole tables, each read once per session and looked up in memory.
inline const QString allAreas = QStringLiteral("select * from Area");
inline const QString allChannels = QStringLiteral("Select * from Sensor_Info order by 센서코드;");
inline const QString allSensorTypes = QStringLiteral("select * from Sensor_Type order by ID;");
inline const QString allPositions = QStringLiteral("select * from Position_Name;");
inline const QString allSensorNames = QStringLiteral("select * from Sensor_Name;");

// Readings (ST_Data / ST_DataRaw). The area letter comes from the program's own table of letters.
QString wholeAreaInTimeOrder(const QString& letter);
QString inclinometerDates(const QString& letter);

// A channel column and the title it is selected under.
struct ChannelColumn {
    QString code;
    QString title;
};

// Every column of a reading table; only its field list is used, so no row is fetched.
QString readingFields(const SqlDialect& dialect, const QString& tableName);
// 날짜 and the given channels under their titles, for :STDate <= 날짜 <= :ENDate, in time order.
QString searchReadings(const SqlDialect& dialect, const QString& tableName,
                       const QList<ChannelColumn>& columns);
// 날짜 and the given channels, for 날짜 >= :BaseDate (the base reading), in time order.
QString baseReadings(const SqlDialect& dialect, const QString& tableName,
                     const QList<ChannelColumn>& columns);
// 날짜 and the given channels, for :StDateA <= 날짜 < :EdDateA, in time order.
QString periodReadings(const SqlDialect& dialect, const QString& tableName,
                       const QList<ChannelColumn>& columns);
// 날짜 and the given channel columns (no titles), for :STDate <= 날짜 <= :EDDate, in time order.
QString channelPeriod(const SqlDialect& dialect, const QString& tableName, const QStringList& codes);
// 날짜 and the given channel columns of every row of a reading table, in storage order: the whole history
// of the chosen channels ("전체 보기") without fetching the other columns. Rows come back in no
// particular order (normally the order written, which is time order); callers sort them.
QString channelHistory(const SqlDialect& dialect, const QString& tableName, const QStringList& codes);

} // namespace Statements
