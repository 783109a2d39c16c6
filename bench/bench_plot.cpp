#include "BenchRunner.h"
#include "plot/ChartRenderer.h"
#include "plot/PlotChart.h"
#include "plot/PlotTime.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <random>

#ifdef GEO_BENCH_QCUSTOMPLOT
#include <qcustomplot.h>
#endif
#ifdef GEO_BENCH_QTCHARTS
#include <QGraphicsLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#endif

namespace {

constexpr int kSeries = 10;
// Pan and zoom frames of the ten long series must fit this (ms), with room for the rest of the window.
constexpr double kFrameBudget = 8;
const QSize kPlotSize(1600, 900);

// Ten channels of ten-minute readings: slow drift, a daily cycle, sensor noise and rare spikes.
struct Channels {
    DataColumn x;
    std::vector<DataColumn> y;
};

Channels makeChannels(int points) {
    Channels c;
    auto x = std::make_shared<std::vector<double>>(std::size_t(points));
    const double t0 = plotTime(QDateTime(QDate(2019, 1, 1), QTime(0, 0)));
    for (int i = 0; i < points; ++i)
        (*x)[std::size_t(i)] = t0 + i * 10 * kMsPerMinute;
    c.x = x;
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0, 0.15);
    for (int k = 0; k < kSeries; ++k) {
        auto y = std::make_shared<std::vector<double>>(std::size_t(points));
        for (int i = 0; i < points; ++i)
            (*y)[std::size_t(i)] = k * 4 - 18 + 3 * std::sin(i * 2 * M_PI / 144) + 2 * std::sin(i / 9000.0) +
                                   noise(random) + (i % 50'000 == 7 ? 6 : 0);
        c.y.push_back(y);
    }
    return c;
}

std::unique_ptr<PlotChart> makeChart(const Channels& data, bool reduction) {
    auto chart = std::make_unique<PlotChart>();
    chart->setDataReduction(reduction);
    chart->horizontalAxis(0)->setScale(AxisScale::DateTime);
    chart->horizontalAxis(0)->setLabelFormat(QStringLiteral("MM-dd hh:mm:ss"), true);
    chart->horizontalAxis(0)->setAutomatic(true);
    chart->verticalAxis()->setRange(-25, 25);
    chart->legend()->setVisible(false);
    for (int k = 0; k < kSeries; ++k) {
        PlotSeries* s = chart->addSeries(SeriesKind::Time);
        s->setColor(QColor::fromHsv(k * 36, 200, 200));
        s->setMarkerShape(MarkerShape(k % 8));
        s->setData(data.x, data.y[std::size_t(k)]);
    }
    return chart;
}

// The plot of 1600 x 900 pixels inside the chart's own axes and title.
QRect chartBoundsFor(PlotChart& chart) {
    QRect bounds(0, 0, kPlotSize.width(), kPlotSize.height());
    const PlotLayout layout = layoutChart(chart, bounds);
    return bounds.adjusted(0, 0, bounds.width() - layout.plotRect.width(),
                           bounds.height() - layout.plotRect.height());
}

struct Frames {
    double first = 0;
    double pan = 0;
    double zoom = 0;
    // Processor time of all threads per frame: on a shared machine it tells less noisily than the
    // frame times whether a change made a frame's work smaller.
    double panCpu = 0;
    double zoomCpu = 0;
};

// Processor time of the whole process (every thread) so far, in milliseconds.
double processorMilliseconds() {
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

// GEO_BENCH_PLOT_SCREENSHOT names a folder that receives every pan and zoom frame as a picture, to
// compare the frames' pictures before and after a change of the drawing (the frames' times are then
// not meaningful).
void saveFrame(const QImage& image, const QString& name, int points) {
    const QString folder = qEnvironmentVariable("GEO_BENCH_PLOT_SCREENSHOT");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(QStringLiteral("plot_%1_%2.png").arg(points).arg(name)));
}

Frames measureOurs(const Channels& data, bool reduction, int repeats, bool frames = true) {
    Frames f;
    const int points = int(data.x->size());
    QImage image(kPlotSize + QSize(200, 150), QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<PlotChart> chart;
    // Kept from frame to frame, as a widget keeps it.
    ChartRenderer renderer;
    QRect bounds;
    f.first = medianMilliseconds(repeats, [&] {
        chart = makeChart(data, reduction);
        bounds = chartBoundsFor(*chart);
        QPainter painter(&image);
        renderer = ChartRenderer();
        renderer.render(*chart, painter, bounds);
    });
    if (!frames)
        return f;
    PlotAxis* x = chart->horizontalAxis(0);
    const double span = x->maximum() - x->minimum();
    x->setAutomatic(false);
    int frame = 0;
    const int frameCount = std::max(3, repeats * 3);
    double cpu = processorMilliseconds();
    f.pan = medianMilliseconds(frameCount, [&] {
        x->setViewRange(x->minimum() + span * 0.01, x->maximum() + span * 0.01);
        {
            QPainter painter(&image);
            renderer.render(*chart, painter, bounds);
        }
        saveFrame(image, QStringLiteral("pan%1").arg(++frame, 2, 10, QLatin1Char('0')), points);
    });
    f.panCpu = (processorMilliseconds() - cpu) / frameCount;
    double zoom = 1.0;
    frame = 0;
    cpu = processorMilliseconds();
    f.zoom = medianMilliseconds(frameCount, [&] {
        zoom *= 0.8;
        const double centre = x->minimum() + (x->maximum() - x->minimum()) / 2;
        x->setViewRange(centre - span * zoom / 2, centre + span * zoom / 2);
        {
            QPainter painter(&image);
            renderer.render(*chart, painter, bounds);
        }
        saveFrame(image, QStringLiteral("zoom%1").arg(++frame, 2, 10, QLatin1Char('0')), points);
    });
    f.zoomCpu = (processorMilliseconds() - cpu) / frameCount;
    return f;
}

#ifdef GEO_BENCH_QCUSTOMPLOT
// The same ten series in a shown QCustomPlot whose axis rect is as large as our plot, drawn in the same
// style; measured: its first replot and one replot after a pan of 1 % (as our pan frame).
Frames measureQCustomPlot(const Channels& data, bool fastPolylines) {
    QCustomPlot plot;
    // The hint draws each graph's line as one polyline instead of segment by segment: its quickest mode
    // for lines wider than one pixel.
    plot.setPlottingHint(QCP::phFastPolylines, fastPolylines);
    plot.resize(kPlotSize + QSize(120, 80));
    for (int k = 0; k < kSeries; ++k) {
        QCPGraph* graph = plot.addGraph();
        graph->setPen(QPen(QColor::fromHsv(k * 36, 200, 200), 2));
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, 4));
        graph->setAdaptiveSampling(true);
        QVector<double> x(data.x->begin(), data.x->end());
        QVector<double> y(data.y[std::size_t(k)]->begin(), data.y[std::size_t(k)]->end());
        graph->setData(x, y, true);
    }
    plot.setAntialiasedElements(QCP::aeAll);
    plot.xAxis->setRange(data.x->front(), data.x->back());
    plot.yAxis->setRange(-25, 25);
    plot.show();
    QCoreApplication::processEvents();
    // Grow the widget until its axis rect (the plot) has our plot's size.
    plot.replot(QCustomPlot::rpImmediateRefresh);
    const QSize rect = plot.axisRect()->rect().size();
    plot.resize(plot.size() + kPlotSize - rect);
    QCoreApplication::processEvents();
    Frames f;
    f.first = medianMilliseconds(1, [&] { plot.replot(QCustomPlot::rpImmediateRefresh); });
    const double span = plot.xAxis->range().size();
    // One pan frame only: a replot of every point of ten series takes seconds.
    f.pan = medianMilliseconds(1, [&] {
        plot.xAxis->moveRange(span * 0.01);
        plot.replot(QCustomPlot::rpImmediateRefresh);
    });
    return f;
}
#endif

