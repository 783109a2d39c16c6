// Data search: one year of one inclinometer area (70 channels) from the converted data into the grid's
// model, against a plain sqlite3 loop that steps the same statement and reads every value. Then how long
// the window thread stalls while a five-year search and a one-year .xlsx export run as tasks.
#include "BenchOriginals.h"
#include "BenchRunner.h"
#include "BenchStall.h"
#include "RawSqliteRead.h"

#include "core/DateTimeText.h"
#include "data/DatabaseError.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "data/WorkerConnections.h"
#include "export/WorkbookExport.h"
#include "search/DataSearch.h"
#include "search/ReadingExportSource.h"
#include "search/ReadingTableModel.h"
#include "support/WindowStallMeter.h"
#include "ui/GridSelection.h"
#include "ui/PlainCellDelegate.h"
#include "work/TaskRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

QSqlDatabase openSite(const QString& folder, const QString& name) {
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_search_") + name);
    db.setDatabaseName(QDir(folder).filePath(name + QStringLiteral(".sqlite")));
    db.open();
    return db;
}

QString firstAreaName(const QSqlDatabase& catalogue) {
    QSqlQuery query(catalogue);
    query.exec(QStringLiteral("SELECT 지역 FROM Area WHERE ID = 'A'"));
    return query.next() ? query.value(0).toString() : QString();
}

// Steps the statement and touches every value as the raw baseline: no conversion into containers.
double rawLoop(const QString& path, const QString& statement, const QString& from, const QString& to) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = statement.toUtf8();
    sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
    const QByteArray fromText = from.toUtf8();
    const QByteArray toText = to.toUtf8();
    sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, ":STDate"), fromText.constData(), -1,
                      SQLITE_STATIC);
    sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, ":ENDate"), toText.constData(), -1,
                      SQLITE_STATIC);
    const double sum = stepAndSum(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return sum;
}

// The longest stall of the window thread from the start of a task until its result is handled there, as
// the search window runs it.
template <class Work, class OnResult>
StallFigure stallWhile(TaskRunner& runner, Work work, OnResult onResult) {
    StallProbe meter;
    bool ended = false;
    const auto end =
        QObject::connect(&runner, &TaskRunner::busyChanged, [&](bool busy) { ended = ended || !busy; });
    meter.start();
    runner.run(std::move(work), [&](auto result) { onResult(std::move(result)); });
    waitUntil([&] { return ended; });
    // The result is handled right after the runner goes idle.
    QCoreApplication::processEvents();
    const StallFigure figure = meter.stop();
    QObject::disconnect(end);
    return figure;
}

void measureStalls(const SiteCatalogue& catalogue, const QSqlDatabase& catalogueDb,
                   const QSqlDatabase& readings, SearchRequest request) {
    const SqliteDialect dialect;
    const BenchOriginals originals(catalogueDb, readings);
    TaskRunner runner(QStringLiteral("bench"));
    QString failure;
    QObject::connect(&runner, &TaskRunner::failed, [&](const TaskError& e) { failure = e.text; });

    ReadingTableModel model;
    // The result as the user sees it: in a shown grid of the search window's size, with its fixed rows
    // and a column header kept out of the selection, so the stalls include what the view does with it.
    QTableView grid;
    grid.setModel(&model);
    grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.verticalHeader()->setDefaultSectionSize(20);
    keepColumnHeaderOutOfSelection(grid);
    grid.setItemDelegate(new PlainCellDelegate(&grid, true));
    grid.show();
    grid.resize(1600, 900); // once shown: a window first shown is fitted to the offscreen screen
    QCoreApplication::processEvents();
    request.start = request.end.addDays(-5 * 365);
    const SearchPlan plan = DataSearch::plan(catalogue, request, dialect);
    printStallFigures(QStringLiteral("stall: five-year search"), [&] {
        return stallWhile(
            runner,
            [plan, connections = WorkerConnections(originals)](TaskControl& task) {
                return DataSearch::run(plan, connections.connection(DbConnection::Data), &task);
            },
            [&](SearchResult result) { model.setReadings(std::move(result.readings)); });
    });
    printNote(QStringLiteral("five-year search: %1 rows %2").arg(model.rowCount()).arg(failure));
    // Scrolling the grid redraws a screen of cells: one screen, drawn as a scroll step draws it.
    grid.scrollToBottom();
    QCoreApplication::processEvents();
    const double screen = medianMilliseconds(5, [&] { grid.viewport()->repaint(); });
    printBudgetFigure(QStringLiteral("grid drawing of one screen, shown 1600 x 900"), screen, 16);
    printStallFigures(QStringLiteral("stall: Ctrl+A in the five-year result grid"), [&] {
        grid.clearSelection();
        QCoreApplication::processEvents();
        StallProbe meter;
        meter.start();
        grid.selectAll();
        QCoreApplication::processEvents();
        return meter.stop();
    });
    grid.clearSelection();

    request.start = request.end.addDays(-364);
    // A search empties the window's grid when it starts, so its result is shown from the top.
    model.clear();
    QCoreApplication::processEvents();
    model.setReadings(DataSearch::run(DataSearch::plan(catalogue, request, dialect), readings).readings);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("year.xlsx"));
    const std::shared_ptr<const ReadingColumns> shown = model.sharedReadings();
    bool written = false;
    const auto exported = [&] {
        return stallWhile(
            runner,
            [path, shown](TaskControl& task) {
                WorkbookOptions options;
                options.progress = [&task](qint64 done, qint64 total) {
                    task.setProgress(done, total);
                    return !task.isCancelled();
                };
                options.finishing = [&task] { task.setPhase(QStringLiteral("finishing")); };
                return writeWorkbook(path, QStringLiteral("A 지중경사계"), ReadingExportSource(*shown),
                                     options);
            },
            [&](WorkbookResult result) { written = result.written(); });
    };
    printStallFigures(QStringLiteral("stall: one-year .xlsx export"), exported);
    printNote(QStringLiteral("one-year export: %1 rows, %2")
                  .arg(shown->rowCount())
                  .arg(written ? "written" : "failed"));
}

