/*
 * Times the least a plain sqlite3 read of a statement can cost, as a baseline for the program's
 * readers. rawSqliteRead opens the file read-only, converts parameter values to UTF-8 once, then
 * each timed run prepares, binds, steps every row into per-column vectors and finalises, so
 * preparation counts in each timing. stepAndSum is the shared stepping loop for baselines that
 * keep no values.
 */
#include "RawSqliteRead.h"

#include "BenchRunner.h"

#include <sqlite3.h>
#include <vector>

// Column 0 contributes its byte length, every later column its value as a double; a statement with
// no rows returns 0.
double stepAndSum(sqlite3_stmt* statement) {
    const int columns = sqlite3_column_count(statement);
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        sum += double(sqlite3_column_bytes(statement, 0));
        for (int c = 1; c < columns; ++c)
            sum += sqlite3_column_double(statement, c);
    }
    return sum;
}

double rawSqliteRead(const QString& databaseFile, const QString& statement,
                     const QList<QueryParameter>& parameters, int repeats, std::size_t* rows) {
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can leave a handle even on failure, hence the close; the caller then gets 0
    // ms and rows is left untouched.
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        printNote(QStringLiteral("raw read: cannot open ") + databaseFile);
        sqlite3_close(db);
        return 0;
    }
    const QByteArray sql = statement.toUtf8();
    // The texts outlive every run, which SQLITE_STATIC requires since sqlite3 reads the buffers
    // without copying them.
    std::vector<QByteArray> texts;
    for (const QueryParameter& parameter : parameters)
        texts.push_back(parameter.value.toString().toUtf8());
    bool failed = false;
    std::size_t count = 0;
    volatile std::size_t textSink = 0;
    const double ms = medianMilliseconds(repeats, [&] {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            failed = true;
            return;
        }
        for (std::size_t k = 0; k < texts.size(); ++k) {
            // The name must match the statement's parameter exactly, prefix included; a parameter
            // the statement lacks gives index 0 and is skipped.
            const int index =
                sqlite3_bind_parameter_index(stmt, parameters.at(qsizetype(k)).name.toUtf8().constData());
            if (index > 0)
                sqlite3_bind_text(stmt, index, texts[k].constData(), int(texts[k].size()), SQLITE_STATIC);
        }
        const int columns = sqlite3_column_count(stmt);
        // One vector per column after the first; max keeps a statement with no columns from asking
        // for a negative size.
        std::vector<std::vector<double>> values(std::size_t(std::max(0, columns - 1)));
        std::size_t textBytes = 0;
        // Reset each run, so rows reports the last run's count.
        count = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Asking for the text first makes the following byte count the length of the text
            // form.
            sqlite3_column_text(stmt, 0);
            textBytes += std::size_t(sqlite3_column_bytes(stmt, 0));
            for (int c = 1; c < columns; ++c)
                values[std::size_t(c - 1)].push_back(sqlite3_column_double(stmt, c));
            ++count;
        }
        // The volatile sink keeps the text work from being optimised away.
        textSink = textSink + textBytes;
        sqlite3_finalize(stmt);
    });
    // Only a failed prepare sets this; that run returns early but is still timed.
    if (failed)
        printNote(QStringLiteral("raw read failed: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    // Closed only after sqlite3_errmsg, whose message belongs to the handle.
    sqlite3_close(db);
    if (rows)
        *rows = count;
    return ms;
}