#ifdef GEO_BENCH_QTCHARTS
// The same ten series in a shown QChartView of our plot's size; measured: one full paint of the laid-out
// chart into an image of the same size.
double measureQtCharts(const Channels& data) {
    auto* chart = new QChart;
    for (int k = 0; k < kSeries; ++k) {
        auto* series = new QLineSeries;
        series->setPen(QPen(QColor::fromHsv(k * 36, 200, 200), 2));
        series->setPointsVisible(true);
        series->setMarkerSize(4);
        QList<QPointF> points;
        points.reserve(qsizetype(data.x->size()));
        for (std::size_t i = 0; i < data.x->size(); ++i)
            points.append(QPointF((*data.x)[i], (*data.y[std::size_t(k)])[i]));
        series->replace(points);
        chart->addSeries(series);
    }
    chart->createDefaultAxes();
    chart->legend()->hide();
    // The view has to be shown and its events delivered, or the chart is never laid out and render()
    // draws an empty scene.
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.show();
    QCoreApplication::processEvents();
    // Sized once shown: a window first shown is fitted to the (small, offscreen) screen.
    view.resize(kPlotSize);
    QCoreApplication::processEvents();
    chart->layout()->activate();
    QCoreApplication::processEvents();
    QImage image(kPlotSize, QImage::Format_ARGB32_Premultiplied);
    return medianMilliseconds(1, [&] {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view.scene()->render(&painter, QRectF(image.rect()), view.sceneRect());
    });
}
#endif

