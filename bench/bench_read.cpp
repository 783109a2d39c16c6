// Read path: one channel's full history through the column reader against a plain sqlite3 loop.
#include "BenchRunner.h"

#include "data/ColumnReader.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"

#include <cstring>
#include <QDateTime>
#include <QDir>
#include <QSqlDatabase>
#include <sqlite3.h>

namespace {

// The house budget of a column read against the plain loop; tighter for the Windows build.
#ifdef Q_OS_WIN
constexpr double kColumnReadBudget = 1.1;
#else
constexpr double kColumnReadBudget = 1.5;
#endif

// Opens the file read-only, then in each of five timed runs prepares, binds the two period bounds
// and steps through every row, collecting values the way a reader would; rows holds the last run's
// count.
double rawSqliteLoop(const QString& file, const QString& statement, const QString& from, const QString& to,
                     size_t* rows) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    return medianMilliseconds(5, [&] {
        sqlite3_stmt* st = nullptr;
        // Preparing and finalizing inside each run makes every sample pay for compiling the
        // statement.
        sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &st, nullptr);
        const QByteArray a = from.toUtf8(), b = to.toUtf8();
        // SQLITE_TRANSIENT makes sqlite copy the text, so the bound strings need not outlive the
        // bind.
        sqlite3_bind_text(st, 1, a.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, b.constData(), -1, SQLITE_TRANSIENT);
        std::vector<double> values;
        std::vector<const unsigned char*> keep;
        double checksum = 0;
        *rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            // Touching a byte of the time text forces the text to be fetched for every row.
            checksum += text ? text[18] : 0;
            // NULL readings are stored as 0.
            values.push_back(sqlite3_column_type(st, 1) == SQLITE_NULL ? 0 : sqlite3_column_double(st, 1));
            ++*rows;
        }
        sqlite3_finalize(st);
        (void)checksum;
    });
    sqlite3_close(db);
}

const BenchRegistration registration("read", [](const BenchContext& context) {
    const QString file = QDir(context.siteFolder).filePath(QStringLiteral("ST_Data.sqlite"));
    const SqliteDialect dialect;
    const QString statement =
        Statements::channelPeriod(dialect, QStringLiteral("Area_C"), {QStringLiteral("C0311011")});
    // These bounds lie wide of any reading, so both readers return the channel's whole history.
    const QString from = QStringLiteral("1900-01-01 00:00:00"), to = QStringLiteral("2999-01-01 00:00:00");
    size_t rawRows = 0;
    // Binding 1 is from and binding 2 is to, so the statement must name :STDate before :EDDate.
    const double raw = rawSqliteLoop(file, QString(statement).replace(":STDate", "?").replace(":EDDate", "?"),
                                     from, to, &rawRows);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-read"));
    db.setDatabaseName(file);
    // Opened read-only, like the raw loop, so both sides read the file the same way.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.open();
    size_t rows = 0;
    const double ours = medianMilliseconds(5, [&] {
        const ReadingColumns columns = readReadingColumns(
            db, statement, {{QStringLiteral(":STDate"), from}, {QStringLiteral(":EDDate"), to}});
        rows = columns.rowCount();
    });
    printFigure(QStringLiteral("one channel full history (%1 rows), column reader").arg(rows), ours,
                QStringLiteral("raw sqlite3 loop (%1 rows)").arg(rawRows), raw, kColumnReadBudget);
    db.close();
});

} // namespace
