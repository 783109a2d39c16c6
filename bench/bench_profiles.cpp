/*
 * Measures the displacement profile window from login to drawing. A MainWindow logs onto the site
 * folder through BenchDialogs, which answers the login dialog and names the export file. Once the
 * catalogue has arrived, the window is opened. Grid loads of the whole site and of its last year
 * are timed against a raw sqlite3 read of the same statement. Then the window thread's longest
 * stalls are taken during load, workbook export, the movement page and grid selection, each
 * wrapped by stallOf. The date edits must be set before any load, and saveAnswer must be set
 * before the export and cleared after it.
 */
#include "BenchRunner.h"
#include "BenchStall.h"
#include "RawSqliteRead.h"

#include "client/ServerSession.h"
#include "core/DateTimeText.h"
#include "data/ColumnReader.h"
#include "data/Statements.h"
#include "platform/RegistryStore.h"
#include "plot/PlotWidget.h"
#include "profiles/DisplacementProfileWindow.h"
#include "profiles/MovementPage.h"
#include "profiles/ProfileQueries.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "support/WindowStallMeter.h"
#include "ui/UserDialogs.h"

#include <numeric>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Answers the login dialog with the site folder and counts what would have been shown.
class BenchDialogs final : public UserDialogs {
public:
    // The stored site folder is written into the server field at every login this object answers.
    explicit BenchDialogs(QString site) : site_(std::move(site)) {}
    void message(QWidget*, const QString& text) override { printNote(QStringLiteral("message: ") + text); }
    void error(QWidget*, const QString& text) override { printNote(QStringLiteral("error: ") + text); }
    QString saveFileName(QWidget*, const SaveFileRequest&) override { return saveAnswer; }
    void printPreview(QWidget*, const QString&, QPageLayout::Orientation,
                      const std::function<void(QPrinter*)>&) override {}
    // Fills the dialog and confirms it by calling its confirmLogin slot by name instead of running
    // the dialog's own loop, then returns whatever result that slot left on the dialog.
    int execDialog(QDialog& dialog) override {
        dialog.findChild<QLineEdit*>(QStringLiteral("serverEdit"))->setText(site_);
        dialog.findChild<QSpinBox*>(QStringLiteral("refreshPeriodSpin"))->setValue(0);
        // With the default connection and the dialog on this thread, the slot runs before the
        // result is read on the next line.
        QMetaObject::invokeMethod(&dialog, "confirmLogin");
        return dialog.result();
    }

    QString saveAnswer; // the file every save dialog answers with; empty = cancelled

private:
    QString site_;
};

// The first and the last reading day of inclinometer A: the whole site, a year of a one-year site.
std::pair<QDate, QDate> readingDays(const QSqlDatabase& db) {
    // The first and last entries are taken as the first and last day, so the statement's row order
    // decides the period.
    const ReadingColumns dates = readReadingColumns(db, Statements::inclinometerDates(QStringLiteral("A")));
    // With no readings, both ends fall on today, so the date edits still receive a valid one-day
    // period.
    if (dates.rowCount() == 0)
        return {QDate::currentDate(), QDate::currentDate()};
    return {fromWallClockMilliseconds(dates.times.front()).date(),
            fromWallClockMilliseconds(dates.times.back()).date()};
}

// The longest stall of the window thread while `operation` runs and its result is shown.
StallFigure stallOf(const std::function<void()>& operation, const std::function<bool()>& shown) {
    // The probe runs from before the operation until the result is shown, so work the operation
    // leaves queued also counts toward the stall.
    StallProbe meter;
    meter.start();
    operation();
    waitUntil(shown);
    return meter.stop();
}

