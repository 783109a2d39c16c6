#include "data/Statements.h"

#include "data/AreaLetters.h"
#include "data/SqlDialect.h"

#include <QStringList>

namespace Statements {

namespace {

const QString kDate = QStringLiteral("날짜");

// The date column named through its table: a channel may be titled "날짜" itself, and an unqualified
// 날짜 in ORDER BY would then bind to that channel's alias.
QString tableDate(const SqlDialect& dialect, const QString& tableName) {
    return dialect.quoteIdentifier(tableName) + QLatin1Char('.') + dialect.quoteIdentifier(kDate);
}

QString selectList(const SqlDialect& dialect, const QString& tableName, const QList<ChannelColumn>& columns) {
    QStringList parts{tableDate(dialect, tableName)};
    for (const ChannelColumn& column : columns)
        parts << dialect.quoteIdentifier(column.code) + QStringLiteral(" AS ") +
                     dialect.quoteIdentifier(column.title);
    return parts.join(QStringLiteral(", "));
}

// 날짜 followed by the channel columns under their own names.
QString channelSelectList(const SqlDialect& dialect, const QStringList& codes) {
    QStringList parts{dialect.quoteIdentifier(kDate)};
    for (const QString& code : codes)
        parts << dialect.quoteIdentifier(code);
    return parts.join(QStringLiteral(", "));
}

QString titledReadings(const SqlDialect& dialect, const QString& tableName,
                       const QList<ChannelColumn>& columns, const QString& condition) {
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4;")
        .arg(selectList(dialect, tableName, columns), dialect.quoteIdentifier(tableName), condition,
             tableDate(dialect, tableName));
}

} // namespace

QString wholeAreaInTimeOrder(const QString& letter) {
    return QStringLiteral("Select * from Area_%1 ORDER BY 날짜;").arg(letter);
}

QString inclinometerDates(const QString& letter) {
    return QStringLiteral("Select 날짜 From Area_%1 order by 날짜;").arg(letter);
}

QString readingFields(const SqlDialect& dialect, const QString& tableName) {
    return QStringLiteral("SELECT * FROM %1 WHERE 1 = 0;").arg(dialect.quoteIdentifier(tableName));
}

QString searchReadings(const SqlDialect& dialect, const QString& tableName,
                       const QList<ChannelColumn>& columns) {
    const QString date = tableDate(dialect, tableName);
    return titledReadings(dialect, tableName, columns,
                          QStringLiteral("%1 >= :STDate AND %1 <= :ENDate").arg(date));
}

QString baseReadings(const SqlDialect& dialect, const QString& tableName,
                     const QList<ChannelColumn>& columns) {
    return titledReadings(dialect, tableName, columns,
                          QStringLiteral("%1 >= :BaseDate").arg(tableDate(dialect, tableName)));
}

QString periodReadings(const SqlDialect& dialect, const QString& tableName,
                       const QList<ChannelColumn>& columns) {
    const QString date = tableDate(dialect, tableName);
    return titledReadings(dialect, tableName, columns,
                          QStringLiteral("%1 >= :StDateA AND %1 < :EdDateA").arg(date));
}

QString channelPeriod(const SqlDialect& dialect, const QString& tableName, const QStringList& codes) {
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= :STDate AND %3 <= :EDDate ORDER BY %3;")
        .arg(channelSelectList(dialect, codes), dialect.quoteIdentifier(tableName),
             dialect.quoteIdentifier(kDate));
}

QString channelHistory(const SqlDialect& dialect, const QString& tableName, const QStringList& codes) {
    // No ORDER BY: ordering a wide table through the index of 날짜 fetches every row through that index,
    // several times slower than the plain scan; the reader puts the rows in time order itself.
    return QStringLiteral("SELECT %1 FROM %2;")
        .arg(channelSelectList(dialect, codes), dialect.quoteIdentifier(tableName));
}

} // namespace Statements
