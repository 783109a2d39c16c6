#include "profiles/ProfileQueries.h"

#include "core/DateTimeText.h"
#include "data/DatabaseError.h"
#include "data/SqlDialect.h"

#include <cmath>
#include <QSqlError>
#include <QSqlQuery>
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

QList<Statements::ChannelColumn> sensors(const QSqlDatabase& catalogue, const Inclinometer& inclinometer) {
    QSqlQuery query(catalogue);
    query.setForwardOnly(true);
    if (!query.exec(Statements::inclinometerChannels(inclinometer.codePrefix)))
        throw DatabaseError(QStringLiteral("Sensor_Info"), query.lastError());
    QList<Statements::ChannelColumn> list;
    while (query.next())
        list.append({query.value(0).toString(), query.value(1).toString()});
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
    // Only the first row is used: step to it and no further.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(Statements::baseReadings(dialect, inclinometer.tableName(), sensors)))
        throw DatabaseError(inclinometer.tableName(), query.lastError());
    query.bindValue(QStringLiteral(":BaseDate"), value);
    if (!query.exec())
        throw DatabaseError(inclinometer.tableName(), query.lastError());
    std::vector<double> base(std::size_t(sensors.size()), std::nan(""));
    if (query.next()) {
        for (std::size_t c = 0; c < base.size(); ++c) {
            const QVariant reading = query.value(int(c) + 1);
            bool ok = false;
            const double number = reading.isNull() ? std::nan("") : reading.toDouble(&ok);
            base[c] = reading.isNull() || !ok ? std::nan("") : number;
        }
    }
    return base;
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
