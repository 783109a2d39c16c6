/*
 * Loads a statement's result into ReadingColumns: the first column becomes wall-clock milliseconds
 * and every further column a double, NaN where a reading is empty or not a number.
 * readReadingColumns picks one of two routes. When the connection's driver hands out a raw sqlite3
 * handle, the statement is prepared, bound and stepped through the SQLite C API. Otherwise it runs
 * through WatchedQuery and readCurrentResult inside withReconnect. Failures on either route leave
 * as DatabaseError, SQLite's through ofSqlite, and a partial result is never returned.
 */
#include "data/ColumnReader.h"

#include "core/DateTimeText.h"
#include "data/DatabaseError.h"
#include "data/QueryRunner.h"
#include "data/WatchedQuery.h"

#include <cmath>
#include <limits>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace {

// Marks an empty reading or an unreadable time; test it with std::isnan, since NaN never compares
// equal to itself.
constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

// The handle is usable because Qt's SQLite driver and this program link the same SQLite library: the
// system's on Linux, one shared sqlite3.dll on Windows (every Windows build must have its driver built
// against that DLL; see the README).
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    // A closed connection or a driver other than SQLite's yields null, which sends
    // readReadingColumns down the Qt route.
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The type name check is what makes the cast below valid: only then does the QVariant hold a
    // sqlite3 pointer, read out through constData.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Owns one prepared statement for one read. The destructor finalizes it on every exit, including a
