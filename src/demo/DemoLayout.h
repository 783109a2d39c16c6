#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fixed layout of the demo installation: its areas, sensor types, sensors and channels. The
// catalogue and the reading tables are both written from this one table, so they cannot disagree.
namespace demo {

inline constexpr int kPositionId = 11;
inline constexpr char kPositionName[] = "Point_A";

enum class SensorKind { Inclinometer, Strain, WaterLevel, LoadCell };

struct AreaInfo {
    QString id;      // "A" .. "G"
    QString caption; // the area's name as the status board and the sensor tree show it
};

struct SensorTypeInfo {
    int id;
    QString name;
    SensorKind kind;
    double vMin;
    double vMax;
    int mTime; // minutes
    double limit;
    int etc; // bit 7 = show points, bits 0-3 = point size
    QString unit;
};

struct ChannelInfo {
    QString code; // 8 characters, also the column name of the reading tables
    QString name; // the channel's name in Sensor_Info
};

struct SensorInfo {
    QString area;
    int type;
    int point;
    QString name; // Sensor_Name.센서명, the text of the sensor tree's leaf
    QList<ChannelInfo> channels;
};

const QList<AreaInfo>& areas();
const QList<SensorTypeInfo>& sensorTypes();
const SensorTypeInfo& sensorType(int typeId);
// Ordered by area, type and point, channels by digit: within an area this is ascending code order.
const QList<SensorInfo>& sensors();
QList<SensorInfo> sensorsOf(const QString& areaId);
int sensorCount(int typeId);

QString sensorCode(const QString& areaId, int typeId, int point, int digit);

} // namespace demo
