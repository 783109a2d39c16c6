/*
 * Wraps the SQLite C API: SqliteFile owns one connection, opened read-write and created if
 * missing, and SqliteStatement prepares one statement on it, binds by 1-based index and runs it as
 * often as needed. Every failing call throws std::runtime_error with SQLite's message. A statement
 * keeps a reference to its file, so the file must outlive it.
 */
#include "demo/DemoSqlite.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace demo {

SqliteFile::SqliteFile(const QString& path) {
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle carrying the message, and without one only the
        // result code can be described.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // sqlite3_close accepts a null handle, so this is fine when no handle was returned.
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + message);
    }
}

SqliteFile::~SqliteFile() {
    sqlite3_close(db_);
}

void SqliteFile::exec(const QString& sql) {
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("statement failed");
    }
}

void SqliteFile::fail(const char* what) const {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db_));
}

SqliteStatement::SqliteStatement(SqliteFile& file, const QString& sql) : file_(file) {
    const QByteArray text = sql.toUtf8();
    check(sqlite3_prepare_v2(file.handle(), text.constData(), static_cast<int>(text.size()), &statement_,
                             nullptr),
          "prepare failed");
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

void SqliteStatement::bindText(int index, const char* utf8, int bytes) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer, such as the temporary
    // below, may change or vanish right after.
    check(sqlite3_bind_text(statement_, index, utf8, bytes, SQLITE_TRANSIENT), "bind failed");
}

void SqliteStatement::bindText(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    bindText(index, utf8.constData(), static_cast<int>(utf8.size()));
}

void SqliteStatement::bindInt(int index, int value) {
    check(sqlite3_bind_int(statement_, index, value), "bind failed");
}

void SqliteStatement::bindReal(int index, double value) {
    // NaN is stored as NULL, which is how the models' missing readings become empty cells.
    check(std::isnan(value) ? sqlite3_bind_null(statement_, index)
                            : sqlite3_bind_double(statement_, index, value),
          "bind failed");
}

void SqliteStatement::run() {
    // Only SQLITE_DONE counts as success, so a statement that returns rows also fails here.
    if (sqlite3_step(statement_) != SQLITE_DONE) {
        file_.fail("insert failed");
    }
    // Reset keeps the bindings, and each new row binds every parameter again before running.
    check(sqlite3_reset(statement_), "reset failed");
}

void SqliteStatement::check(int rc, const char* what) {
    if (rc != SQLITE_OK) {
        file_.fail(what);
    }
}

} // namespace demo
