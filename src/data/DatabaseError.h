#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

// A failed statement or connection; handlers let it reach the application's error report.
class DatabaseError : public std::runtime_error {
public:
    // What went wrong, as far as the program acts on it.
    enum class Cause {
        Statement, // the statement or its data
        Timeout,   // the server did not answer within the query timeout; the statement was abandoned
        LostLink,  // the link to the server broke
    };

    explicit DatabaseError(const QString& message, Cause cause = Cause::Statement)
        : std::runtime_error(message.toStdString()), text(message), cause(cause) {}
    // The failure of a statement: a timeout or a lost link is said in Korean first, with what to do, and
    // the statement's context and the driver's words below it.
    DatabaseError(const QString& context, const QSqlError& error);

    static Cause causeOf(const QSqlError& error);
    // A statement read straight through SQLite failed with SQLite's own message: said as Qt's driver's
    // failure would be.
    static DatabaseError ofSqlite(const QString& context, const QString& message);
    // A connection could not be opened (a server down, a data file gone); `detail` goes below. Said as a
    // lost link, or as the file's failure when the detail names one.
    static DatabaseError connectFailed(const QString& detail);

    QString text;
    Cause cause = Cause::Statement;
};

// The user's words for a link that broke and could not be made again; `detail` goes below them.
QString lostLinkMessage(const QString& detail);
