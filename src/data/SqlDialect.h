#pragma once

#include <memory>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// What differs between the SQL Server site and the embedded site in the statements the program runs.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // A delimited identifier for a name taken from the databases' own contents.
    virtual QString quoteIdentifier(const QString& name) const = 0;
    // The statement that returns the last row of a reading table in time order, and nothing else.
    virtual QString latestRowStatement(const QString& tableName) const = 0;
    // The statement that returns only the times of a reading table's latest `count` rows, newest first.
    virtual QString recentTimesStatement(const QString& tableName, int count) const = 0;
    // The statement that returns the first row in time order at or after the time bound to :BaseDate of a
    // reading table: 날짜 and the given columns, and nothing more, so that it costs one row in a batch.
    virtual QString firstRowFromStatement(const QString& tableName, const QStringList& columns) const = 0;
    // A date-time as the value bound to a date-time parameter.
    virtual QVariant dateTimeParameter(const QDateTime& value) const = 0;
    // A dialect of the same kind for a background task to own: the session's may be replaced by a
    // reconnect while the task runs.
    virtual std::shared_ptr<const SqlDialect> copy() const = 0;
};

// SQL Server: [name] with ']' doubled; date-time parameters as real date-times.
class SqlServerDialect final : public SqlDialect {
public:
    QString quoteIdentifier(const QString& name) const override;
    QString latestRowStatement(const QString& tableName) const override;
    QString recentTimesStatement(const QString& tableName, int count) const override;
    QString firstRowFromStatement(const QString& tableName, const QStringList& columns) const override;
    QVariant dateTimeParameter(const QDateTime& value) const override;
    std::shared_ptr<const SqlDialect> copy() const override { return std::make_shared<SqlServerDialect>(); }
};

// SQLite cannot escape ']' inside brackets, so identifiers are "name" with '"' doubled; reading times are
// stored as "yyyy-MM-dd HH:mm:ss" text and bound in the same form.
class SqliteDialect final : public SqlDialect {
public:
    QString quoteIdentifier(const QString& name) const override;
    QString latestRowStatement(const QString& tableName) const override;
    QString recentTimesStatement(const QString& tableName, int count) const override;
    QString firstRowFromStatement(const QString& tableName, const QStringList& columns) const override;
    QVariant dateTimeParameter(const QDateTime& value) const override;
    std::shared_ptr<const SqlDialect> copy() const override { return std::make_shared<SqliteDialect>(); }
};
