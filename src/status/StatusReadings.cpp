/*
 * Reads the board's data from the database: the latest row and recent reading times of each area
 * table, then the base readings of the inclinometer areas. readBoardReadings first fills
 * BoardReadings through one callback per area. In a second pass over the areas read, it reuses a
 * base from the request when baseServes accepts it and reads it with readAreaBase otherwise. A
 * database error stops the pass it happens in and is kept as text, and the first error wins.
 * withLastKnownAreas then fills the areas a refresh missed from an earlier refresh, and
 * pageCaptionsFromCatalogue maps catalogue rows to page captions.
 */
#include "status/StatusReadings.h"

#include "core/DateTimeText.h"
#include "data/AreaLetters.h"
#include "data/DatabaseError.h"
#include "data/ReadingQueries.h"
#include "data/SensorCode.h"
#include "data/SensorTypeRules.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "levels/Freshness.h"
#include "levels/InclinometerBaseDates.h"

#include <algorithm>
#include <cmath>

QList<ChannelReading> latestChannelReadings(const ReadingColumns& latest, const QString& letter) {
    QList<ChannelReading> readings;
    const bool hasRow = latest.rowCount() > 0;
    // Name 0 is the time column and values holds only the other columns, so name c pairs with
    // values[c - 1].
    for (qsizetype c = 1; c < latest.names.size(); ++c) {
        const QString& name = latest.names.at(c);
        // The prefix match is case-sensitive, and a name without a type number is skipped even
        // when it starts with the letter.
        if (!name.startsWith(letter, Qt::CaseSensitive) || !sensorTypeOf(name))
            continue;
        const auto& column = latest.values.at(c - 1);
        // back() is the newest row's value. Without a row the channel reads 0.0, which markBoard
        // judges as no value because such an area's freshness is NoData.
        readings.append({name, hasRow ? column.back() : 0.0});
    }
    return readings;
}

std::optional<QDateTime> latestReadingTime(const ReadingColumns& latest) {
    // A NaN time is treated like a missing row.
    if (latest.rowCount() == 0 || std::isnan(latest.times.back()))
        return std::nullopt;
    return fromWallClockMilliseconds(latest.times.back());
}

namespace {

// The channels of an area whose levels are displacements (the types drawn as depth profiles).
QStringList displacementChannels(const AreaLatest& area) {
    QStringList codes;
    for (const ChannelReading& reading : area.readings)
        if (const auto type = sensorTypeOf(reading.code); type && !sensorTypeRule(*type).drawnAsSeries)
            codes << reading.code.toUpper();
    return codes;
}

// The earliest time a server's date-time type holds: "from the first reading".
const QDateTime kBeforeAnyReading(QDate(1753, 1, 1), QTime(0, 0));

AreaBase readAreaBase(const QSqlDatabase& db, const SqlDialect& dialect, const QString& letter,
                      const QString& storedDate, const QStringList& codes) {
    QList<Statements::ChannelColumn> columns;
    for (const QString& code : codes)
        columns.append({code, code});
    // Bound as the displacement window binds it: a date-time, or the text itself when it is none.
    const QDateTime parsed = storedDate.isEmpty() ? kBeforeAnyReading : parseDateTimeText(storedDate);
    const QVariant value = parsed.isValid() ? dialect.dateTimeParameter(parsed) : QVariant(storedDate);
    // The result is positional: values[i] belongs to codes[i], so the statement's columns must
    // keep the order of codes.
    const std::vector<double> values = ReadingQueries::firstRowReadings(
        db, Statements::baseReadings(dialect, areaTableName(letter), columns),
        {{QStringLiteral(":BaseDate"), value}}, int(codes.size()));
    // The stored date is kept with the values so that baseServes can tell on the next refresh
    // whether the date has changed.
    AreaBase base{storedDate, {}};
    for (qsizetype i = 0; i < codes.size(); ++i)
        base.values.insert(codes.at(i), values.at(std::size_t(i)));
    return base;
}

// A base known from an earlier refresh serves while the base date stays and it has every channel; one
// without a single value (no reading at or after the base date yet) is read again.
bool baseServes(const AreaBase& known, const QString& storedDate, const QStringList& codes) {
    // A changed date, including one newly stored or cleared, always forces a new read.
    if (known.storedDate != storedDate)
        return false;
    bool anyValue = false;
    for (const QString& code : codes) {
        const auto found = known.values.constFind(code);
        if (found == known.values.cend())
            return false;
        anyValue = anyValue || !std::isnan(*found);
    }
    // For example, codes {A1, A2} that are both NaN give false and are read again; an area with no
    // displacement channels is always served.
    return anyValue || codes.isEmpty();
}

} // namespace

