// Sensor chart window: creation and how long opening it stalls the window thread, first frame of a ticked
// sensor against the raw column read, how long the window thread stalls while ticked series are read, and
// zoom/pan frames with ten ticked channels.
#include "BenchRunner.h"
#include "BenchStall.h"

#include "charts/SensorChartWindow.h"
#include "charts/SensorTreeLayout.h"
#include "client/ServerSession.h"
#include "data/ColumnReader.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "platform/RegistryStore.h"
#include "plot/PlotTime.h"
#include "plot/PlotWidget.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "support/WindowStallMeter.h"
#include "ui/UserDialogs.h"

#include <ctime>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <sqlite3.h>

namespace {

// Answers the login dialog with the site folder and stays silent otherwise.
class QuietDialogs : public UserDialogs {
public:
    explicit QuietDialogs(QString site) : site_(std::move(site)) {}
    void message(QWidget*, const QString& text) override { printNote(QStringLiteral("message: ") + text); }
    void error(QWidget*, const QString& text) override { printNote(QStringLiteral("error: ") + text); }
    QString saveFileName(QWidget*, const SaveFileRequest&) override { return {}; }
    void printPreview(QWidget*, const QString&, QPageLayout::Orientation,
                      const std::function<void(QPrinter*)>&) override {}
    int execDialog(QDialog& dialog) override {
        if (auto* server = dialog.findChild<QLineEdit*>(QStringLiteral("serverEdit"))) {
            server->setText(site_);
            dialog.findChild<QSpinBox*>(QStringLiteral("refreshPeriodSpin"))->setValue(0);
            QMetaObject::invokeMethod(&dialog, "confirmLogin");
        }
        return dialog.result();
    }

private:
    QString site_;
};

// The raw read of one channel's whole history: a plain sqlite3 loop over the rows of the very statement
// the window runs, keeping each value and touching each time text (its length), without an allocation
// per row: the least any reader of these rows does.
double rawColumnRead(const QString& site, const QString& statement) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QDir(site).filePath(QStringLiteral("ST_Data.sqlite")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = statement.toUtf8();
    bool failed = false;
    std::size_t rows = 0;
    volatile std::size_t textSink = 0;
    const double ms = medianMilliseconds(5, [&] {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            failed = true;
            return;
        }
        std::vector<double> values;
        std::size_t textBytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sqlite3_column_text(stmt, 0);
            textBytes += std::size_t(sqlite3_column_bytes(stmt, 0));
            values.push_back(sqlite3_column_double(stmt, 1));
        }
        rows = values.size();
        textSink = textSink + textBytes;
        sqlite3_finalize(stmt);
    });
    if (failed)
        printNote(QStringLiteral("raw read failed: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    else
        printNote(QStringLiteral("raw read: %1 rows of %2").arg(rows).arg(statement));
    sqlite3_close(db);
    return ms;
}

// One frame of the chart, painted by its own paint event (into the backing store of the shown window).
void frame(PlotWidget* chart) {
    chart->repaint();
}

// Runs the window thread's event loop until the ticked series have their readings.
void waitForReadings(const SensorChartWindow& view) {
    if (!waitUntil([&] { return !view.isReading(); }))
        printNote(QStringLiteral("readings did not arrive"));
}

// The longest stall of the window thread while a chart window opens, until its tree and series are made
// from what its runner read.
StallFigure openStall(MainWindow& main) {
    StallProbe meter;
    meter.start();
    QPointer<SensorChartWindow> view = new SensorChartWindow(main.context());
    main.addView(view);
    view->start();
    waitForReadings(*view);
    QCoreApplication::processEvents();
    const StallFigure figure = meter.stop();
    delete view;
    return figure;
}

// The longest stall of the window thread from a tick until its series are drawn.
StallFigure tickStall(SensorChartWindow& view, PlotWidget* chart, int node) {
    StallProbe meter;
    meter.start();
    view.showWholeHistory(); // whole history, nothing read yet
    view.node(node)->setCheckState(0, Qt::Checked);
    waitForReadings(view);
    frame(chart); // the first frame with the new series, as the window thread would draw it
    QCoreApplication::processEvents();
    return meter.stop();
}

// Processor time of the whole process (every thread) so far, in milliseconds.
double processorMilliseconds() {
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

// Zoom and pan frames of the shown chart, each painted by its own paint event into the window's backing
// store, as a drag repaints it; with the processor time of all threads per frame, which a shared machine
// leaves less noisy than the frame times.
void measureShownFrames(PlotWidget* chart, const QString& where) {
    const QString size =
        QStringLiteral("%1, chart %2 x %3").arg(where).arg(chart->width()).arg(chart->height());
    if (!chart->isVisible())
        printNote(QStringLiteral("the chart is not shown: its frames are not what a user sees"));
    chart->undoZoom();
    chart->repaint();
    PlotAxis* bottom = chart->chart().horizontalAxis(0);
    const double t0 = bottom->minimum();
    const double t1 = bottom->maximum();
    constexpr int kFrames = 21;
    int step = 0;
    double cpu = processorMilliseconds();
    const double zoom = medianMilliseconds(kFrames, [&] {
        const double span = (t1 - t0) / (2 + step++ % 5);
        chart->zoomTo(0, t0 + span / 3, t0 + span / 3 + span, -30, 30);
        chart->repaint();
    });
    const double zoomCpu = (processorMilliseconds() - cpu) / kFrames;
    chart->undoZoom();
    chart->repaint();
    cpu = processorMilliseconds();
    const double pan = medianMilliseconds(kFrames, [&] {
        chart->panBy(0, QPoint(25, 0));
        chart->repaint();
    });
    const double panCpu = (processorMilliseconds() - cpu) / kFrames;
    chart->undoZoom();
    printBudgetFigure(QStringLiteral("zoom frame, ten channels, %1").arg(size), zoom, 8);
    printBudgetFigure(QStringLiteral("pan frame, ten channels, %1").arg(size), pan, 8);
    printNote(QStringLiteral("processor time per frame, all threads: zoom %1 ms, pan %2 ms")
                  .arg(zoomCpu, 0, 'f', 2)
                  .arg(panCpu, 0, 'f', 2));
}

int areaNode(const QString& text) {
    const auto& layout = sensorTreeLayout();
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].depth == 0 && layout[i].text == text)
            return int(i);
    return -1;
}

