// Period report: a one-year and a one-month report of the whole site into a PDF, each against a plain
// sqlite3 loop that steps the same statements over the same rows and reads every value; the file's pages
// and size, the requests it takes, and how long the window thread stalls while it is written as a task.
#include "BenchOriginals.h"
#include "BenchRunner.h"
#include "RawSqliteRead.h"

#include "client/ServerSession.h"
#include "core/DateTimeText.h"
#include "data/AreaLetters.h"
#include "data/DatabaseError.h"
#include "data/ReadingQueries.h"
#include "data/SiteCatalogue.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "data/WorkerConnections.h"
#include "platform/RegistryStore.h"
#include "reportui/ReportJob.h"
#include "shell/MainWindow.h"
#include "support/TdsTestServer.h"
#include "support/WindowStallMeter.h"
#include "ui/UserDialogs.h"
#include "work/TaskRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

// Each database gets its own connection name, "bench_report_" plus the file's base name, so the
// catalogue and the readings connections can be open side by side; the file opened is the folder's
// name.sqlite.
QSqlDatabase openSite(const QString& folder, const QString& name) {
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_report_") + name);
    db.setDatabaseName(QDir(folder).filePath(name + QStringLiteral(".sqlite")));
    db.open();
    return db;
}

QDate lastDay(const QSqlDatabase& readings) {
    QSqlQuery query(readings);
    query.exec(QStringLiteral("SELECT MAX(날짜) FROM Area_A"));
    // The latest reading time in Area_A taken as a date; when the query yields no row the date is
    // invalid, and benchReport then stops with a note.
    return query.next() ? parseDateTimeText(query.value(0).toString()).date() : QDate();
}

// The report's reads done by hand: every channel of every area over the period, stepped and summed.
double rawLoop(const QString& path, const QSqlDatabase& readings, const ReportPeriod& period) {
    // Builds the table name of every area in letter order; tableFieldsOfAll gets the same list, so
    // fields.at(t) belongs to tables.at(t).
    const SqliteDialect dialect;
    QStringList tables;
    for (int a = 0; a < kAreaCount; ++a)
        tables << areaTableName(areaLetter(a));
    const QList<QStringList> fields = ReadingQueries::tableFieldsOfAll(readings, dialect, tables);
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The period's first and last days become from and to bounds, bound as stored date-time text
    // so they compare like the stored 날짜 values.
    const WallClockDays days = wallClockDays(period.first, period.last);
    const QByteArray from = storedDateTimeText(days.from).toUtf8();
    const QByteArray to = storedDateTimeText(days.to).toUtf8();
    double sum = 0;
    for (qsizetype t = 0; t < tables.size(); ++t) {
        // mid(1) drops the first entry of each table's field list, so the statement asks for the
        // remaining channels over the period.
        const QByteArray statement =
            Statements::channelPeriod(dialect, tables.at(t), fields.at(t).mid(1)).toUtf8();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, statement.constData(), int(statement.size()), &stmt, nullptr);
        // SQLITE_STATIC holds because from and to outlive every statement, each finalized before
        // the next table.
        sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, ":STDate"), from.constData(), -1,
                          SQLITE_STATIC);
        sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, ":EDDate"), to.constData(), -1,
                          SQLITE_STATIC);
        // Adding up what stepAndSum returns gives the read values a use, so the loop's reads count
        // as done.
        sum += stepAndSum(stmt);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return sum;
}

// Every area of the catalogue goes into the report in id order; the dialect defaults to SQLite,
// and the server run passes the session's own.
ReportRequest requestFor(const SiteCatalogue& catalogue, const ReportPeriod& period, const QString& path,
                         const SqlDialect& dialect = SqliteDialect()) {
    QStringList letters;
    for (const AreaRow& area : catalogue.areasInIdOrder())
        letters << area.id;
    ReportRequest request;
    // Default level settings, the current time in wall-clock milliseconds and an empty last
    // argument.
    request.read = planReportRead(catalogue, dialect, LevelSettings{}, period,
                                  wallClockMilliseconds(QDateTime::currentDateTime()), letters, {});
    request.meta = {QStringLiteral("bench"), dateTimeText(QDateTime::currentDateTime()),
                    QStringLiteral("geobench")};
    request.path = path;
    return request;
}

