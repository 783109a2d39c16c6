#include "BenchRunner.h"

#include "client/ServerSession.h"
#include "data/AreaLetters.h"
#include "data/ColumnReader.h"
#include "data/Statements.h"
#include "platform/RegistryStore.h"
#include "shell/MainWindow.h"
#include "status/StatusBoardWindow.h"
#include "status/StatusReadings.h"
#include "ui/UserDialogs.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

namespace {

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
    board.refreshValues(); // warms the file cache as the baseline's first run does
    const double refresh = medianMilliseconds(7, [&] { board.refreshValues(); });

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
    printNote(QStringLiteral("status: %1 rows per full read of the 7 areas; cell A2011011 shows %2")
                  .arg(rows / 3)
                  .arg(board.cell(QStringLiteral("A2011011"))->text()));
}

BenchRegistration reg("status", benchStatusRefresh);

} // namespace
