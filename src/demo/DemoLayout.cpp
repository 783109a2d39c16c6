#include "demo/DemoLayout.h"

#include "data/InclinometerLayout.h"
#include "data/SensorCode.h"

#include <stdexcept>

namespace demo {
namespace {

constexpr int kInclinometer = 20;
constexpr int kStrain = 3;
constexpr int kWaterLevel = 5;
constexpr int kLoadCell = 8;

SensorInfo makeSensor(const QString& area, int type, int point, const QString& name) {
    return SensorInfo{area, type, point, name, {}};
}

void addChannel(SensorInfo& sensor, int digit, const QString& name) {
    sensor.channels.append({sensorCode(sensor.area, sensor.type, sensor.point, digit), name});
}

// One string of levels from the top. The leaf text names the level by its depth; the X and Y channel
// names differ only in the axis letter, so a Y name is its X name with "X" turned into "Y".
void addInclinometer(QList<SensorInfo>& out, const QString& area, const QString& string) {
    for (int point = 1; point <= InclinometerLayout::kLevels; ++point) {
        const QString depth =
            QStringLiteral("%1").arg(InclinometerLayout::levelDepthMetres(point), 2, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("%1_%2%3").arg(string, area, depth);
        SensorInfo sensor = makeSensor(area, kInclinometer, point, name);
        addChannel(sensor, 1, name + QStringLiteral("_X"));
        addChannel(sensor, 2, name + QStringLiteral("_Y"));
        out.append(sensor);
    }
}

void addSingle(QList<SensorInfo>& out, const QString& area, int type, int point, const QString& name) {
    SensorInfo sensor = makeSensor(area, type, point, name);
    addChannel(sensor, 1, name);
    out.append(sensor);
}

void addStrainGauges(QList<SensorInfo>& out, const QString& area, int count) {
    for (int point = 1; point <= count; ++point) {
        addSingle(out, area, kStrain, point,
                  QStringLiteral("변형률_%1%2").arg(area).arg(point, 2, 10, QLatin1Char('0')));
    }
}

// A load cell has three gauges a, b, c (digits 1-3) and their sum R on the combined digit 0.
void addLoadCells(QList<SensorInfo>& out, const QString& area, int count) {
    for (int point = 1; point <= count; ++point) {
        const QString name = QStringLiteral("하중_%1%2").arg(area).arg(point, 2, 10, QLatin1Char('0'));
        SensorInfo sensor = makeSensor(area, kLoadCell, point, name);
        addChannel(sensor, 0, name + QStringLiteral("_R"));
        addChannel(sensor, 1, name + QStringLiteral("_a"));
        addChannel(sensor, 2, name + QStringLiteral("_b"));
        addChannel(sensor, 3, name + QStringLiteral("_c"));
        out.append(sensor);
    }
}

QList<SensorInfo> buildSensors() {
    QList<SensorInfo> out;
    addInclinometer(out, QStringLiteral("A"), QStringLiteral("INC1"));
    addInclinometer(out, QStringLiteral("B"), QStringLiteral("INC2"));

    const QString c = QStringLiteral("C");
    addStrainGauges(out, c, 6);
    addSingle(out, c, kWaterLevel, 1, QStringLiteral("W1_C01"));
    addSingle(out, c, kWaterLevel, 2, QStringLiteral("W1_1_C02"));
    addSingle(out, c, kWaterLevel, 3, QStringLiteral("W2_C03"));
    addLoadCells(out, c, 4);

    addInclinometer(out, QStringLiteral("D"), QStringLiteral("INC1"));
    addInclinometer(out, QStringLiteral("E"), QStringLiteral("INC2"));

    const QString f = QStringLiteral("F");
    addStrainGauges(out, f, 5);
    addSingle(out, f, kWaterLevel, 3, QStringLiteral("W2_F03"));
    addLoadCells(out, f, 6);

    const QString g = QStringLiteral("G");
    addSingle(out, g, kWaterLevel, 1, QStringLiteral("W1_G01"));
    addSingle(out, g, kWaterLevel, 2, QStringLiteral("W1_1_G02"));
    return out;
}

} // namespace

QString sensorCode(const QString& areaId, int typeId, int point, int digit) {
    return SensorCode{areaId.at(0), typeId, kPositionId, point, digit}.toString();
}

const QList<AreaInfo>& areas() {
    static const QList<AreaInfo> list{
        {QStringLiteral("A"), QStringLiteral("출입구1 INC_1")},
        {QStringLiteral("B"), QStringLiteral("출입구1 INC_2")},
        {QStringLiteral("C"), QStringLiteral("출입구1")},
        {QStringLiteral("D"), QStringLiteral("출입구2 INC_1")},
        {QStringLiteral("E"), QStringLiteral("출입구2 INC_2")},
        {QStringLiteral("F"), QStringLiteral("출입구2")},
        {QStringLiteral("G"), QStringLiteral("출입구2 지하수위")},
    };
    return list;
}

// Axis ranges suit a few years of readings; the limit band is symmetric about zero, so for water levels
// (metres below ground, negative) it marks a drawdown deeper than 11 m: the demo's gauges, 4 to 9 m
// below ground, read as normal on the board's level marks.
const QList<SensorTypeInfo>& sensorTypes() {
    static const QList<SensorTypeInfo> list{
        {kStrain, QStringLiteral("변형률계"), SensorKind::Strain, -300, 300, 10080, 200, 3,
         QStringLiteral("με")},
        {kWaterLevel, QStringLiteral("지하수위계"), SensorKind::WaterLevel, -12, 0, 43200, 11, 128 + 4,
         QStringLiteral("m")},
        {kLoadCell, QStringLiteral("하중계"), SensorKind::LoadCell, 0, 100, 43200, 80, 2,
         QStringLiteral("t")},
        {kInclinometer, QStringLiteral("지중경사계"), SensorKind::Inclinometer, -50, 50, 1440, 25, 128 + 5,
         QStringLiteral("mm")},
    };
    return list;
}

const SensorTypeInfo& sensorType(int typeId) {
    for (const SensorTypeInfo& type : sensorTypes()) {
        if (type.id == typeId) {
            return type;
        }
    }
    throw std::out_of_range("unknown sensor type");
}

const QList<SensorInfo>& sensors() {
    static const QList<SensorInfo> list = buildSensors();
    return list;
}

QList<SensorInfo> sensorsOf(const QString& areaId) {
    QList<SensorInfo> out;
    for (const SensorInfo& sensor : sensors()) {
        if (sensor.area == areaId) {
            out.append(sensor);
        }
    }
    return out;
}

int sensorCount(int typeId) {
    int count = 0;
    for (const SensorInfo& sensor : sensors()) {
        count += sensor.type == typeId ? 1 : 0;
    }
    return count;
}

} // namespace demo