BoardReadings readBoardReadings(const QSqlDatabase& db, const SqlDialect& dialect,
                                const BoardReadRequest& request) {
    // Tables are listed in area order, so the callback's area index maps back to its letter.
    QStringList tables;
    for (int area = 0; area < kAreaCount; ++area)
        tables << areaTableName(areaLetter(area));
    BoardReadings board;
    try {
        // Each area gets kIntervalSamples + 1 recent times, which is one more time than the
        // intervals they span. The callback appends areas in the order it is called, so a failure
        // leaves only the areas before it.
        ReadingQueries::latestRowsWithRecentTimes(
            db, dialect, tables, kIntervalSamples + 1,
            [&board](int area, const ReadingColumns& latest, const std::vector<double>& times) {
                const QString letter = areaLetter(area);
                AreaLatest read;
                read.letter = letter;
                read.readings = latestChannelReadings(latest, letter);
                read.time = latestReadingTime(latest);
                read.recentTimes = times;
                board.areas.append(read);
            });
    } catch (const DatabaseError& e) {
        // The areas read before the failure are still shown, their inclinometers judged as ever.
        board.error = e.text;
    }
    try {
        for (AreaLatest& area : board.areas) {
            // Areas without an inclinometer, or without a readable latest row, get no base, and
            // markBoard then reports their displacement as base missing.
            if (InclinometerBaseDates::inclinometerOfArea(area.letter) < 0 || !area.time)
                continue;
            const QStringList codes = displacementChannels(area);
            // A letter without a stored date gives an empty date, which means the first reading.
            const QString storedDate = request.baseDates.value(area.letter);
            const auto known = request.knownBases.constFind(area.letter);
            area.base = known != request.knownBases.cend() && baseServes(*known, storedDate, codes)
                            ? *known
                            : readAreaBase(db, dialect, area.letter, storedDate, codes);
        }
    } catch (const DatabaseError& e) {
        // Without its base an inclinometer's displacement cannot be judged; the first failure is told.
        if (board.error.isEmpty())
            board.error = e.text;
    }
    return board;
}

// Areas are matched by letter. Every area of previous that latest lacks is appended after latest's
// own areas with current false, with its readings and base kept. An area already old in previous
// stays old, so several failed refreshes in a row keep showing it.
BoardReadings withLastKnownAreas(BoardReadings latest, const BoardReadings& previous) {
    for (const AreaLatest& area : previous.areas) {
        const bool reached = std::any_of(latest.areas.cbegin(), latest.areas.cend(),
                                         [&](const AreaLatest& a) { return a.letter == area.letter; });
        if (reached)
            continue;
        AreaLatest old = area;
        old.current = false;
        latest.areas.append(old);
    }
    return latest;
}

QList<QPair<int, QString>> pageCaptionsFromCatalogue(const QList<AreaRow>& rows,
                                                     const QStringList& catalogueNames) {
    QList<QPair<int, QString>> captions;
    // Rows beyond the page count are never looked at.
    const qsizetype passes = std::min(rows.size(), catalogueNames.size());
    for (qsizetype i = 0; i < passes; ++i) {
        const QString wanted = QStringLiteral("Area") + rows.at(i).id;
        // Each row takes the first page whose name matches. Two rows with the same ID both give a
        // caption for that page, and the later one comes last.
        for (qsizetype page = 0; page < catalogueNames.size(); ++page) {
            if (catalogueNames.at(page).compare(wanted, Qt::CaseInsensitive) == 0) {
                captions.append({static_cast<int>(page), rows.at(i).name});
                break;
            }
        }
    }
    return captions;
}
