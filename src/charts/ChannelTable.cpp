#include "charts/ChannelTable.h"

#include "charts/ChartLogic.h"
#include "data/DatabaseError.h"
#include "data/Statements.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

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

namespace {

// Runs a catalogue look-up and returns column `column` of its first row, or an invalid value.
QVariant firstValue(const QSqlDatabase& db, const QString& statement,
                    const QList<QPair<QString, QVariant>>& binds, const QString& column) {
    QSqlQuery query(db);
    if (!query.prepare(statement))
        throw DatabaseError(query.lastError().text());
    for (const auto& [name, value] : binds)
        query.bindValue(name, value);
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
    if (!query.next())
        return {};
    return query.value(column);
}

} // namespace

std::optional<QString> buildSensorCode(const QSqlDatabase& sensorId, const QString& path) {
    const QStringList parts = path.split(u'\\');
    const QString areaName = parts.value(0);
    const QString positionName = parts.value(1);
    const QString typeName = parts.value(2);
    const QString sensorName = parts.value(3);
    if (ChartLogic::isExcludedTypeName(typeName))
        return std::nullopt;

    const QVariant area = firstValue(sensorId, Statements::areaByName, {{QStringLiteral(":Area"), areaName}},
                                     QStringLiteral("ID"));
    const QString areaId = area.isValid() ? area.toString() : QStringLiteral("?");
    const int position = firstValue(sensorId, Statements::positionByName,
                                    {{QStringLiteral(":PositionName"), positionName}}, QStringLiteral("ID"))
                             .toInt();
    const int type = firstValue(sensorId, Statements::sensorTypeByName, {{QStringLiteral(":Type"), typeName}},
                                QStringLiteral("ID"))
                         .toInt();
    const int point = firstValue(sensorId, Statements::sensorName,
                                 {{QStringLiteral(":sArea"), areaId},
                                  {QStringLiteral(":sName"), ChartLogic::lookupName(sensorName, type)},
                                  {QStringLiteral(":sType"), type}},
                                 QStringLiteral("ID"))
                          .toInt();
    const int digit = ChartLogic::channelDigit(sensorName, type);
    return areaId + QStringLiteral("%1%2%3%4")
                        .arg(type, 2, 10, QChar(u'0'))
                        .arg(position, 2, 10, QChar(u'0'))
                        .arg(point, 2, 10, QChar(u'0'))
                        .arg(digit);
}

QString channelLegendText(const QSqlDatabase& sensorId, const QString& code) {
    QSqlQuery query(sensorId);
    if (!query.prepare(Statements::channelWithArea))
        throw DatabaseError(query.lastError().text());
    query.bindValue(QStringLiteral(":Code"), code);
    query.bindValue(QStringLiteral(":ArCode"), code.left(1));
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
    if (!query.next())
        return QStringLiteral(" ");
    return query.value(QStringLiteral("지역")).toString() + QStringLiteral(" ") +
           query.value(QStringLiteral("센서명")).toString();
}
