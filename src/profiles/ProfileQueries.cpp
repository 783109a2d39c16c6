#include "profiles/ProfileQueries.h"

#include "core/DateTimeText.h"
#include "data/DatabaseError.h"
#include "data/ReadingQueries.h"
#include "data/SqlDialect.h"

#include <cmath>
#include <QVariant>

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

QList<Statements::ChannelColumn> sensors(const SiteCatalogue& catalogue, const Inclinometer& inclinometer) {
    QList<Statements::ChannelColumn> list;
    for (const ChannelInfoRow& row : catalogue.channelsWithPrefix(inclinometer.codePrefix))
        list.append({row.code, row.name});
    return list;
}

QStringList readingDates(const QSqlDatabase& db, const Inclinometer& inclinometer) {
    const ReadingColumns dates = readReadingColumns(db, Statements::inclinometerDates(inclinometer.letter));
    QStringList texts;
    texts.reserve(qsizetype(dates.rowCount()));
    for (double ms : dates.times)
        texts.append(dateTimeText(fromWallClockMilliseconds(ms)));
    return texts;
}

std::vector<double> baseReadings(const QSqlDatabase& db, const SqlDialect& dialect,
                                 const Inclinometer& inclinometer,
                                 const QList<Statements::ChannelColumn>& sensors, const QString& baseDate) {
    // The text is bound as a date-time, so the comparison does not depend on the server's date format;
    // a text that is no date-time goes as it is.
    const QDateTime parsed = parseDateTimeText(baseDate);
    const QVariant value = parsed.isValid() ? dialect.dateTimeParameter(parsed) : QVariant(baseDate);
    // Only the first row is used: it is fetched and no further.
    return ReadingQueries::firstRowReadings(
        db, Statements::baseReadings(dialect, inclinometer.tableName(), sensors),
        {{QStringLiteral(":BaseDate"), value}}, int(sensors.size()));
}

ReadingColumns periodReadings(const QSqlDatabase& db, const SqlDialect& dialect,
                              const Inclinometer& inclinometer,
                              const QList<Statements::ChannelColumn>& sensors, QDate startDay, QDate endDay) {
    const QDateTime from(startDay, QTime(0, 0));
    const QDateTime to(endDay.addDays(1), QTime(0, 0));
    return readReadingColumns(db, Statements::periodReadings(dialect, inclinometer.tableName(), sensors),
                              {{QStringLiteral(":StDateA"), dialect.dateTimeParameter(from)},
                               {QStringLiteral(":EdDateA"), dialect.dateTimeParameter(to)}});
}

} // namespace ProfileQueries
