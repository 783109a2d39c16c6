/*
 * Keeps the chart window's settings in an INI file: the value-axis range and time span under
 * "ChartRange", and each channel's series colour under a section named after its area letter.
 * loadChartRange seeds the file on first run by writing the defaults back. SeriesColors keeps one
 * IniFile open, picks and records a colour for any channel without a readable one, and writes the
 * file from save() only after setColor has run. chartSensorTypes narrows the catalogue's installed
 * types to those the chart draws.
 */
#include "charts/ChartSettings.h"

#include "charts/ChartLogic.h"
#include "data/DatabaseError.h"
#include "platform/IniFile.h"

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
    // Only VMax marks a set-up file: without it, VMin and MTime are not read even if they are
    // present.
    if (!ini.contains(kRange, kVMax)) {
        const ChartRange first;
        saveChartRange(iniPath, first);
        return first;
    }
    ChartRange range;
    range.vMin = ChartLogic::readDecimal(ini.value(kRange, kVMin), axisMinimum);
    range.vMax = ChartLogic::readDecimal(ini.value(kRange, kVMax), axisMaximum);
    // readWhole gives a qint64; the time span is kept as int minutes.
    range.mTime = int(ChartLogic::readWhole(ini.value(kRange, kMTime), 60));
    return range;
}

bool saveChartRange(const QString& iniPath, const ChartRange& range, QString* error) {
    IniFile ini(iniPath);
    ini.setValue(kRange, kVMax, ChartLogic::decimalText(range.vMax));
    ini.setValue(kRange, kVMin, ChartLogic::decimalText(range.vMin));
    ini.setValue(kRange, kMTime, QString::number(range.mTime));
    // The text names the settings in the error reason; false means the file was not written.
    return ini.save(QStringLiteral("챠트 설정"), error);
}

struct SeriesColors::Data {
    explicit Data(const QString& path) : ini(path) {}
    IniFile ini;
    // Set by setColor and cleared by save() before it writes, so after a failed write a later
    // save() writes nothing unless setColor runs again.
    bool dirty = false;
};

SeriesColors::SeriesColors(const QString& iniPath) : data_(std::make_unique<Data>(iniPath)) {}

SeriesColors::~SeriesColors() = default;

QColor SeriesColors::colorFor(const QString& areaLetter, const QString& code) {
    const QString section = colorSection(areaLetter);
    const bool stored = data_->ini.contains(section, code);
    // A readable stored number is the colour as it stands; only a channel without one needs the area's
    // colours in use to pick a new one.
    bool readable = false;
    // A key that is present but not a number leaves readable false, so the channel gets a fresh
    // colour; because stored is true, that colour is not written over the unreadable entry.
    const qint64 number = stored ? data_->ini.value(section, code).trimmed().toLongLong(&readable) : 0;
    if (readable)
        return ChartLogic::colorFromNumber(number);
    QList<QColor> inUse;
    // Every key of the section counts as in use, including the channel's own unreadable entry,
    // which readWhole turns into the fallback 0.
    for (const QString& key : data_->ini.keys(section))
        inUse << ChartLogic::colorFromNumber(ChartLogic::readWhole(data_->ini.value(section, key), 0));
    const QColor fresh = ChartLogic::newSeriesColor(inUse);
    // Recording a new colour marks the data dirty; the caller's save() writes it.
    if (!stored)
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
    return data_->ini.save(QStringLiteral("챠트 색 설정"), error);
}

// Keeps the catalogue's order and drops types by name only.
QList<SensorTypeRow> chartSensorTypes(const SiteCatalogue& catalogue) {
    QList<SensorTypeRow> types;
    for (const SensorTypeRow& type : catalogue.installedSensorTypes())
        if (!ChartLogic::isExcludedTypeName(type.type))
            types.append(type);
    return types;
}
