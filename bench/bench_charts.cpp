// Sensor chart window: creation and how long opening it stalls the window thread, first frame of a ticked
// sensor against the raw column read, how long the window thread stalls while ticked series are read, and
// zoom/pan frames with ten ticked channels.
#include "BenchRunner.h"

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

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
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
// the window runs, keeping the time text and the value of each row.
double rawColumnRead(const QString& site, const QString& statement) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QDir(site).filePath(QStringLiteral("ST_Data.sqlite")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = statement.toUtf8();
    bool failed = false;
    std::size_t rows = 0;
    const double ms = medianMilliseconds(5, [&] {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            failed = true;
            return;
        }
        std::vector<double> values;
        std::vector<std::string> times;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            times.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            values.push_back(sqlite3_column_double(stmt, 1));
        }
        rows = values.size();
        sqlite3_finalize(stmt);
    });
    if (failed)
        printNote(QStringLiteral("raw read failed: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    else
        printNote(QStringLiteral("raw read: %1 rows of %2").arg(rows).arg(statement));
    sqlite3_close(db);
    return ms;
}

void frame(PlotWidget* chart) {
    QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    chart->render(painter, image.rect());
}

// Spins the window thread's event loop until the ticked series have their readings.
void waitForReadings(const SensorChartWindow& view) {
    QDeadlineTimer deadline(600000);
    while (view.isReading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (view.isReading())
        printNote(QStringLiteral("readings did not arrive"));
}

// The longest stall of the window thread while a chart window opens, until its tree and series are made
// from what its runner read.
double openStall(MainWindow& main) {
    WindowStallMeter meter;
    meter.start();
    QPointer<SensorChartWindow> view = new SensorChartWindow(main.context());
    main.addView(view);
    view->start();
    waitForReadings(*view);
    QCoreApplication::processEvents();
    meter.stop();
    delete view;
    return meter.longestStallMs();
}

// The longest stall of the window thread from a tick until its series are drawn.
double tickStall(SensorChartWindow& view, PlotWidget* chart, int node) {
    WindowStallMeter meter;
    meter.start();
    view.showWholeHistory(); // whole history, nothing read yet
    view.node(node)->setCheckState(0, Qt::Checked);
    waitForReadings(view);
    frame(chart); // the first frame with the new series, as the window thread would draw it
    QCoreApplication::processEvents();
    meter.stop();
    return meter.longestStallMs();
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
        const QString ini = dir.filePath(QStringLiteral("bench.INI"));
        // The first window of the session also reads the catalogue.
        printBudgetFigure(QStringLiteral("stall: open the chart window"), openStall(main),
                          WindowStallMeter::kBudgetMs);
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
        view->resize(1400, 900);
        auto* chart = view->findChild<PlotWidget*>(QStringLiteral("chart"));
        constexpr int strainC01 = 11;
        const double tick = medianMilliseconds(5, [&] {
            view->showWholeHistory(); // whole history, nothing read yet
            view->node(strainC01)->setCheckState(0, Qt::Checked);
            waitForReadings(*view);
            frame(chart);
        });
        // The channel the window shows for the leaf, read by the statement the window runs.
        const ChannelTable& channels = view->channelTable();
        const QString code = channels.rows()[std::size_t(channels.findNode(strainC01))].sensorCode;
        const QString statement =
            Statements::channelHistory(main.session().dialect(), QStringLiteral("Area_C"), {code});
        const double raw = rawColumnRead(c.siteFolder, statement);
        printFigure(QStringLiteral("tick one sensor, whole history, to first frame"), tick,
                    QStringLiteral("raw sqlite3 read of the column"), raw);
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
        printBudgetFigure(QStringLiteral("stall: tick one sensor, whole history"),
                          tickStall(*view, chart, strainC01), WindowStallMeter::kBudgetMs);
        const int secondEntrance = areaNode(QStringLiteral("출입구2"));
        printBudgetFigure(QStringLiteral("stall: tick area node 출입구2 (whole history)"),
                          tickStall(*view, chart, secondEntrance), WindowStallMeter::kBudgetMs);

        // Ten channels: six strain gauges and one four-channel load cell of area C.
        view->showWholeHistory();
        for (int node : {11, 12, 13, 14, 15, 16, 22})
            view->node(node)->setCheckState(0, Qt::Checked);
        waitForReadings(*view);
        frame(chart);
        PlotAxis* bottom = chart->chart().horizontalAxis(0);
        const double t0 = bottom->minimum();
        const double t1 = bottom->maximum();
        int step = 0;
        const double zoom = medianMilliseconds(21, [&] {
            const double span = (t1 - t0) / (2 + step++ % 5);
            chart->zoomTo(0, t0 + span / 3, t0 + span / 3 + span, -30, 30);
            frame(chart);
        });
        printBudgetFigure(QStringLiteral("zoom frame, ten channels"), zoom, 16);
        chart->undoZoom();
        frame(chart);
        const double pan = medianMilliseconds(21, [&] {
            chart->panBy(0, QPoint(25, 0));
            frame(chart);
        });
        printBudgetFigure(QStringLiteral("pan frame, ten channels"), pan, 16);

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