void run(const BenchContext& context) {
    // The registry file and the INI live in this fresh folder, so the window starts from empty
    // settings, and the folder is removed when run returns.
    QTemporaryDir scratch;
    BenchDialogs dialogs(context.siteFolder);
    MainWindow main(fileRegistryStore(QDir(scratch.path()).filePath("registry.json")), QStringLiteral("dflt"),
                    dialogs, QDir(scratch.path()).filePath(QStringLiteral("bench.INI")));
    // Runs the login dialog, which BenchDialogs::execDialog fills in and confirms.
    main.connectToServer();
    if (!main.session().loggedIn()) {
        printNote(QStringLiteral("profiles: could not log on to the site"));
        return;
    }
    // The catalogue comes in on a task of its own after the login.
    waitUntil([&] { return !main.session().catalogueReading(); });

    std::unique_ptr<DisplacementProfileWindow> opened;
    // Each run of the lambda first destroys any window a previous run opened, so only one window
    // exists at a time.
    printStallFigures(QStringLiteral("profiles: stall: open displacement window"), [&] {
        opened.reset();
        return stallOf(
            [&] {
                opened = std::make_unique<DisplacementProfileWindow>(main.context());
                opened->start();
                opened->show();
                // Sized once shown: a window first shown is fitted to the (small, offscreen) screen.
                opened->resize(1600, 1000);
            },
            [&] { return opened->isIdle(); });
    });
    // This reference stays valid only while opened is not reset again.
    DisplacementProfileWindow& view = *opened;
    printNote(QStringLiteral("profiles: window %1 x %2").arg(view.width()).arg(view.height()));
    const auto [start, end] = readingDays(main.session().dbConnection());
    view.findChild<QDateEdit*>(QStringLiteral("startDateEdit"))->setDate(start);
    view.findChild<QDateEdit*>(QStringLiteral("endDateEdit"))->setDate(end);

    const Inclinometer& inclinometer = inclinometers()[0];
    const auto sensors = ProfileQueries::sensors(main.session().catalogue(), inclinometer);
    const auto loadAndWait = [&] {
        view.loadProfiles();
        waitUntil([&] { return view.isIdle(); });
    };
    loadAndWait(); // warms the page cache for the figures
    std::size_t rows = 0;
    // This is the statement the window's load runs; the raw loop reads it with the same parameters
    // and reports its row count through rows.
    const PreparedRead period =
        ProfileQueries::periodReadings(main.session().dialect(), inclinometer, sensors, start, end);
    const double raw = rawSqliteRead(main.session().dbConnection().databaseName(), period.statement,
                                     period.parameters, 3, &rows);
    // Each timed load waits until the window is idle, so the figure includes the background read
    // and the grid fill.
    const double load = medianMilliseconds(3, loadAndWait);
    printNote(QStringLiteral("profiles: the whole site, inclinometer A: %1 readings x %2 sensors")
                  .arg(rows)
                  .arg(sensors.size()));
    printFigure(QStringLiteral("profiles: whole-site load into the grid"), load,
                QStringLiteral("raw sqlite3 loop, same rows"), raw);

    // The site's last year, the period the house budget is set for; then the whole site again.
    auto* startEdit = view.findChild<QDateEdit*>(QStringLiteral("startDateEdit"));
    // For example, an end of 2024-03-10 goes back one year to 2023-03-10, then forward one day to
    // 2023-03-11, giving exactly one year counted inclusively.
    const QDate yearStart = end.addYears(-1).addDays(1);
    startEdit->setDate(yearStart);
    // An untimed load of the new period first, matching the whole-site warm-up.
    loadAndWait();
    const PreparedRead year =
        ProfileQueries::periodReadings(main.session().dialect(), inclinometer, sensors, yearStart, end);
    std::size_t yearRows = 0;
    const double rawYear = rawSqliteRead(main.session().dbConnection().databaseName(), year.statement,
                                         year.parameters, 3, &yearRows);
    const double yearLoad = medianMilliseconds(3, loadAndWait);
    // The last argument is this figure's allowed ratio to the raw read.
    printFigure(QStringLiteral("profiles: one-year load into the grid (%1 readings)").arg(yearRows), yearLoad,
                QStringLiteral("raw sqlite3 loop, same rows"), rawYear, 1.2);
    // The whole period is restored and loaded, so the stall figure below measures a whole-site
    // load.
    startEdit->setDate(start);
    loadAndWait();
    printStallFigures(QStringLiteral("profiles: stall: displacement load, whole site"),
                      [&] { return stallOf([&] { view.loadProfiles(); }, [&] { return view.isIdle(); }); });

    // The workbook of the whole period, written behind the window.
    dialogs.saveAnswer = QDir(scratch.path()).filePath(QStringLiteral("profiles.xlsx"));
    printStallFigures(QStringLiteral("profiles: stall: workbook export, whole site"),
                      [&] { return stallOf([&] { view.saveWorkbook(); }, [&] { return view.isIdle(); }); });
    // An empty answer makes later save dialogs act as cancelled.
    dialogs.saveAnswer.clear();

    // The movement page works the whole period out behind the window; only the series are made on it.
    MovementPage& movement = view.movementPage();
    // Lists every level index of the loaded table; for example, four levels give 0, 1, 2 and 3.
    std::vector<int> everyLevel(std::size_t(view.resultModel().result().table.levelCount()));
    std::iota(everyLevel.begin(), everyLevel.end(), 0);
    const InclinometerGeometry geometry;
    // Timed directly on this thread, on the table the window already holds, to show the cost of
    // the worker's computation alone.
    const double allLevels = medianMilliseconds(
        3, [&] { computeMovementSeries(view.resultModel().result().table, geometry, everyLevel, 7.0); });
    printFigure(QStringLiteral("profiles: movement series of every level, whole site (worker)"), allLevels,
                QStringLiteral("raw sqlite3 loop, same rows"), raw);
    auto* pages = view.findChild<QTabWidget*>(QStringLiteral("pageTabs"));
    printStallFigure(QStringLiteral("profiles: stall: movement page shown, whole site"),
                     stallOf([&] { pages->setCurrentIndex(1); }, [&] { return view.isIdle(); }));
    printStallFigure(QStringLiteral("profiles: stall: movement page picks every level, whole site"),
                     stallOf([&] { movement.pickLevels(everyLevel); }, [&] { return view.isIdle(); }));
    // Returns the page to a single level and the first tab, so the grid drawing figures below
    // start from the lighter view.
    movement.pickLevels({0});
    waitUntil([&] { return view.isIdle(); });
    pages->setCurrentIndex(0);

    auto* grid = view.findChild<QTableView*>(QStringLiteral("resultGrid"));
    const int count = view.resultModel().rowCount();
    const double draw = medianMilliseconds(5, [&] {
        grid->clearSelection();
        // Picks 20 rows spread evenly with integer division; with 100 rows, i = 1 gives 99 / 19 =
        // 5 and i = 19 gives 99, the last row. An empty grid selects nothing.
        for (int i = 0; i < 20 && count > 0; ++i)
            grid->selectionModel()->select(view.resultModel().index((count - 1) * i / 19, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // repaint draws at once, so the chart drawing falls inside the timed run.
        view.chartWidget().repaint();
    });
    printBudgetFigure(QStringLiteral("profiles: select and draw 20 dates"), draw, 50);

    double selectAll = 0;
    // Clears the selection and lets any drawing finish first, so each run starts idle; a second
    // timer records the total time until every selected row is drawn.
    const auto selectAllStall = [&] {
        grid->clearSelection();
        waitUntil([&] { return !view.isDrawing(); });
        QElapsedTimer allDrawn;
        allDrawn.start();
        const StallFigure figure = stallOf([&] { grid->selectAll(); }, [&] { return !view.isDrawing(); });
        // Nanoseconds to milliseconds, for example 2,500,000 ns gives 2.5 ms; the note below
        // prints the last run's value.
        selectAll = double(allDrawn.nsecsElapsed()) / 1e6;
        return figure;
    };
    printStallFigures(QStringLiteral("profiles: stall: Ctrl+A in the displacement grid"), selectAllStall);
    // The drawn count can be smaller than the row count, and the note shows both.
    printNote(QStringLiteral("profiles: Ctrl+A over %1 rows draws %2 of them in %3 ms")
                  .arg(count)
                  .arg(view.drawnRowCount())
                  .arg(selectAll, 0, 'f', 0));
}

// Registers this measurement under the name "profiles".
BenchRegistration registration("profiles", run);

} // namespace