void measurePeriod(const QString& name, const ReportPeriod& period, const SiteCatalogue& catalogue,
                   const BenchContext& context, const QSqlDatabase& readings, const QTemporaryDir& dir,
                   double budgetMs) {
    // Writes the PDF into the temporary folder, then times it against the raw loop and prints
    // pages, size and request count.
    const QString path = dir.filePath(name + QStringLiteral(".pdf"));
    const ReportRequest request = requestFor(catalogue, period, path);
    ReportResult result;
    QElapsedTimer timer;
    timer.start();
    try {
        // No task control is passed, so the report runs on this thread and the timer spans only
        // makeReport; a DatabaseError ends this period with a note.
        result = makeReport(readings, request, nullptr);
    } catch (const DatabaseError& e) {
        printNote(QStringLiteral("report %1 failed: %2").arg(name, e.text));
        return;
    }
    const double reportMs = double(timer.nsecsElapsed()) / 1e6;
    const QString sitePath = QDir(context.siteFolder).filePath(QStringLiteral("ST_Data.sqlite"));
    // The baseline reads the site's ST_Data.sqlite file directly, median of three runs.
    const double rawMs = medianMilliseconds(3, [&] { rawLoop(sitePath, readings, period); });
    printFigure(QStringLiteral("report: %1, whole site, to PDF").arg(name), reportMs,
                QStringLiteral("raw sqlite3 read of the same rows"), rawMs);
    printBudgetFigure(QStringLiteral("report: %1, whole site").arg(name), reportMs, budgetMs);
    // Size in KB by integer division: a 2,600,000-byte file prints 2539.
    printNote(QStringLiteral("report %1 (%2): %3 pages, %4 KB, %5 requests")
                  .arg(name, period.text())
                  .arg(result.pageCount)
                  .arg(QFileInfo(path).size() / 1024)
                  .arg(result.requests));
}

// The one-year report runs as a task on the runner while this thread turns its event loop, and the
// meter records the longest stall of the window thread over that span.
void measureStall(const ReportPeriod& period, const SiteCatalogue& catalogue, const QSqlDatabase& catalogueDb,
                  const QSqlDatabase& readings, const QTemporaryDir& dir) {
    const BenchOriginals originals(catalogueDb, readings);
    TaskRunner runner(QStringLiteral("bench"));
    const ReportRequest request = requestFor(catalogue, period, dir.filePath(QStringLiteral("stall.pdf")));
    WindowStallMeter meter;
    bool ended = false;
    int pages = 0;
    // ended latches true at the first idle signal and is never reset.
    QObject::connect(&runner, &TaskRunner::busyChanged, [&](bool busy) { ended = ended || !busy; });
    meter.start();
    runner.run(
        [request, connections = WorkerConnections(originals)](TaskControl& task) {
            return makeReport(connections.connection(DbConnection::Data), request, &task);
        },
        [&](ReportResult result) { pages = result.pageCount; });
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // One more pass over pending events, so the result callback has its chance to set pages before
    // the meter stops.
    QCoreApplication::processEvents();
    meter.stop();
    printNote(QStringLiteral("stall run: %1 pages").arg(pages));
    printBudgetFigure(QStringLiteral("stall: one-year report as a task"), meter.longestStallMs(),
                      WindowStallMeter::kBudgetMs);
}

// Dialogs that only note what would have been shown.
class NotingDialogs final : public UserDialogs {
public:
    // Messages and errors only print; the save name is empty and every dialog returns 0, so
    // nothing waits for input.
    void message(QWidget*, const QString& text) override { printNote(QStringLiteral("report: ") + text); }
    void error(QWidget*, const QString& text) override { printNote(QStringLiteral("report: ") + text); }
    QString saveFileName(QWidget*, const SaveFileRequest&) override { return {}; }
    void printPreview(QWidget*, const QString&, QPageLayout::Orientation,
                      const std::function<void(QPrinter*)>&) override {}
    int execDialog(QDialog&) override { return 0; }
};

