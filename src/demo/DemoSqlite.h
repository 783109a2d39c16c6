#pragma once

#include <QString>
#include <sqlite3.h>

namespace demo {

// Thin owners of a sqlite3 connection and statement; every failure throws std::runtime_error with
// sqlite's message, so the writers read straight through.
class SqliteFile {
public:
    explicit SqliteFile(const QString& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void exec(const QString& sql);
    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(const char* what) const;

private:
    sqlite3* db_ = nullptr;
};

class SqliteStatement {
public:
    SqliteStatement(SqliteFile& file, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1. A NaN real is stored as NULL.
    void bindText(int index, const char* utf8, int bytes);
    void bindText(int index, const QString& text);
    void bindInt(int index, int value);
    void bindReal(int index, double value);
    // Steps once and resets, ready for the next row.
    void run();

private:
    void check(int rc, const char* what);

    SqliteFile& file_;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace demo
