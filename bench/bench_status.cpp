#include "BenchRunner.h"

#include "client/ServerSession.h"
#include "data/AreaLetters.h"
#include "data/ColumnReader.h"
#include "data/ReadingQueries.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "levels/AlarmLevels.h"
#include "levels/Freshness.h"
#include "platform/RegistryStore.h"
#include "shell/MainWindow.h"
#include "status/StatusBoardWindow.h"
#include "status/StatusMarks.h"
#include "status/StatusReadings.h"
#include "support/WindowStallMeter.h"
#include "ui/UserDialogs.h"
#include "work/TaskRunner.h"

#include "core/DateTimeText.h"

#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>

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

// The board's refresh of all seven areas against the whole ordered history of the same tables, the way
// a refresh that keeps only the last row of each full read would go.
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

    StatusBoardWindow board(main.context());
    refreshAndWait(
        board); // warms the file cache and the worker's connection as the baseline's first run does
    const double refresh = medianMilliseconds(7, [&] { refreshAndWait(board); });

    WindowStallMeter meter;
    double longestStall = 0;
    for (int run = 0; run < 3; ++run) {
        meter.start();
        refreshAndWait(board);
        meter.stop();
        longestStall = std::max(longestStall, meter.longestStallMs());
    }

    const QSqlDatabase db = main.session().dbConnection();
    qsizetype rows = 0;
    const double fullRead = medianMilliseconds(3, [&] {
        for (int area = 0; area < kAreaCount; ++area) {
            const ReadingColumns all =
                readReadingColumns(db, Statements::wholeAreaInTimeOrder(areaLetter(area)));
            rows += static_cast<qsizetype>(all.rowCount());
        }
    });
    printFigure(QStringLiteral("status board refresh, 7 areas (latest row each)"), refresh,
                QStringLiteral("7 areas read whole in time order"), fullRead);
    printBudgetFigure(QStringLiteral("status board refresh, 7 areas"), refresh, 100.0);
    printBudgetFigure(QStringLiteral("stall: board refresh, 7 areas"), longestStall,
                      WindowStallMeter::kBudgetMs);
    // What the levels and the freshness add: the recent reading times in the same read, then marking every
    // cell, against the read of the latest rows alone.
    const std::shared_ptr<const SqlDialect> dialect = main.session().dialect().copy();
    QStringList tables;
    for (int area = 0; area < kAreaCount; ++area)
        tables << areaTableName(areaLetter(area));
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
    printNote(QStringLiteral("status: %1 rows per full read of the 7 areas; cell A2011011 shows %2")
                  .arg(rows / 3)
                  .arg(board.cell(QStringLiteral("A2011011"))->text()));
}

BenchRegistration reg("status", benchStatusRefresh);

} // namespace