// A one-month whole-site report through the TDS test server with 20 ms added to every request. The
// requests do not grow with the period or the areas: one for the field lists, one that prepares and runs
// the batch of every area's readings and base reading, one that lets go of it.
void measureOverServer(const BenchContext& context, const ReportPeriod& period, const QTemporaryDir& dir) {
    // Sets GEO_SOURCE_DIR to the built-in source tree only when it is not already set.
    if (!qEnvironmentVariableIsSet("GEO_SOURCE_DIR"))
        qputenv("GEO_SOURCE_DIR", GEO_SOURCE_TREE);
    if (TdsTestServer::python().isEmpty()) {
        printNote(QStringLiteral("report: python3 is missing, the TDS test server cannot run"));
        return;
    }
    TdsTestServer server(context.siteFolder);
    if (!server.isRunning()) {
        printNote(QStringLiteral("report: ") + server.error());
        return;
    }
    NotingDialogs dialogs;
    MainWindow main(fileRegistryStore(dir.filePath(QStringLiteral("registry.json"))), QStringLiteral("bench"),
                    dialogs, dir.filePath(QStringLiteral("bench.INI")));
    LoginSettings login = server.login();
    // A long query timeout, so the slowed requests of the report are not cut off.
    login.queryTimeoutSeconds = 600;
    main.session().connectServer(login,
                                 [](const QString& text) { printNote(QStringLiteral("report: ") + text); });
    if (!main.session().loggedIn())
        return;
    // Waits for the catalogue read that follows the login, in 50 ms slices, before the catalogue
    // is used.
    while (main.session().catalogueReading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const ReportRequest request =
        requestFor(main.session().catalogue(), period, dir.filePath(QStringLiteral("server.pdf")),
                   main.session().dialect());
    // The 20 ms latency starts only now, after login and catalogue reads, and the request count is
    // taken from here, so both figures cover the report alone.
    server.setLatency(20);
    const int before = server.requestCount();
    QElapsedTimer timer;
    timer.start();
    try {
        makeReport(main.session().dbConnection(), request, nullptr);
    } catch (const DatabaseError& e) {
        printNote(QStringLiteral("report over the server failed: ") + e.text);
        return;
    }
    printRequestFigure(QStringLiteral("vpn: one-month report, whole site"),
                       double(timer.nsecsElapsed()) / 1e6, server.requestCount() - before, 3);
}

void benchReport(const BenchContext& context) {
    const QSqlDatabase catalogueDb = openSite(context.siteFolder, QStringLiteral("Sensor_ID"));
    const QSqlDatabase readings = openSite(context.siteFolder, QStringLiteral("ST_Data"));
    // The shared snapshot keeps the catalogue alive for the whole run; the reference below only
    // shortens its use.
    const std::shared_ptr<const SiteCatalogue> snapshot = SiteCatalogue::read(catalogueDb);
    const SiteCatalogue& catalogue = *snapshot;
    const QDate last = lastDay(readings);
    if (!last.isValid()) {
        printNote(QStringLiteral("report: no readings in the site"));
        return;
    }
    QTemporaryDir dir;
    // addDays(-364) gives 365 days counting both ends; the one-year budget is 10,000 ms.
    measurePeriod(QStringLiteral("one year"), {last.addDays(-364), last}, catalogue, context, readings, dir,
                  10'000);
    // addDays(-29) gives 30 days counting both ends, with a 2,000 ms budget.
    measurePeriod(QStringLiteral("one month"), {last.addDays(-29), last}, catalogue, context, readings, dir,
                  2'000);
    // The stall run uses the one-year period, the larger of the two.
    measureStall({last.addDays(-364), last}, catalogue, catalogueDb, readings, dir);
    // The month over the server last, after the local figures.
    measureOverServer(context, {last.addDays(-29), last}, dir);
}

// Registers benchReport under the name "report" during static initialization.
const BenchRegistration registration("report", benchReport);

} // namespace
