/*
 * Splits a sensor code into its area, type, position and channel parts and fills each panel text
 * from its own catalogue lookup. A missing row falls back to the placeholder texts. The channel
 * text comes from the channel and type numbers without a lookup, and the heading passes through
 * unchanged.
 */
#include "search/SensorInfoLookup.h"

#include "data/DatabaseError.h"
#include "data/SensorCode.h"
#include "search/SensorPanelText.h"

SensorPanelTexts lookUpSensorPanel(const SiteCatalogue& catalogue, const QString& code, const QString& name) {
    const auto parts = SensorCode::parse(code);
    // A code that cannot be parsed is an error, not a placeholder case.
    if (!parts)
        throw DatabaseError(QStringLiteral("센서 코드를 해석할 수 없습니다: %1").arg(code));
    SensorPanelTexts texts;
    const std::optional<AreaRow> area = catalogue.areaById(QString(parts->area));
    texts.area = area ? area->name : kMissingAreaText;
    const std::optional<SensorTypeRow> type = catalogue.sensorTypeById(parts->type);
    texts.type = type ? type->type : kMissingTypeText;
    const std::optional<PositionRow> position = catalogue.positionById(parts->position);
    texts.position = position ? position->name : kMissingPositionText;
    texts.channel = channelText(parts->channel, parts->type);
    texts.name = name;
    return texts;
}
