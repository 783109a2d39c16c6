#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

// A failed statement or connection; handlers let it reach the application's error report.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), text(message) {}
    DatabaseError(const QString& context, const QSqlError& error)
        : DatabaseError(error.text().trimmed().isEmpty() ? context
                                                         : context + QStringLiteral("\n") + error.text()) {}

    QString text;
};
