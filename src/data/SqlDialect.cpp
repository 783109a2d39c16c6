/*
 * Builds the statement texts that differ between the two sites. SQL Server limits rows with TOP n
 * and brackets names, while SQLite uses LIMIT and double quotes. Each dialect doubles its closing
 * delimiter so that a name read from the database cannot end the identifier early. Every statement
 * orders by 날짜. :BaseDate is left as a placeholder, and callers bind it with dateTimeParameter.
 */
#include "data/SqlDialect.h"

#include "core/DateTimeText.h"

QString SqlServerDialect::quoteIdentifier(const QString& name) const {
    QString escaped = name;
    // For example, "a]b" becomes "[a]]b]".
    escaped.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

QString SqlServerDialect::latestRowStatement(const QString& tableName) const {
    return QStringLiteral("SELECT TOP 1 * FROM %1 ORDER BY %2 DESC;")
        .arg(quoteIdentifier(tableName), quoteIdentifier(QStringLiteral("날짜")));
}

QString SqlServerDialect::recentTimesStatement(const QString& tableName, int count) const {
    const QString time = quoteIdentifier(QStringLiteral("날짜"));
    // arg fills the lowest marker still left, so count takes %1, then time takes both %2 and the
    // table takes %3. The count goes into the text as a number, not as a bound value.
    return QStringLiteral("SELECT TOP %1 %2 FROM %3 ORDER BY %2 DESC;")
        .arg(count)
        .arg(time, quoteIdentifier(tableName));
}

QString SqlServerDialect::firstRowFromStatement(const QString& tableName, const QStringList& columns) const {
    const QString time = quoteIdentifier(QStringLiteral("날짜"));
    // 날짜 always comes first, so a caller finds the row's time in column 0 before the requested
    // columns.
    QStringList selected{time};
    for (const QString& column : columns)
        selected << quoteIdentifier(column);
    // With ascending order, TOP 1 yields the earliest row at or after the bound time, or no row
    // when none is that late.
    return QStringLiteral("SELECT TOP 1 %1 FROM %2 WHERE %3 >= :BaseDate ORDER BY %3;")
        .arg(selected.join(QStringLiteral(", ")), quoteIdentifier(tableName), time);
}

QVariant SqlServerDialect::dateTimeParameter(const QDateTime& value) const {
    return value;
}

QString SqliteDialect::quoteIdentifier(const QString& name) const {
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString SqliteDialect::latestRowStatement(const QString& tableName) const {
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2 DESC LIMIT 1;")
        .arg(quoteIdentifier(tableName), quoteIdentifier(QStringLiteral("날짜")));
}

QString SqliteDialect::recentTimesStatement(const QString& tableName, int count) const {
    const QString time = quoteIdentifier(QStringLiteral("날짜"));
    // Here the marker order is reversed: time fills both %1 and the table fills %2 before count
    // fills %3.
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 DESC LIMIT %3;")
        .arg(time, quoteIdentifier(tableName))
        .arg(count);
}

QString SqliteDialect::firstRowFromStatement(const QString& tableName, const QStringList& columns) const {
    const QString time = quoteIdentifier(QStringLiteral("날짜"));
    QStringList selected{time};
    for (const QString& column : columns)
        selected << quoteIdentifier(column);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= :BaseDate ORDER BY %3 LIMIT 1;")
        .arg(selected.join(QStringLiteral(", ")), quoteIdentifier(tableName), time);
}

QVariant SqliteDialect::dateTimeParameter(const QDateTime& value) const {
    // 날짜 holds text here, so >= compares strings; binding the same text form keeps that comparison
    // in time order.
    return storedDateTimeText(value);
}