void benchCharts(const BenchContext& c) {
    QTemporaryDir dir;
    QuietDialogs dialogs(c.siteFolder);
    {
        MainWindow main(fileRegistryStore(dir.filePath(QStringLiteral("registry.json"))),
                        QStringLiteral("dflt"), dialogs,
                        QDir(dir.path()).filePath(QStringLiteral("bench.INI")));
        main.connectToServer();
        if (!main.session().connected()) {
            printNote(QStringLiteral("could not connect to the site"));
            return;
        }
        // The catalogue comes in on a task of its own after the login.
        waitUntil([&] { return !main.session().catalogueReading(); });
        const QString ini = dir.filePath(QStringLiteral("bench.INI"));
        // The main window as a user has it, maximised on a full-HD screen. Sized once shown: a window
        // first shown is fitted to the (small, offscreen) screen.
        main.show();
        QCoreApplication::processEvents();
        main.resize(1920, 1080);
        QCoreApplication::processEvents();
        printNote(QStringLiteral("main window %1 x %2").arg(main.width()).arg(main.height()));
        // The first window of the session also reads the catalogue.
        printStallFigure(QStringLiteral("stall: open the chart window, first of the session"),
                         openStall(main));
        printStallFigures(QStringLiteral("stall: open the chart window"), [&] { return openStall(main); });
        const double create = medianMilliseconds(5, [&] {
            SensorChartWindow view(main.context());
            view.start();
            waitForReadings(view);
        });
        printBudgetFigure(QStringLiteral("chart window creation"), create, 300);

        QPointer<SensorChartWindow> view = new SensorChartWindow(main.context());
        main.addView(view);
        view->start();
        waitForReadings(*view);
        auto* chart = view->findChild<PlotWidget*>(QStringLiteral("chart"));
        // Shown, with the chart at 1600 x 900: hidden, a window keeps its default size whatever it is
        // resized to, and its frames would be those of a small chart.
        main.resize(2200, 1400);
        main.show();
        auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget());
        sub->showNormal();
        QCoreApplication::processEvents();
        sub->resize(sub->size() + QSize(1600, 900) - chart->size());
        QCoreApplication::processEvents();
        printNote(
            QStringLiteral("chart window shown, chart %1 x %2").arg(chart->width()).arg(chart->height()));
        constexpr int strainC01 = 11;
        std::vector<double> firstFrames;
        const double tick = medianMilliseconds(5, [&] {
            view->showWholeHistory(); // whole history, nothing read yet
            view->node(strainC01)->setCheckState(0, Qt::Checked);
            waitForReadings(*view);
            firstFrames.push_back(medianMilliseconds(1, [&] { frame(chart); }));
        });
        std::sort(firstFrames.begin(), firstFrames.end());
        // The channel the window shows for the leaf, read by the statement the window runs.
        const ChannelTable& channels = view->channelTable();
        const QString code = channels.rows()[std::size_t(channels.findNode(strainC01))].sensorCode;
        const QString statement =
            Statements::channelHistory(main.session().dialect(), QStringLiteral("Area_C"), {code});
        const double raw = rawColumnRead(c.siteFolder, statement);
        printFigure(QStringLiteral("tick one sensor, whole history, to first frame"), tick,
                    QStringLiteral("raw sqlite3 read of the column"), raw);
        printBudgetFigure(QStringLiteral("of which the first frame with the series"),
                          firstFrames[firstFrames.size() / 2], 100);
        const double reader =
            medianMilliseconds(5, [&] { readReadingColumns(main.session().dbConnection(), statement); });
        printFigure(QStringLiteral("of which the column reader alone"), reader,
                    QStringLiteral("raw sqlite3 read of the column"), raw);
        // Why the window no longer asks for time order: the same read ordered through the index of 날짜.
        const QString ordered = QString(statement).replace(
            QStringLiteral(";"), QStringLiteral(" ORDER BY %1;")
                                     .arg(main.session().dialect().quoteIdentifier(QStringLiteral("날짜"))));
        printFigure(QStringLiteral("raw read ordered by 날짜 through its index"),
                    rawColumnRead(c.siteFolder, ordered), QStringLiteral("raw sqlite3 read of the column"),
                    raw);

        // The window thread while readings come in: it stays free for the user.
        printStallFigures(QStringLiteral("stall: tick one sensor, whole history"),
                          [&] { return tickStall(*view, chart, strainC01); });
        const int secondEntrance = areaNode(QStringLiteral("출입구2"));
        printStallFigures(QStringLiteral("stall: tick area node 출입구2 (whole history)"),
                          [&] { return tickStall(*view, chart, secondEntrance); });

        // Ten channels: six strain gauges and one four-channel load cell of area C, in the window as the
        // user has it: shown, with the chart at 1600 x 900, then maximised in a full-HD main window.
        view->showWholeHistory();
        for (int node : {11, 12, 13, 14, 15, 16, 22})
            view->node(node)->setCheckState(0, Qt::Checked);
        waitForReadings(*view);
        measureShownFrames(chart, QStringLiteral("shown"));
        main.resize(1920, 1080);
        sub->showMaximized();
        QCoreApplication::processEvents();
        measureShownFrames(chart, QStringLiteral("maximised in 1920 x 1080"));
        sub->showNormal();
        main.hide();

        // GEO_CHART_SCREENSHOT=folder: pictures of the window with the strain gauges and load cells of
        // area C over the last week and over the whole history, for a look by eye.
        const QString shots = qEnvironmentVariable("GEO_CHART_SCREENSHOT");
        if (!shots.isEmpty()) {
            view->parentWidget()->close();
            main.resize(1600, 1000);
            main.show();
            view = new SensorChartWindow(main.context());
            main.addView(view);
            view->start();
            waitForReadings(*view);
            QCoreApplication::processEvents();
            main.grab().save(QDir(shots).filePath(QStringLiteral("chart_initial.png")));
            view->showPeriod();
            view->node(10)->setCheckState(0, Qt::Checked);
            view->node(21)->setCheckState(0, Qt::Checked);
            waitForReadings(*view);
            view->node(8)->setExpanded(true);
            view->node(9)->setExpanded(true);
            view->node(10)->setExpanded(true);
            view->node(21)->setExpanded(true);
            QCoreApplication::processEvents();
            main.grab().save(QDir(shots).filePath(QStringLiteral("chart_week_normal.png")));
            view->parentWidget()->showMaximized();
            QCoreApplication::processEvents();
            main.grab().save(QDir(shots).filePath(QStringLiteral("chart_week.png")));
            view->showWholeHistory();
            view->node(21)->setCheckState(0, Qt::Checked);
            waitForReadings(*view);
            QCoreApplication::processEvents();
            main.grab().save(QDir(shots).filePath(QStringLiteral("chart_all.png")));
        }
        if (view)
            delete view;
    }
}

BenchRegistration reg("charts", benchCharts);

} // namespace
