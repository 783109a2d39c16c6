#include "BenchRunner.h"

#include "charts/SensorChartWindow.h"
#include "client/ServerSession.h"
#include "core/DateTimeText.h"
#include "data/AreaLetters.h"
#include "data/ColumnReader.h"
#include "data/ReadingQueries.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "platform/RegistryStore.h"
#include "profiles/ProfileQueries.h"
#include "search/DataSearch.h"
#include "shell/MainWindow.h"
#include "support/TdsTestServer.h"
#include "ui/UserDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// Added to every request; GEO_VPN_LATENCY_MS sets another (a slower link).
int latencyMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("GEO_VPN_LATENCY_MS", &ok);
    return ok && ms >= 0 ? ms : 20;
}

// Dialogs that only note what would have been shown.
class NotingDialogs final : public UserDialogs {
public:
    void message(QWidget*, const QString& text) override {
        printNote(QStringLiteral("vpn: message: ") + text);
    }
    void error(QWidget*, const QString& text) override { printNote(QStringLiteral("vpn: error: ") + text); }
    QString saveFileName(QWidget*, const SaveFileRequest&) override { return {}; }
    void printPreview(QWidget*, const QString&, QPageLayout::Orientation,
                      const std::function<void(QPrinter*)>&) override {}
    int execDialog(QDialog&) override { return 0; }
};

// Time and requests of one piece of work against the server.
struct Measured {
    double milliseconds = 0;
    int requests = 0;
};

Measured measure(TdsTestServer& server, const std::function<void()>& work) {
    const int before = server.requestCount();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, server.requestCount() - before};
}

// The site served through the TDS test server with 20 ms added to every request, as over a VPN: the time
// and the requests of each window's reads. Opening the chart window is the window itself; the other
// figures run the data layer's reads on the window thread, without the task the windows run them in (a
// tick's read there is prepared, so it may cost one request more than measured here).
void benchVpn(const BenchContext& context) {
    if (!qEnvironmentVariableIsSet("GEO_SOURCE_DIR"))
        qputenv("GEO_SOURCE_DIR", GEO_SOURCE_TREE);
    if (TdsTestServer::python().isEmpty()) {
        printNote(QStringLiteral("vpn: python3 is missing, the TDS test server cannot run"));
        return;
    }
    TdsTestServer server(context.siteFolder);
    if (!server.isRunning()) {
        printNote(QStringLiteral("vpn: ") + server.error());
        return;
    }
    QTemporaryDir scratch;
    NotingDialogs dialogs;
    MainWindow main(fileRegistryStore(QDir(scratch.path()).filePath(QStringLiteral("registry.json"))),
                    QStringLiteral("bench"), dialogs,
                    QDir(scratch.path()).filePath(QStringLiteral("bench.INI")));
    LoginSettings login = server.login();
    login.queryTimeoutSeconds = 600;
    main.session().connectServer(login,
                                 [](const QString& text) { printNote(QStringLiteral("vpn: ") + text); });
    if (!main.session().loggedIn())
        return;
    // The catalogue comes in on a task of its own after the login.
    waitUntil([&] { return !main.session().catalogueReading(); });
    server.setLatency(latencyMs());
    printNote(QStringLiteral("vpn: %1 ms added to every request").arg(latencyMs()));
    ServerSession& session = main.session();

    const Measured open = measure(server, [&] {
        auto* view = new SensorChartWindow(main.context());
        main.addView(view);
        view->start();
        // Its reads run on its runner; the window is open when they are in.
        waitUntil([&] { return !view->isReading(); });
    });
    printRequestFigure(QStringLiteral("vpn: open the chart window"), open.milliseconds, open.requests, 10);

    const QString code = QStringLiteral("C0311011");
    const Measured tick = measure(server, [&] {
        readReadingColumns(session.dbConnection(),
                           Statements::channelHistory(session.dialect(), QStringLiteral("Area_C"), {code}));
    });
    printRequestFigure(QStringLiteral("vpn: tick one sensor, whole history"), tick.milliseconds,
                       tick.requests, 2);

    QStringList tables;
    for (int area = 0; area < kAreaCount; ++area)
        tables << areaTableName(areaLetter(area));
    const Measured board = measure(server, [&] {
        ReadingQueries::latestRows(session.dbConnection(), session.dialect(), tables,
                                   [](int, const ReadingColumns&) {});
    });
    printRequestFigure(QStringLiteral("vpn: board refresh, 7 areas"), board.milliseconds, board.requests, 1);

    const ReadingColumns dates =
        readReadingColumns(session.dbConnection(), Statements::inclinometerDates(QStringLiteral("A")));
    if (dates.rowCount() == 0)
        return;
    const QDate end = fromWallClockMilliseconds(dates.times.back()).date();
    const QDate start = end.addYears(-1).addDays(1);

    const Measured search = measure(server, [&] {
        SearchRequest request;
        request.areaName = session.catalogue().areasInIdOrder().value(0).name;
        request.allTypes = true;
        request.start = start;
        request.end = end;
        DataSearch::run(DataSearch::plan(session.catalogue(), request, session.dialect()),
                        session.dbConnection());
    });
    printRequestFigure(QStringLiteral("vpn: one-year search, one area"), search.milliseconds, search.requests,
                       4);

    const Inclinometer& inclinometer = inclinometers().front();
    const Measured load = measure(server, [&] {
        const auto sensors = ProfileQueries::sensors(session.catalogue(), inclinometer);
        const QSqlDatabase db = session.dbConnection();
        ProfileQueries::firstRowReadings(
            db,
            ProfileQueries::baseReadings(session.dialect(), inclinometer, sensors,
                                         dateTimeText(QDateTime(start, QTime(0, 0)))),
            int(sensors.size()));
        ProfileQueries::readingColumns(
            db, ProfileQueries::periodReadings(session.dialect(), inclinometer, sensors, start, end));
    });
    printRequestFigure(QStringLiteral("vpn: one-year displacement load"), load.milliseconds, load.requests,
                       4);
}

BenchRegistration registration("vpn", benchVpn);

} // namespace
