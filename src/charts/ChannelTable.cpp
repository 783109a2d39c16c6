/*
 * Looks up rows of the window's channel table by linear scan and builds a leaf's channel code and
 * legend text from the site catalogue. buildSensorCode splits a backslash path into area,
 * position, type and sensor names, looks each up, and packs the resulting ids into one code, with
 * placeholders for parts the catalogue does not know.
 */
#include "charts/ChannelTable.h"

#include "charts/ChartLogic.h"

// Linear scan returning the first match, so duplicate codes resolve to the earliest row.
int ChannelTable::findCode(const QString& code) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].sensorCode == code)
            return int(i);
    return -1;
}

int ChannelTable::findNode(int nodeIndex) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].nodeIndex == nodeIndex)
            return int(i);
    return -1;
}

std::optional<QString> buildSensorCode(const SiteCatalogue& catalogue, const QString& path) {
    // Missing parts read as empty strings because QStringList::value returns a default value past
    // the end.
    const QStringList parts = path.split(u'\\');
    const QString areaName = parts.value(0);
    const QString positionName = parts.value(1);
    const QString typeName = parts.value(2);
    const QString sensorName = parts.value(3);
    if (ChartLogic::isExcludedTypeName(typeName))
        return std::nullopt;

    // A part the catalogue does not know counts as 0 ("?" for the area), as an empty look-up would.
    const std::optional<AreaRow> area = catalogue.areaByName(areaName);
    const QString areaId = area ? area->id : QStringLiteral("?");
    const std::optional<PositionRow> position = catalogue.positionByName(positionName);
    const std::optional<SensorTypeRow> type = catalogue.sensorTypeByName(typeName);
    const int typeId = type ? type->id : 0;
    const std::optional<SensorNameRow> point =
        catalogue.sensorName(areaId, ChartLogic::lookupName(sensorName, typeId), typeId);
    const int digit = ChartLogic::channelDigit(sensorName, typeId);
    // Area id, then type, position and point ids padded to at least two digits, then the channel
    // digit: area A, type 5, position 12, point 3, digit 2 give A0512032.
    return areaId + QStringLiteral("%1%2%3%4")
                        .arg(typeId, 2, 10, QChar(u'0'))
                        .arg(position ? position->id : 0, 2, 10, QChar(u'0'))
                        .arg(point ? point->id : 0, 2, 10, QChar(u'0'))
                        .arg(digit);
}

QString channelLegendText(const SiteCatalogue& catalogue, const QString& code) {
    const std::optional<ChannelInfoRow> channel = catalogue.channel(code);
    // The area is found by the first character of the code.
    const std::optional<AreaRow> area = catalogue.areaById(code.left(1));
    if (!channel || !area)
        return QStringLiteral(" ");
    return area->name + QStringLiteral(" ") + channel->name;
}