// throw from binding or stepping. Copying is deleted so it is finalized once only.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &statement_, nullptr) !=
            SQLITE_OK)
            throw DatabaseError::ofSqlite(text, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~SqliteStatement() { sqlite3_finalize(statement_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Binds each parameter by name, adding the leading colon when it is missing (e.g. "from" becomes
// ":from"). A name the statement does not use gives index 0 and is skipped without error. A null
// binds NULL, a double binds REAL, an int or long long binds INTEGER, a QDateTime binds its stored
// text, and anything else binds its string form.
void bindSqlite(sqlite3* db, sqlite3_stmt* statement, const QList<QueryParameter>& parameters) {
    for (const QueryParameter& parameter : parameters) {
        const QByteArray name =
            (parameter.name.startsWith(QLatin1Char(':')) ? parameter.name : QLatin1Char(':') + parameter.name)
                .toUtf8();
        const int index = sqlite3_bind_parameter_index(statement, name.constData());
        if (index == 0)
            continue;
        int rc = SQLITE_OK;
        const QVariant& value = parameter.value;
        if (value.isNull())
            rc = sqlite3_bind_null(statement, index);
        else if (value.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(statement, index, value.toDouble());
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            rc = sqlite3_bind_int64(statement, index, value.toLongLong());
        else if (value.typeId() == QMetaType::QDateTime)
            rc = sqlite3_bind_text(statement, index,
                                   storedDateTimeText(value.toDateTime()).toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_text(statement, index, value.toString().toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT above makes SQLite copy the temporary UTF-8 buffer, which dies at the
        // end of its expression. A bind failure is thrown without the statement text.
        if (rc != SQLITE_OK)
            throw DatabaseError::ofSqlite(QString(), QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

// A NULL time, or text that does not parse as a wall-clock time, becomes NaN. Integer, real and
// blob values are taken by sqlite3_column_double as they stand.
double sqliteTime(sqlite3_stmt* statement) {
    switch (sqlite3_column_type(statement, 0)) {
    case SQLITE_NULL:
        return kEmpty;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const auto ms = parseWallClockMilliseconds(text, sqlite3_column_bytes(statement, 0));
        return ms ? *ms : kEmpty;
    }
    default:
        return sqlite3_column_double(statement, 0);
    }
}

// Names are read before stepping, so a statement that returns no rows still yields its fields.
// Each row appends one time and one value per further column, which keeps every vector rowCount
// long. Text, blob and NULL readings become NaN and are never converted.
ReadingColumns readSqlite(sqlite3* db, const QString& text, const QList<QueryParameter>& parameters) {
    SqliteStatement statement(db, text);
    bindSqlite(db, statement.get(), parameters);
    ReadingColumns result;
    const int fieldCount = sqlite3_column_count(statement.get());
    for (int c = 0; c < fieldCount; ++c)
        result.names << QString::fromUtf8(sqlite3_column_name(statement.get(), c));
    result.values.resize(fieldCount > 0 ? fieldCount - 1 : 0);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        result.times.push_back(sqliteTime(statement.get()));
        for (int c = 1; c < fieldCount; ++c) {
            const int type = sqlite3_column_type(statement.get(), c);
            result.values[c - 1].push_back(type == SQLITE_NULL || type == SQLITE_TEXT || type == SQLITE_BLOB
                                               ? kEmpty
                                               : sqlite3_column_double(statement.get(), c));
        }
    }
    // The loop stops on anything but a row. Only SQLITE_DONE means every row was read; any other
    // code (such as an interrupt from a cancel) throws, dropping the rows already read.
    if (rc != SQLITE_DONE)
        throw DatabaseError::ofSqlite(text, QString::fromUtf8(sqlite3_errmsg(db)));
    return result;
}

// QDateTime and QDate values are converted directly; any other type is parsed from its string
// form, and a failed parse gives NaN.
double variantTime(const QVariant& value) {
    if (value.isNull())
        return kEmpty;
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return wallClockMilliseconds(value.toDateTime());
    const auto ms = parseWallClockMilliseconds(QStringView(value.toString()));
    return ms ? *ms : kEmpty;
}

// A failure while running and a failure part-way through the rows both throw, since
// readCurrentResult ends its loop either way when next() returns false.
ReadingColumns readGeneric(const QSqlDatabase& db, const QString& text,
                           const QList<QueryParameter>& parameters) {
    WatchedQuery watched(db);
    QSqlQuery& query = watched.query();
    if (!watched.run(text, parameters))
        throw DatabaseError(text, query.lastError());
    ReadingColumns result = readCurrentResult(query);
    if (query.lastError().isValid())
        throw DatabaseError(text, query.lastError());
    return result;
}

// Runs the statement only for its record; no row is fetched.
QStringList fieldNames(const QSqlDatabase& db, const QString& statement) {
    WatchedQuery watched(db);
    QSqlQuery& query = watched.query();
    if (!watched.run(statement, {}))
        throw DatabaseError(statement, query.lastError());
    return fieldNamesOf(query.record());
}

} // namespace

QStringList fieldNamesOf(const QSqlRecord& record) {
    QStringList names;
    for (int c = 0; c < record.count(); ++c)
        names << record.fieldName(c);
    return names;
}

double readingValue(const QVariant& value) {
    bool ok = false;
    const double number = value.isNull() ? kEmpty : value.toDouble(&ok);
    return ok ? number : kEmpty;
}

// Has the same shape as readSqlite, but leaves the check of lastError to the caller.
ReadingColumns readCurrentResult(QSqlQuery& query) {
    ReadingColumns result;
    const QSqlRecord record = query.record();
    result.names = fieldNamesOf(record);
    result.values.resize(record.count() > 0 ? record.count() - 1 : 0);
    while (query.next()) {
        result.times.push_back(variantTime(query.value(0)));
        for (int c = 1; c < record.count(); ++c)
            result.values[c - 1].push_back(readingValue(query.value(c)));
    }
    return result;
}

ReadingColumns readReadingColumns(const QSqlDatabase& db, const QString& statement,
                                  const QList<QueryParameter>& parameters) {
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("데이터 베이스에 연결되어 있지 않습니다."));
    if (sqlite3* handle = sqliteHandle(db)) {
        // Read past Qt, so the connection itself is guarded: a cancel interrupts whatever runs on it.
        QSqlQuery connection(db);
        // The guard lives until readSqlite returns or throws. This route is not wrapped in
        // withReconnect.
        const RunningStatement running(connection);
        return readSqlite(handle, statement, parameters);
    }
    // readGeneric builds its result afresh on each call, as withReconnect's single retry after a
    // lost link requires.
    return withReconnect(db, [&] { return readGeneric(db, statement, parameters); });
}

QStringList readFieldNames(const QSqlDatabase& db, const QString& statement) {
    return withReconnect(db, [&] { return fieldNames(db, statement); });
}
