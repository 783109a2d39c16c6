#include "search/SensorInfoLookup.h"

#include "data/DatabaseError.h"
#include "data/SensorCode.h"
#include "data/Statements.h"
#include "search/SensorPanelText.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The named field of the first row of a one-parameter catalogue statement; empty when there is no row.
std::optional<QString> firstValue(const QSqlDatabase& db, const QString& statement, const QString& parameter,
                                  const QVariant& value, const QString& field) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw DatabaseError(statement, query.lastError());
    query.bindValue(parameter, value);
    if (!query.exec())
        throw DatabaseError(statement, query.lastError());
    if (!query.next())
        return std::nullopt;
    return query.value(field).toString();
}

} // namespace

SensorPanelTexts lookUpSensorPanel(const QSqlDatabase& catalogue, const QString& code, const QString& name) {
    const auto parts = SensorCode::parse(code);
    if (!parts)
        throw DatabaseError(QStringLiteral("센서 코드를 해석할 수 없습니다: %1").arg(code));
    SensorPanelTexts texts;
    texts.area = firstValue(catalogue, Statements::areaById, QStringLiteral(":ID"), QString(parts->area),
                            QStringLiteral("지역"))
                     .value_or(kMissingAreaText);
    texts.type = firstValue(catalogue, Statements::sensorTypeById, QStringLiteral(":ID"), parts->type,
                            QStringLiteral("Type"))
                     .value_or(kMissingTypeText);
    texts.position = firstValue(catalogue, Statements::positionById, QStringLiteral(":Position_No"),
                                parts->position, QStringLiteral("Name"))
                         .value_or(kMissingPositionText);
    texts.channel = channelText(parts->channel, parts->type);
    texts.name = name;
    return texts;
}
