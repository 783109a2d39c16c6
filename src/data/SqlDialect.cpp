#include "data/SqlDialect.h"

#include "core/DateTimeText.h"

QString SqlServerDialect::quoteIdentifier(const QString& name) const {
    QString escaped = name;
    escaped.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

QString SqlServerDialect::latestRowStatement(const QString& tableName) const {
    return QStringLiteral("SELECT TOP 1 * FROM %1 ORDER BY %2 DESC;")
        .arg(quoteIdentifier(tableName), quoteIdentifier(QStringLiteral("날짜")));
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

QVariant SqliteDialect::dateTimeParameter(const QDateTime& value) const {
    return storedDateTimeText(value);
}