void measure(const BenchContext& context, const QSqlDatabase& catalogue, const QSqlDatabase& readings) {
    const SqliteDialect dialect;
    const std::shared_ptr<const SiteCatalogue> snapshot = SiteCatalogue::read(catalogue);
    const SiteCatalogue& siteCatalogue = *snapshot;

    QSqlQuery last(readings);
    last.exec(QStringLiteral("SELECT MAX(날짜) FROM Area_A"));
    const QDate end =
        last.next() ? QDate::fromString(last.value(0).toString().left(10), Qt::ISODate) : QDate();
    SearchRequest request;
    request.areaName = firstAreaName(catalogue);
    request.typeName = QStringLiteral("지중경사계");
    request.allTypes = false;
    request.start = end.addDays(-364);
    request.end = end;
    const auto search = [&] {
        return DataSearch::run(DataSearch::plan(siteCatalogue, request, dialect), readings);
    };

    try {
        const SearchResult probe = search();
        printNote(QStringLiteral("search: area A, type 20, %1 rows x %2 channels")
                      .arg(probe.readings.rowCount())
                      .arg(probe.channels.size()));
        const QString statement =
            Statements::searchReadings(dialect, QStringLiteral("Area_A"), probe.channels);
        const WallClockDays days = wallClockDays(request.start, request.end);
        const QString from = storedDateTimeText(days.from);
        const QString to = storedDateTimeText(days.to);
        const QString path = QDir(context.siteFolder).filePath(QStringLiteral("ST_Data.sqlite"));
        volatile double sink = 0;
        // The raw loop, the reader alone and the whole search it is part of, in alternating rounds:
        // measured one after the other, a change in the machine's load between them showed the part
        // slower than the whole.
        // Both keep their previous result until the new one is in, as the grid's model does, so both
        // reuse the same memory.
        const QList<QueryParameter> parameters{{QStringLiteral(":STDate"), from},
                                               {QStringLiteral(":ENDate"), to}};
        ReadingColumns held;
        ReadingTableModel model;
        std::vector<double> rawRounds, readerRounds, searchRounds;
        for (int round = 0; round < 5; ++round) {
            rawRounds.push_back(
                medianMilliseconds(1, [&] { sink = sink + rawLoop(path, statement, from, to); }));
            readerRounds.push_back(
                medianMilliseconds(1, [&] { held = readReadingColumns(readings, statement, parameters); }));
            searchRounds.push_back(medianMilliseconds(1, [&] { model.setReadings(search().readings); }));
        }
        const auto median = [](std::vector<double>& rounds) {
            std::sort(rounds.begin(), rounds.end());
            return rounds[rounds.size() / 2];
        };
        const double baseline = median(rawRounds);
        const double reader = median(readerRounds);
        const double searched = median(searchRounds);
        printFigure(QStringLiteral("search 1 year x 70 channels into the model"), searched,
                    QStringLiteral("raw sqlite3 loop, same statement"), baseline, 1.5);
        printFigure(QStringLiteral("of which the column reader alone"), reader,
                    QStringLiteral("raw sqlite3 loop, same statement"), baseline);

        // What the grid asks for one screen of rows at the end of the result (70 channels, 40 rows).
        const int rows = model.rowCount();
        const double screen = medianMilliseconds(21, [&] {
            for (int r = std::max(0, rows - 40); r < rows; ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    sink = sink + double(model.data(model.index(r, c)).toString().size());
        });
        printBudgetFigure(QStringLiteral("grid texts of one screen (40 rows x 71 columns)"), screen, 16.0);

        measureStalls(siteCatalogue, catalogue, readings, request);
    } catch (const DatabaseError& e) {
        printNote(QStringLiteral("search failed: ") + e.text);
    }
}

void benchSearch(const BenchContext& context) {
    measure(context, openSite(context.siteFolder, QStringLiteral("Sensor_ID")),
            openSite(context.siteFolder, QStringLiteral("ST_Data")));
    QSqlDatabase::removeDatabase(QStringLiteral("bench_search_Sensor_ID"));
    QSqlDatabase::removeDatabase(QStringLiteral("bench_search_ST_Data"));
}

static BenchRegistration reg("search", benchSearch);

} // namespace
