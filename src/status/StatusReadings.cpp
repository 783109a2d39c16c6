#include "status/StatusReadings.h"

#include "core/DateTimeText.h"
#include "data/AreaLetters.h"
#include "data/DatabaseError.h"
#include "data/ReadingQueries.h"
#include "data/SensorCode.h"
#include "data/SqlDialect.h"
#include "levels/Freshness.h"

#include <algorithm>
#include <cmath>

QList<ChannelReading> latestChannelReadings(const ReadingColumns& latest, const QString& letter) {
    QList<ChannelReading> readings;
    const bool hasRow = latest.rowCount() > 0;
    for (qsizetype c = 1; c < latest.names.size(); ++c) {
        const QString& name = latest.names.at(c);
        if (!name.startsWith(letter, Qt::CaseSensitive) || !sensorTypeOf(name))
            continue;
        const auto& column = latest.values.at(c - 1);
        readings.append({name, hasRow ? column.back() : 0.0});
    }
    return readings;
}

std::optional<QDateTime> latestReadingTime(const ReadingColumns& latest) {
    if (latest.rowCount() == 0 || std::isnan(latest.times.back()))
        return std::nullopt;
    return fromWallClockMilliseconds(latest.times.back());
}

BoardReadings readBoardReadings(const QSqlDatabase& db, const SqlDialect& dialect) {
    QStringList tables;
    for (int area = 0; area < kAreaCount; ++area)
        tables << areaTableName(areaLetter(area));
    BoardReadings board;
    try {
        ReadingQueries::latestRowsWithRecentTimes(
            db, dialect, tables, kIntervalSamples + 1,
            [&board](int area, const ReadingColumns& latest, const std::vector<double>& times) {
                const QString letter = areaLetter(area);
                board.areas.append(
                    {letter, latestChannelReadings(latest, letter), latestReadingTime(latest), times});
            });
    } catch (const DatabaseError& e) {
        // The areas read before the failure are still shown.
        board.error = e.text;
    }
    return board;
}

QList<QPair<int, QString>> pageCaptionsFromCatalogue(const QList<AreaRow>& rows,
                                                     const QStringList& catalogueNames) {
    QList<QPair<int, QString>> captions;
    const qsizetype passes = std::min(rows.size(), catalogueNames.size());
    for (qsizetype i = 0; i < passes; ++i) {
        const QString wanted = QStringLiteral("Area") + rows.at(i).id;
        for (qsizetype page = 0; page < catalogueNames.size(); ++page) {
            if (catalogueNames.at(page).compare(wanted, Qt::CaseInsensitive) == 0) {
                captions.append({static_cast<int>(page), rows.at(i).name});
                break;
            }
        }
    }
    return captions;
}
