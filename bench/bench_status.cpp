#include "BenchRunner.h"
#include "BenchStall.h"

#include "client/ServerSession.h"
#include "data/AreaLetters.h"
#include "data/ColumnReader.h"
#include "data/ReadingQueries.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "levels/AlarmLevels.h"
#include "levels/Freshness.h"
#include "levels/LevelSettings.h"
#include "platform/RegistryStore.h"
#include "shell/MainWindow.h"
#include "status/StatusBoardWindow.h"
#include "status/StatusMarks.h"
#include "status/StatusReadings.h"
#include "support/WindowStallMeter.h"
#include "ui/UserDialogs.h"
#include "work/TaskRunner.h"

#include "core/DateTimeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

// One refresh from the request until its values are in the cells.
void refreshAndWait(StatusBoardWindow& board) {
    board.refreshValues();
    TaskRunner* runner = board.refreshRunner();
    if (!runner->isBusy())
        return;
    QEventLoop loop;
    // Quits once the delivery that follows the runner's idle signal has run.
    QObject::connect(runner, &TaskRunner::busyChanged, &loop, [&loop](bool busy) {
        if (!busy)
            loop.quit();
    });
    loop.exec();
}

// The fair limit of a refresh: the latest row of each of the seven area tables, each an index probe
// through 날짜, stepped by a plain sqlite3 loop over statements prepared once (as the worker's connection
// keeps them), reading every value of the row.
double latestRowProbes(const QString& siteFolder, const SqlDialect& dialect, const QStringList& tables) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QDir(siteFolder).filePath(QStringLiteral("ST_Data.sqlite")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    std::vector<sqlite3_stmt*> statements;
    for (const QString& table : tables) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, dialect.latestRowStatement(table).toUtf8().constData(), -1, &statement,
                           nullptr);
        statements.push_back(statement);
    }
    volatile double sink = 0;
    const double ms = medianMilliseconds(15, [&] {
        for (sqlite3_stmt* statement : statements) {
            if (!statement)
                continue;
            while (sqlite3_step(statement) == SQLITE_ROW) {
                double sum = double(sqlite3_column_bytes(statement, 0));
                for (int c = 1; c < sqlite3_column_count(statement); ++c)
                    sum += sqlite3_column_double(statement, c);
                sink = sink + sum;
            }
            sqlite3_reset(statement);
        }
    });
    for (sqlite3_stmt* statement : statements)
        sqlite3_finalize(statement);
    sqlite3_close(db);
    return ms;
}

void benchStatusRefresh(const BenchContext& context) {
    QTemporaryDir settings;
    const std::unique_ptr<UserDialogs> dialogs = makeQtUserDialogs();
    MainWindow main(fileRegistryStore(QDir(settings.path()).filePath(QStringLiteral("registry.json"))),
                    QStringLiteral("bench"), *dialogs,
                    QDir(settings.path()).filePath(QStringLiteral("bench.INI")));
    main.session().connectServer({.serverAddress = context.siteFolder},
                                 [](const QString& text) { printNote(QStringLiteral("status: ") + text); });
    if (!main.session().connected()) {
        printNote(QStringLiteral("status: cannot connect to %1").arg(context.siteFolder));
        return;
    }
    // The catalogue comes in on a task of its own after the login.
    waitUntil([&] { return !main.session().catalogueReading(); });

    // Shown at its own size, as a user has it: a refresh's figure includes drawing the new values.
    StatusBoardWindow board(main.context());
    board.start();
    board.show();
    QCoreApplication::processEvents();
    refreshAndWait(
        board); // warms the file cache and the worker's connection as the baseline's first run does
    const double refresh = medianMilliseconds(7, [&] { refreshAndWait(board); });

    const std::shared_ptr<const SqlDialect> dialect = main.session().dialect().copy();
    QStringList tables;
    for (int area = 0; area < kAreaCount; ++area)
        tables << areaTableName(areaLetter(area));
    printFigure(QStringLiteral("status board refresh, 7 areas, request to cells"), refresh,
                QStringLiteral("7 latest-row index probes, plain sqlite3"),
                latestRowProbes(context.siteFolder, *dialect, tables));
    printBudgetFigure(QStringLiteral("status board refresh, 7 areas"), refresh, 100.0);
    printStallFigures(QStringLiteral("stall: board refresh, 7 areas"), [&] {
        StallFigure longest;
        StallProbe probe;
        for (int run = 0; run < 3; ++run) {
            probe.start();
            refreshAndWait(board);
            const StallFigure f = probe.stop();
            if (f.longestMs >= longest.longestMs)
                longest = f;
        }
        return longest;
    });

    // Every cell's mark turns at once (an edit of the freshness rule here; a site whose data stops, or a
    // refresh that fails, does the same), and the page is drawn again.
    LevelBook& levels = main.context().levelBook();
    const LevelSettings kept = levels.settings();
    LevelSettings allFresh = kept;
    allFresh.freshness.fixedMinutes = 1e9;
    printStallFigures(QStringLiteral("stall: every cell of the board changes its mark"), [&] {
        StallFigure longest;
        StallProbe probe;
        const LevelSettings* const turns[] = {&allFresh, &kept, &allFresh, &kept};
        for (const LevelSettings* next : turns) {
            probe.start();
            levels.replace(*next, nullptr);
            QCoreApplication::processEvents();
            const StallFigure f = probe.stop();
            if (f.longestMs >= longest.longestMs)
                longest = f;
        }
        return longest;
    });
    printNote(QStringLiteral("status: %1 cells stale").arg(board.levelSummary().stale));

    const QSqlDatabase db = main.session().dbConnection();
    // What the levels and the freshness add: the recent reading times in the same read, then marking every
    // cell, against the read of the latest rows alone.
    const double latestOnly = medianMilliseconds(
        15, [&] { ReadingQueries::latestRows(db, *dialect, tables, [](int, const ReadingColumns&) {}); });
    BoardReadings readings;
    const double withTimes = medianMilliseconds(15, [&] { readings = readBoardReadings(db, *dialect); });
    const double now = wallClockMilliseconds(QDateTime::currentDateTime());
    const double marking = medianMilliseconds(
        15, [&] { markBoard(readings, LevelTable{}, FreshnessRule{}, now, [](int) { return 25.0; }, {}); });
    printFigure(QStringLiteral("status board read with the recent times, 7 areas"), withTimes,
                QStringLiteral("latest rows only"), latestOnly);
    printFigure(QStringLiteral("status board read and marking of every cell"), withTimes + marking,
                QStringLiteral("latest rows only"), latestOnly);
    printNote(
        QStringLiteral("status: cell A2011011 shows %1").arg(board.cell(QStringLiteral("A2011011"))->text()));
}

BenchRegistration reg("status", benchStatusRefresh);

} // namespace