// One series of 26 million points (fifty years of ten-minute readings): its first draw on every core
// against the same draw with the thread pool held to the calling thread.
void measureLongSeries() {
    constexpr int kPoints = 26'280'000;
    Channels data;
    {
        auto x = std::make_shared<std::vector<double>>(std::size_t(kPoints));
        auto y = std::make_shared<std::vector<double>>(std::size_t(kPoints));
        std::mt19937 random(5);
        std::normal_distribution<double> noise(0, 0.15);
        for (int i = 0; i < kPoints; ++i) {
            (*x)[std::size_t(i)] = i * 10 * kMsPerMinute;
            (*y)[std::size_t(i)] =
                3 * std::sin(i * 2 * M_PI / 144) + 2 * std::sin(i / 9000.0) + noise(random);
        }
        data.x = x;
        data.y.push_back(y);
    }
    auto firstDraw = [&] {
        QImage image(kPlotSize + QSize(200, 150), QImage::Format_ARGB32_Premultiplied);
        return medianMilliseconds(3, [&] {
            PlotChart chart;
            chart.horizontalAxis(0)->setScale(AxisScale::DateTime);
            chart.horizontalAxis(0)->setAutomatic(true);
            chart.verticalAxis()->setRange(-25, 25);
            chart.legend()->setVisible(false);
            chart.addSeries(SeriesKind::Time)->setData(data.x, data.y.front());
            QPainter painter(&image);
            renderChart(chart, painter, chartBoundsFor(chart));
        });
    };
    const double all = firstDraw();
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1); // parallelFor then runs on the calling thread alone
    const double one = firstDraw();
    pool->setMaxThreadCount(threads);
    printBudgetFigure(QStringLiteral("plot first draw, 1 x 26280000"), all, 100);
    // Not a limit: how much the other cores take off the same draw.
    printNote(QStringLiteral("speed-up of that draw on %1 threads over one core: %2 x (%3 ms on one core)")
                  .arg(threads)
                  .arg(ratioText(all > 0 ? one / all : 0))
                  .arg(one, 0, 'f', 1));
}

void run(const BenchContext&) {
    printNote(QStringLiteral("10 series, line width 2, antialiased, 4 x 4 markers shown, plot 1600 x 900"));
    double firstFull = 0;
    // GEO_BENCH_PLOT_POINTS measures one size only (for profiling one case).
    const int only =
        std::getenv("GEO_BENCH_PLOT_POINTS") ? std::atoi(std::getenv("GEO_BENCH_PLOT_POINTS")) : 0;
    for (const int points : {26'280, 262'800, 2'628'000}) {
        if (only > 0 && points != only)
            continue;
        const Channels data = makeChannels(points);
        const Frames f = measureOurs(data, true, points > 1'000'000 ? 3 : 5);
        const QString n = QStringLiteral("10 x %1").arg(points);
        printBudgetFigure(QStringLiteral("plot first draw, %1").arg(n), f.first, 100);
        printBudgetFigure(QStringLiteral("plot pan frame, %1").arg(n), f.pan, kFrameBudget);
        printBudgetFigure(QStringLiteral("plot zoom frame, %1").arg(n), f.zoom, kFrameBudget);
        printNote(QStringLiteral("processor time per frame, all threads, %1: pan %2 ms, zoom %3 ms")
                      .arg(n)
                      .arg(f.panCpu, 0, 'f', 2)
                      .arg(f.zoomCpu, 0, 'f', 2));
        // GEO_BENCH_PLOT_QUICK leaves out the slow comparison plots while tuning our own frames.
        if (points == 262'800 && !std::getenv("GEO_BENCH_PLOT_QUICK")) {
            firstFull = f.first;
            // The same ten series drawing every point.
            const Frames every = measureOurs(data, false, 1, false);
            printFigure(QStringLiteral("plot first draw, 10 x 262800"), firstFull,
                        QStringLiteral("same plot, every point"), every.first);
#ifdef GEO_BENCH_QCUSTOMPLOT
            // The peer on the same ten series, at its best setting and at its default.
            for (const bool fast : {true, false}) {
                const Frames other = measureQCustomPlot(data, fast);
                const QString peer = fast ? QStringLiteral("QCustomPlot 2.1 shown, fast polylines")
                                          : QStringLiteral("QCustomPlot 2.1 shown, default");
                printFigure(QStringLiteral("plot first draw, 10 x 262800"), firstFull, peer, other.first);
                printFigure(QStringLiteral("plot pan frame, 10 x 262800"), f.pan, peer, other.pan);
            }
#else
            printNote(QStringLiteral("QCustomPlot baseline not built (libqcustomplot-dev missing)"));
#endif
#ifdef GEO_BENCH_QTCHARTS
            printFigure(QStringLiteral("plot first draw, 10 x 262800"), firstFull,
                        QStringLiteral("Qt Charts line series, shown"), measureQtCharts(data));
#else
            printNote(
                QStringLiteral("Qt Charts baseline not built (needs qt6-charts-dev, libqt6opengl6-dev)"));
#endif
        }
    }
    if (only == 0 || only == 26'280'000)
        measureLongSeries();
}

BenchRegistration registration("plot", run);

} // namespace
