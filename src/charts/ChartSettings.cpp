#include "charts/ChartSettings.h"

#include "charts/ChartLogic.h"
#include "data/DatabaseError.h"
#include "data/Statements.h"
#include "platform/IniFile.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kRange = QStringLiteral("ChartRange");
const QString kVMax = QStringLiteral("VMax");
const QString kVMin = QStringLiteral("VMin");
const QString kMTime = QStringLiteral("MTime");

QString colorSection(const QString& letter) {
    return letter + QStringLiteral("Series Color");
}
} // namespace

ChartRange loadChartRange(const QString& iniPath, double axisMinimum, double axisMaximum) {
    IniFile ini(iniPath);
    if (!ini.contains(kRange, kVMax)) {
        const ChartRange first;
        saveChartRange(iniPath, first);
        return first;
    }
    ChartRange range;
    range.vMin = ChartLogic::readDecimal(ini.value(kRange, kVMin), axisMinimum);
    range.vMax = ChartLogic::readDecimal(ini.value(kRange, kVMax), axisMaximum);
    range.mTime = int(ChartLogic::readWhole(ini.value(kRange, kMTime), 60));
    return range;
}

void saveChartRange(const QString& iniPath, const ChartRange& range) {
    IniFile ini(iniPath);
    ini.setValue(kRange, kVMax, ChartLogic::decimalText(range.vMax));
    ini.setValue(kRange, kVMin, ChartLogic::decimalText(range.vMin));
    ini.setValue(kRange, kMTime, QString::number(range.mTime));
    ini.save();
}

struct SeriesColors::Data {
    explicit Data(const QString& path) : ini(path) {}
    IniFile ini;
    bool dirty = false;
};

SeriesColors::SeriesColors(const QString& iniPath) : data_(new Data(iniPath)) {}

SeriesColors::~SeriesColors() {
    delete data_;
}

QColor SeriesColors::colorFor(const QString& areaLetter, const QString& code) {
    const QColor fresh = ChartLogic::randomColor();
    const QString section = colorSection(areaLetter);
    if (data_->ini.contains(section, code))
        return ChartLogic::colorFromNumber(
            ChartLogic::readWhole(data_->ini.value(section, code), ChartLogic::colorNumber(fresh)));
    setColor(areaLetter, code, fresh);
    return fresh;
}

void SeriesColors::setColor(const QString& areaLetter, const QString& code, const QColor& color) {
    data_->ini.setValue(colorSection(areaLetter), code, QString::number(ChartLogic::colorNumber(color)));
    data_->dirty = true;
}

bool SeriesColors::save(QString* error) {
    if (!data_->dirty)
        return true;
    data_->dirty = false;
    return data_->ini.save(error);
}

std::vector<SensorTypeSettings> loadChartSensorTypes(const QSqlDatabase& sensorId) {
    QSqlQuery query(sensorId);
    query.setForwardOnly(true);
    if (!query.exec(Statements::chartSensorTypes))
        throw DatabaseError(QStringLiteral("Sensor_Type"), query.lastError());
    std::vector<SensorTypeSettings> types;
    while (query.next()) {
        SensorTypeSettings t;
        t.id = query.value(QStringLiteral("ID")).toInt();
        t.type = query.value(QStringLiteral("Type")).toString();
        t.vMin = query.value(QStringLiteral("VMin")).toDouble();
        t.vMax = query.value(QStringLiteral("VMax")).toDouble();
        t.mTime = query.value(QStringLiteral("MTime")).toInt();
        t.limit = query.value(QStringLiteral("Limit")).toDouble();
        t.etc = query.value(QStringLiteral("ETC")).toInt();
        t.unit = query.value(QStringLiteral("Unit")).toString();
        types.push_back(t);
    }
    return types;
}
