#pragma once

#include "data/ColumnReader.h"
#include "data/SiteCatalogue.h"

#include <memory>
#include <optional>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

class SqlDialect;

// One channel's latest value; NaN when the reading is empty.
struct ChannelReading {
    QString code;
    double value;
};

// The channels of an area in a latest-row result, in column order: the columns whose first character is
// the area letter (exact case) and whose characters 2-3 are a type number. Other columns (the time, other
// areas, names that only start with the letter) are no channels. Without a row every channel reads 0.
QList<ChannelReading> latestChannelReadings(const ReadingColumns& latest, const QString& letter);

// The time of the reading in a latest-row result; none without a row or with an unreadable time.
std::optional<QDateTime> latestReadingTime(const ReadingColumns& latest);

// The base reading of an inclinometer: its first reading at or after the stored base date, or its first
// reading where none is stored (as the displacement window takes it).
struct AreaBase {
    QString storedDate;            // empty: none is stored
    QHash<QString, double> values; // by upper-case sensor code; NaN when empty
    bool operator==(const AreaBase&) const = default;
};

// One area's latest reading as the board shows it.
struct AreaLatest {
    QString letter;
    QList<ChannelReading> readings;
    std::optional<QDateTime> time;
    // The times of the area's latest rows (newest first), for the usual interval between readings.
    std::vector<double> recentTimes;
    // For an inclinometer area: what its levels are judged from.
    std::optional<AreaBase> base;
    // False for an area a failed refresh did not reach: the readings are those of an earlier refresh.
    bool current = true;
};

// What one refresh of the board read: the areas in page order up to the first that failed, and the
// failure's text (empty when every area was read).
struct BoardReadings {
    QList<AreaLatest> areas;
    QString error;
};

// What a refresh needs beyond the connection: the stored base date of each inclinometer area (by area
// letter) and the base readings read before, which are read again only when the base date changed.
struct BoardReadRequest {
    QHash<QString, QString> baseDates;
    QHash<QString, AreaBase> knownBases;
};

// The latest row of every area and its recent reading times (one request on a server), and the base
// readings of the inclinometer areas not known yet (one request each). Safe on any thread that owns `db`.
BoardReadings readBoardReadings(const QSqlDatabase& db, const SqlDialect& dialect,
                                const BoardReadRequest& request = {});

// Areas of `previous` that `latest` did not reach, appended to it as not current: after a failed refresh
// the board shows the last known readings of every area, marked as such.
BoardReadings withLastKnownAreas(BoardReadings latest, const BoardReadings& previous);

// Page captions from the catalogue: the i-th row (for i below the page count) names the page whose
// catalogue name is "Area" + its ID, letter case ignored; rows without such a page, and pages past the last
// row, change nothing. Returns (page index, caption) pairs.
QList<QPair<int, QString>> pageCaptionsFromCatalogue(const QList<AreaRow>& rows,
                                                     const QStringList& catalogueNames);
