/*
 * Builds the displacement window's reads, each a statement plus its bound values, and runs them on
 * a task's connection. Builders quote table and column names through the session's dialect and
 * bind date-times as parameters, leaving the date format to the driver. The shared reading
 * statements come from Statements; ProfileQueries supplies the inclinometer's table, its sensors
 * and the time bounds. Readers pass the statement and parameters to the column reader, which
 * returns times in wall-clock milliseconds, and turn them into date-time text or per-sensor values
 * as the window needs. Sensors come from the site catalogue by the inclinometer's code prefix.
 */
#include "profiles/ProfileQueries.h"

#include "core/DateTimeText.h"
#include "data/DatabaseError.h"
#include "data/ReadingQueries.h"
#include "data/SqlDialect.h"

#include <cmath>
#include <QVariant>

// A fixed list built once; each entry's letter names its table, and its prefix picks its sensors.
const QList<Inclinometer>& inclinometers() {
    static const QList<Inclinometer> list{
        {QStringLiteral("출입구1 INC1_A[00~68]"), QStringLiteral("A"), QStringLiteral("A2011")},
        {QStringLiteral("출입구1 INC2_B[00~68]"), QStringLiteral("B"), QStringLiteral("B2011")},
        {QStringLiteral("출입구2 INC1_D[00~68]"), QStringLiteral("D"), QStringLiteral("D2011")},
        {QStringLiteral("출입구2 INC2_E[00~68]"), QStringLiteral("E"), QStringLiteral("E2011")},
    };
    return list;
}

namespace ProfileQueries {

namespace {
// The date column named through its table, as the reading statements name it.
QString tableDate(const SqlDialect& dialect, const QString& table) {
    // Both the table and the column are quoted, so the names pass the database whatever characters
    // they hold.
    return dialect.quoteIdentifier(table) + QLatin1Char('.') +
           dialect.quoteIdentifier(QStringLiteral("날짜"));
}
} // namespace

// The sensors keep the order in which channelsWithPrefix returns them, which sets the column order
// of later reads.
QList<Statements::ChannelColumn> sensors(const SiteCatalogue& catalogue, const Inclinometer& inclinometer) {
    QList<Statements::ChannelColumn> list;
    for (const ChannelInfoRow& row : catalogue.channelsWithPrefix(inclinometer.codePrefix))
        list.append({row.code, row.name});
    return list;
}

// Every row whose date equals the table's oldest or latest date is returned, sorted by date; an
// empty table gives none.
PreparedRead readingExtent(const SqlDialect& dialect, const Inclinometer& inclinometer) {
    const QString table = dialect.quoteIdentifier(inclinometer.tableName());
    const QString date = tableDate(dialect, inclinometer.tableName());
    // Two index look-ups instead of the whole table: the window needs only the ends.
    return {QStringLiteral("SELECT %1 FROM %2 WHERE %1 = (SELECT MIN(%1) FROM %2) OR %1 = (SELECT MAX(%1) "
                           "FROM %2) ORDER BY %1;")
                .arg(date, table),
            {}};
}

// The day is a half-open range from its start up to the next day's start, so a reading at that
// next midnight is excluded.
PreparedRead dayReadings(const SqlDialect& dialect, const Inclinometer& inclinometer, QDate day) {
    const QString date = tableDate(dialect, inclinometer.tableName());
    return {QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= :DayFrom AND %1 < :DayTo ORDER BY %1;")
                .arg(date, dialect.quoteIdentifier(inclinometer.tableName())),
            {{QStringLiteral(":DayFrom"), dialect.dateTimeParameter(wallClockDays(day, day).from)},
             {QStringLiteral(":DayTo"), dialect.dateTimeParameter(wallClockDays(day, day).to)}}};
}

// :BaseDate is bound as a date-time when the text parses as one, otherwise as the text itself.
PreparedRead baseReadings(const SqlDialect& dialect, const Inclinometer& inclinometer,
                          const QList<Statements::ChannelColumn>& sensors, const QString& baseDate) {
    // The text is bound as a date-time, so the comparison does not depend on the server's date format;
    // a text that is no date-time goes as it is.
    const QDateTime parsed = parseDateTimeText(baseDate);
    const QVariant value = parsed.isValid() ? dialect.dateTimeParameter(parsed) : QVariant(baseDate);
    return {Statements::baseReadings(dialect, inclinometer.tableName(), sensors),
            {{QStringLiteral(":BaseDate"), value}}};
}

// from and to come from one wallClockDays call covering both days, bound as :StDateA and :EdDateA.
PreparedRead periodReadings(const SqlDialect& dialect, const Inclinometer& inclinometer,
                            const QList<Statements::ChannelColumn>& sensors, QDate startDay, QDate endDay) {
    const auto [from, to] = wallClockDays(startDay, endDay);
    return {Statements::periodReadings(dialect, inclinometer.tableName(), sensors),
            {{QStringLiteral(":StDateA"), dialect.dateTimeParameter(from)},
             {QStringLiteral(":EdDateA"), dialect.dateTimeParameter(to)}}};
}

// Each time in milliseconds becomes the program's date-time text, in the order the read returns
// them.
QStringList readingTimes(const QSqlDatabase& db, const PreparedRead& read) {
    const ReadingColumns dates = readReadingColumns(db, read.statement, read.parameters);
    QStringList texts;
    texts.reserve(qsizetype(dates.rowCount()));
    for (double ms : dates.times)
        texts.append(wallClockText(ms));
    return texts;
}

// The sensor count sizes the result, so every sensor has a value even when no row comes back.
std::vector<double> firstRowReadings(const QSqlDatabase& db, const PreparedRead& read, int sensorCount) {
    // Only the first row is used: it is fetched and no further.
    return ReadingQueries::firstRowReadings(db, read.statement, read.parameters, sensorCount);
}

// Runs the read and returns its columns unchanged.
ReadingColumns readingColumns(const QSqlDatabase& db, const PreparedRead& read) {
    return readReadingColumns(db, read.statement, read.parameters);
}

} // namespace ProfileQueries
