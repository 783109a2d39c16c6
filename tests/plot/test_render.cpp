#include "plot/ChartRenderer.h"
#include "plot/PlotExport.h"
#include "plot/PlotTime.h"
#include "plot/PlotWidget.h"
#include "support/RecordingDialogs.h"

#include <cmath>
#include <csignal>
#include <cstdint>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

const QColor kSeries(200, 0, 0);

bool isSeries(QRgb p) {
    return qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60;
}

// A plain chart with fixed axes 0..10 x 0..10 and no legend, drawn without antialiasing.
struct SmallChart {
    PlotChart chart;
    SmallChart() {
        chart.setAntialiased(false);
        chart.legend()->setVisible(false);
        chart.setBackgroundColor(QColor(247, 246, 245));
        chart.horizontalAxis(0)->setRange(0, 10);
        chart.verticalAxis()->setRange(0, 10);
    }
    PlotSeries* line(std::vector<double> x, std::vector<double> y, SeriesKind kind = SeriesKind::Time,
                     int area = 0) {
        PlotSeries* s = chart.addSeries(kind, area);
        s->setColor(kSeries);
        s->setMarkersVisible(false);
        s->setData(std::move(x), std::move(y));
        return s;
    }
    QImage draw() {
        QImage image(320, 240, QImage::Format_RGB32);
        QPainter painter(&image);
        renderChart(chart, painter, image.rect());
        layout = layoutChart(chart, image.rect());
        return image;
    }
    QPoint at(double x, double y, int area = 0) const {
        return QPoint(horizontalMapping(chart, layout, area).toPixel(x),
                      verticalMapping(chart, layout).toPixel(y));
    }
    PlotLayout layout;
};

// Mean row of the series pixels in one column, or -1 when the column holds none.
double seriesRowAt(const QImage& image, int x) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        if (isSeries(image.pixel(x, y))) {
            sum += y;
            ++count;
        }
    }
    return count ? sum / count : -1;
}

// The bounding box of the dark (text) pixels inside rect.
QRect inkBox(const QImage& image, const QRect& rect) {
    QRect box;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 110)
                box |= QRect(x, y, 1, 1);
    return box;
}

QRect scaled(const QRect& r, int factor) {
    return QRect(r.topLeft() * factor, r.size() * factor);
}

#ifdef Q_OS_UNIX
// Writes beyond this many bytes fail in this process, as on a full disk; undone when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};
#endif

QString galleryDir() {
    const QString dir =
        qEnvironmentVariable("GEO_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/plot-gallery");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class RenderTest : public QObject {
    Q_OBJECT
private slots:
    void lineLandsWhereItsValuesSay() {
        SmallChart c;
        c.line({0, 10}, {5, 5});
        const QImage image = c.draw();
        const QPoint mid = c.at(5, 5);
        QVERIFY(isSeries(image.pixel(mid)));
        QVERIFY(isSeries(image.pixel(mid + QPoint(0, -1)))); // width 2
        QVERIFY(!isSeries(image.pixel(mid + QPoint(0, 2))));
        QVERIFY(!isSeries(image.pixel(mid + QPoint(0, -3))));
        QVERIFY(image.pixel(5, 5) == QColor(247, 246, 245).rgb()); // chart background outside the plot
    }

    void clippedToItsArea() {
        SmallChart c;
        c.line({-5, 15}, {-5, 15}); // runs far outside the axes both ways
        const QImage image = c.draw();
        const QRect area = c.layout.areaRects[0];
        const QPoint mid = c.at(5, 5);
        QVERIFY(isSeries(image.pixel(mid)) || isSeries(image.pixel(mid + QPoint(-1, 0))));
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (isSeries(image.pixel(x, y)))
                    QVERIFY2(area.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    void gapBreaksTheLine() {
        SmallChart c;
        c.line({1, 2, 3, 4, 5, 6, 7, 8, 9}, {5, 5, 5, NAN, NAN, NAN, 5, 5, 5});
        const QImage image = c.draw();
        QVERIFY(isSeries(image.pixel(c.at(2, 5))));
        QVERIFY(!isSeries(image.pixel(c.at(5, 5))));
        QVERIFY(isSeries(image.pixel(c.at(8, 5))));
    }

    // Horizontal-line series join their points by ascending vertical value, not in the given order.
    void profileJoinsByDepth() {
        SmallChart c;
        c.line({2, 8, 2}, {9, 1, 5}, SeriesKind::HorizontalLine);
        const QImage image = c.draw();
        QVERIFY(isSeries(image.pixel(c.at(5, 3))));  // 8@1 -> 2@5
        QVERIFY(isSeries(image.pixel(c.at(2, 7))));  // 2@5 -> 2@9
        QVERIFY(!isSeries(image.pixel(c.at(5, 5)))); // 2@9 -> 8@1 would pass here
    }

    void bandsAndSideBySideAreas() {
        SmallChart c;
        c.chart.horizontalAxis(0)->setPlacement(0, 0.47);
        const int second = c.chart.addArea(0.53, 1);
        c.chart.horizontalAxis(second)->setRange(0, 10);
        ColorBand* band = c.chart.addBand(c.chart.horizontalAxis(second));
        band->setRange(2, 4);
        band->setFillColor(QColor(0, 0, 255, 128));
        c.line({8, 8}, {0, 10}, SeriesKind::HorizontalLine, second);
        const QImage image = c.draw();
        const QRect left = c.layout.areaRects[0], right = c.layout.areaRects[1];
        QVERIFY(left.right() < right.left());
        QCOMPARE(left.top(), right.top()); // one vertical axis for both
        QVERIFY(isSeries(image.pixel(c.at(8, 5, second))));
        QVERIFY(!isSeries(image.pixel(c.at(8, 5, 0))));
        const QRgb inBand = image.pixel(c.at(3, 5, second));
        QVERIFY(qBlue(inBand) > qRed(inBand) + 50);
        QVERIFY(image.pixel(c.at(3, 5, 0)) == QColor(Qt::white).rgb()); // band only on its own axis

        c.chart.horizontalAxis(0)->setVisible(false);
        c.draw();
        QVERIFY(c.layout.areaRects[0].isEmpty());
    }

    // The room left of the plot is reserved for exactly the labels the vertical axis draws, at every
    // height: where the plot's height crosses to finer ticks (steps of 0.5 instead of 1, wider labels)
    // the labels still begin inside the chart's margin, never in it or beyond the chart.
    void verticalLabelsFitTheirRoom() {
        SmallChart c;
        c.chart.verticalAxis()->setRange(0, 2);
        const int margin = c.chart.margins().left();
        int finer = 0;
        for (int height = 100; height <= 420; ++height) {
            QImage image(320, height, QImage::Format_RGB32);
            {
                QPainter painter(&image);
                c.layout = renderChart(c.chart, painter, image.rect());
            }
            const PlotLayout& L = c.layout;
            QCOMPARE(L.verticalMarks.labels.size(), L.verticalMarks.ticks.major.size());
            finer += L.verticalMarks.ticks.step == 0.5;
            // Left of the tick marks, within the plot's rows (the time labels below stay out).
            const int labelsRight = L.plotRect.left() - c.chart.verticalAxis()->tickLength() - 2;
            const QRect labels = inkBox(
                image, QRect(QPoint(0, L.plotRect.top() - 8), QPoint(labelsRight, L.plotRect.bottom() + 2)));
            QVERIFY2(
                !labels.isEmpty() && labels.left() >= margin,
                qPrintable(QStringLiteral("height %1: labels from x = %2").arg(height).arg(labels.left())));
        }
        QVERIFY(finer > 0); // the scan reached the finer ticks
    }

    void legendAndTitle() {
        SmallChart c;
        c.chart.setTitle(QStringLiteral("변위 그래프"));
        c.chart.legend()->setVisible(true);
        c.chart.legend()->setOverlay(true, QPointF(50, 50), 50);
        PlotSeries* s = c.line({0, 10}, {1, 1});
        s->setTitle(QStringLiteral("2023-05-01"));
        const QRect plotWithoutLegend = (c.draw(), c.layout.plotRect);
        QVERIFY(c.layout.legendRect.left() >= 150 && c.layout.legendRect.top() >= 110); // at 50 %, 50 %
        c.chart.legend()->setOverlay(false);
        const QImage image = c.draw();
        QVERIFY(c.layout.plotRect.width() < plotWithoutLegend.width()); // beside the plot, it takes room
        int inked = 0;
        for (int x = c.layout.titleRect.left(); x < c.layout.titleRect.right(); ++x)
            for (int y = c.layout.titleRect.top(); y < c.layout.titleRect.bottom(); ++y)
                inked += qGray(image.pixel(x, y)) < 100;
        QVERIFY(inked > 40); // the Korean title is drawn, not boxes of nothing
        // The legend symbol is a square of the series colour.
        const QRect legend = c.layout.legendRect;
        bool symbol = false;
        for (int x = legend.left(); x < legend.left() + 24 && !symbol; ++x)
            for (int y = legend.top(); y < legend.bottom() && !symbol; ++y)
                symbol = isSeries(image.pixel(x, y));
        QVERIFY(symbol);
    }

    // A time axis that no data has spanned has nothing to label (no dates of the clock's zero); once
    // data spans it, the label on its last tick stays whole, at the chart's edge and beside a legend.
    void timeLabelsAreRealAndWhole_data() {
        QTest::addColumn<bool>("withData");
        QTest::addColumn<bool>("withLegend");
        QTest::newRow("nothing ticked") << false << false;
        QTest::newRow("data, no legend") << true << false;
        QTest::newRow("data, legend beside") << true << true;
    }
    void timeLabelsAreRealAndWhole() {
        QFETCH(bool, withData);
        QFETCH(bool, withLegend);
        PlotChart chart;
        styleTimeChart(chart);
        chart.legend()->setVisible(withLegend);
        if (withData) {
            // Two seconds, labelled to the millisecond (the widest labels); the last tick sits on the
            // plot's right end.
            const double t0 = plotTime(QDateTime(QDate(2023, 5, 1), QTime(0, 0)));
            chart.addSeries(SeriesKind::Time)->setData({t0, t0 + 2000}, {1, 2});
        }
        QImage image(960, 560, QImage::Format_RGB32);
        PlotLayout layout;
        {
            QPainter painter(&image);
            layout = renderChart(chart, painter, image.rect());
        }
        const AxisMarks& marks = layout.horizontalMarks[0];
        if (!withData) {
            QVERIFY(marks.labels.empty());
            // Below the axis line only its title is drawn.
            const QRect belowAxis(layout.plotRect.left(), layout.plotRect.bottom() + 3,
                                  image.width() - layout.plotRect.left(),
                                  image.height() - layout.plotRect.bottom() - 3);
            QVERIFY(inkBox(image, belowAxis).width() < 60);
            return;
        }
        QVERIFY(marks.labels.size() >= 2);
        const PixelMapping map = horizontalMapping(chart, layout, 0);
        QCOMPARE(map.toPixel(marks.ticks.major.back()), layout.plotRect.right() + 1);
        const int limit = withLegend ? layout.legendRect.left() : image.width() - 1;
        const int lastRight = map.toPixel(marks.ticks.major.back()) + marks.widths.back() / 2;
        QVERIFY2(lastRight < limit, qPrintable(QStringLiteral("%1 >= %2").arg(lastRight).arg(limit)));
        // Nothing is cut at the picture's right edge.
        const QRect edge(image.width() - 2, layout.plotRect.bottom() + 3, 2, 60);
        QVERIFY(inkBox(image, edge).isEmpty());
    }

    void exportsEveryFormat_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("png") << int(ChartFileFormat::Png) << QByteArray("\x89PNG");
        QTest::newRow("jpeg") << int(ChartFileFormat::Jpeg) << QByteArray("\xff\xd8");
        QTest::newRow("bmp") << int(ChartFileFormat::Bmp) << QByteArray("BM");
        QTest::newRow("svg") << int(ChartFileFormat::Svg) << QByteArray("<?xml");
        QTest::newRow("pdf") << int(ChartFileFormat::Pdf) << QByteArray("%PDF");
        QTest::newRow("csv") << int(ChartFileFormat::Csv) << QByteArray("\"S1\"\nX,Y\n1,5");
    }
    void exportsEveryFormat() {
        QFETCH(int, format);
        QFETCH(QByteArray, magic);
        SmallChart c;
        c.line({1, 2}, {5, NAN})->setTitle(QStringLiteral("S1"));
        QTemporaryDir dir;
        const QString path =
            dir.filePath(QStringLiteral("chart.") + chartFileSuffix(ChartFileFormat(format)));
        QString error;
        if (!chartFileFormatAvailable(ChartFileFormat(format))) {
            // A build without the format says so in Korean and writes nothing.
            QVERIFY(!saveChart(c.chart, path, ChartFileFormat(format), QSize(400, 300), &error));
            QVERIFY2(error.contains(QStringLiteral("저장할 수 없습니다")), qPrintable(error));
            QVERIFY(!QFile::exists(path));
            QSKIP("this build has no Qt SVG module");
        }
        QVERIFY2(saveChart(c.chart, path, ChartFileFormat(format), QSize(400, 300), &error),
                 qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(magic.size()) == magic);
    }

#ifdef Q_OS_UNIX
    // On a full disk an export fails with a message and leaves the old file as it was, with no partial
    // file beside it. Only Unix can limit one process's file sizes, which is how a full disk is imitated.
    void exportOnFullDiskKeepsTheOldFile_data() {
        exportsEveryFormat_data();
    }
    void exportOnFullDiskKeepsTheOldFile() {
        QFETCH(int, format);
        SmallChart c;
        std::vector<double> x, y;
        for (int i = 0; i < 20'000; ++i) {
            x.push_back(i / 2000.0);
            y.push_back(5 + 4 * std::sin(i * 0.37) * std::cos(i * 0.011));
        }
        c.line(x, y)->setTitle(QStringLiteral("S1"));
        c.chart.setDataReduction(false); // every point: files well beyond the limit in every format
        QTemporaryDir dir;
        const QString path =
            dir.filePath(QStringLiteral("chart.") + chartFileSuffix(ChartFileFormat(format)));
        const QByteArray old("the picture exported last time");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        QString error;
        bool saved = true;
        {
            const FileSizeLimit full(4096);
            saved = saveChart(c.chart, path, ChartFileFormat(format), QSize(800, 600), &error);
        }
        QVERIFY(!saved);
        QVERIFY(error.contains(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
        // Without the limit the same export succeeds and replaces the old file.
        QVERIFY(saveChart(c.chart, path, ChartFileFormat(format), QSize(800, 600), &error));
        QVERIFY2(QFileInfo(path).size() > 3 * 4096, qPrintable(QString::number(QFileInfo(path).size())));
    }
#endif

    // A picture of a chart is mostly flat colour: compressed it is a small part of its pixels' bytes.
    void picturesAreCompressed() {
        SmallChart c;
        std::vector<double> x, y;
        for (int i = 0; i < 2000; ++i) {
            x.push_back(i / 200.0);
            y.push_back(5 + 4 * std::sin(i * 0.05));
        }
        c.line(x, y)->setTitle(QStringLiteral("S1"));
        const QSize size(789, 834);
        const QByteArray png = chartFileContent(c.chart, ChartFileFormat::Png, size);
        QVERIFY(png.startsWith("\x89PNG"));
        QVERIFY2(png.size() < size.width() * size.height() * 3 / 10, qPrintable(QString::number(png.size())));
        QCOMPARE(QImage::fromData(png).size(), size);
    }

    // A copy of a chart, drawn on another thread while the window keeps the original, draws the same
    // picture: areas side by side, bands, hidden series, markers, legend and titles included.
    void aCopyDrawsTheSamePicture() {
        PlotChart chart;
        chart.setTitle(QStringLiteral("변위"));
        chart.setBackgroundColor(QColor(247, 246, 245));
        chart.legend()->setVisible(true);
        chart.horizontalAxis(0)->setPlacement(0, 0.47);
        chart.horizontalAxis(0)->setTitle(QStringLiteral("A-B(X)"));
        const int right = chart.addArea(0.53, 1);
        chart.horizontalAxis(right)->setTitle(QStringLiteral("C-D(Y)"));
        chart.horizontalAxis(right)->setRange(-5, 5);
        chart.horizontalAxis(right)->setIncrement(2.5, 1);
        chart.horizontalAxis(0)->setAutomatic(true);
        chart.verticalAxis()->setTitle(QStringLiteral("심도(m)"));
        chart.verticalAxis()->setRange(-35, 5);
        chart.verticalAxis()->setGrid(true, true);
        for (int area : {0, right}) {
            PlotSeries* s = chart.addSeries(SeriesKind::HorizontalLine, area);
            s->setData(std::vector<double>{1, -2, 3, 0.5}, std::vector<double>{-30, -20, -10, 0});
            s->setTitle(QStringLiteral("2024-05-%1").arg(area + 1));
            s->setColor(area == 0 ? Qt::red : Qt::darkGreen);
            s->setMarkerShape(MarkerShape::Diamond);
            s->setMarkerSize(QSize(7, 7));
        }
        PlotSeries* hidden = chart.addSeries(SeriesKind::HorizontalLine, 0);
        hidden->setData(std::vector<double>{9, 9}, std::vector<double>{-30, 0});
        hidden->setActive(false);
        hidden->setInLegend(false);
        ColorBand* band = chart.addBand(chart.horizontalAxis(right));
        band->setRange(-1, 1);
        band->setFillColor(QColor(255, 200, 200, 120));
        const QSize size(640, 480);
        const std::unique_ptr<PlotChart> copy = copyOfChart(chart);
        QCOMPARE(QImage::fromData(chartFileContent(*copy, ChartFileFormat::Png, size)),
                 QImage::fromData(chartFileContent(chart, ChartFileFormat::Png, size)));
        QCOMPARE(chartCsv(*copy), chartCsv(chart));
    }

    void exportIntoAnUnwritablePlaceFails() {
        SmallChart c;
        c.line({1, 2}, {5, 6});
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        for (const ChartFileFormat format :
             {ChartFileFormat::Png, ChartFileFormat::Pdf, ChartFileFormat::Csv}) {
            QString error;
            const QString path = blocker.fileName() + QStringLiteral("/chart.") + chartFileSuffix(format);
            QVERIFY(!saveChart(c.chart, path, format, QSize(400, 300), &error));
            QVERIFY(error.contains(path));
        }
    }

    // A 5 ms view between two readings ten minutes apart: the line crosses the view where its two
    // points say, not where ends pinned far outside the device would put it.
    void extremeZoomKeepsTheLineWhereItIs_data() {
        QTest::addColumn<bool>("reduction");
        QTest::newRow("reduced") << true;
        QTest::newRow("every point") << false;
    }
    void extremeZoomKeepsTheLineWhereItIs() {
        QFETCH(bool, reduction);
        SmallChart c;
        c.chart.setDataReduction(reduction);
        const double tenMinutes = 10 * kMsPerMinute;
        c.line({0, tenMinutes}, {0, 100});
        c.chart.verticalAxis()->setRange(0, 100);
        const double middle = tenMinutes * 0.3;
        c.chart.horizontalAxis(0)->setRange(middle - 2.5, middle + 2.5); // 5 ms over some 250 pixels
        const QImage image = c.draw();
        const QRect area = c.layout.areaRects[0];
        const double expected =
            verticalMapping(c.chart, c.layout).exact(30.0) - 0.5; // the width-2 line's centre
        for (const int x : {area.left() + 5, area.center().x(), area.right() - 5}) {
            const double row = seriesRowAt(image, x);
            QVERIFY2(std::abs(row - expected) <= 1.0,
                     qPrintable(QStringLiteral("x %1: row %2, expected %3").arg(x).arg(row).arg(expected)));
        }
    }

    // A printer draws the screen picture scaled to its resolution: text keeps its place and height
    // relative to the chart (point-size fonts must not grow with the device's resolution a second time).
    void printingScalesTheScreenPicture() {
        PlotWidget widget;
        widget.resize(400, 300);
        PlotChart& chart = widget.chart();
        chart.setAntialiased(false);
        chart.horizontalAxis(0)->setRange(0, 10);
        chart.horizontalAxis(0)->setTitle(QStringLiteral("시간"));
        chart.verticalAxis()->setRange(0, 10);
        chart.verticalAxis()->setTitle(QStringLiteral("변위 (mm)"));
        QFont font;
        font.setPointSize(9);
        chart.horizontalAxis(0)->setLabelFont(font);
        chart.verticalAxis()->setLabelFont(font);
        chart.legend()->setFont(font);
        chart.addSeries(SeriesKind::Time)->setTitle(QStringLiteral("S-1"));
        chart.setPrintMargins(QMarginsF(0, 0, 0, 0), false);

        QImage screen(400, 300, QImage::Format_RGB32);
        {
            QPainter painter(&screen);
            renderChart(chart, painter, screen.rect());
        }
        const PlotLayout layout = layoutChart(chart, screen.rect());
        constexpr int kFactor = 4;
        QImage page(screen.size() * kFactor, QImage::Format_RGB32);
        page.setDotsPerMeterX(qRound(96 * kFactor / 0.0254));
        page.setDotsPerMeterY(qRound(96 * kFactor / 0.0254));
        QCOMPARE(page.logicalDpiY(), 96 * kFactor);
        {
            QPainter painter(&page);
            widget.paintOnPage(painter, page.rect(), page.logicalDpiY());
        }
        const QRect plot = layout.plotRect;
        const QRect regions[] = {
            QRect(QPoint(plot.left(), plot.bottom() + 3),
                  QPoint(plot.right(), screen.height() - 1)),                     // ticks, title
            QRect(QPoint(0, plot.top()), QPoint(plot.left() - 3, plot.bottom())), // vertical axis
            layout.legendRect.adjusted(2, 2, -2, -2)};
        for (const QRect& region : regions) {
            const QRect small = inkBox(screen, region);
            const QRect large = inkBox(page, scaled(region, kFactor));
            QVERIFY(!small.isEmpty());
            QVERIFY2(!large.isEmpty(), "text missing on the page");
            const QRect expected = scaled(small, kFactor);
            for (const auto& [got, want] : {std::pair{large.top(), expected.top()},
                                            {large.bottom(), expected.bottom()},
                                            {large.left(), expected.left()},
                                            {large.right(), expected.right()}})
                QVERIFY2(
                    std::abs(got - want) <= 2 * kFactor,
                    qPrintable(QStringLiteral("page %1, screen x%2 %3").arg(got).arg(kFactor).arg(want)));
        }
    }

    // On a page scaled up from screen pixels a sloping line climbs smoothly, dot by dot, as wide as on
    // screen: not in steps as tall as a screen pixel blown up.
    void printedLinesAreSmooth() {
        SmallChart c;
        std::vector<double> xs, ys; // a reading a little more often than every screen pixel
        for (int i = 0; i <= 400; ++i) {
            xs.push_back(i / 40.0);
            ys.push_back(0.83 * i / 40.0);
        }
        c.line(xs, ys);
        constexpr int kFactor = 8;
        QImage page(QSize(320, 240) * kFactor, QImage::Format_RGB32);
        {
            QPainter painter(&page);
            painter.scale(kFactor, kFactor);
            renderChart(c.chart, painter, QRect(0, 0, 320, 240));
        }
        c.layout = layoutChart(c.chart, QRect(0, 0, 320, 240));
        const QRect area = c.layout.areaRects[0];
        double largestStep = 0, thickest = 0;
        double previous = -1;
        for (int x = (area.left() + 20) * kFactor; x < (area.right() - 20) * kFactor; ++x) {
            const double row = seriesRowAt(page, x);
            QVERIFY(row >= 0);
            if (previous >= 0)
                largestStep = std::max(largestStep, std::abs(row - previous));
            previous = row;
            int count = 0;
            for (int y = 0; y < page.height(); ++y)
                count += isSeries(page.pixel(x, y)) ? 1 : 0;
            thickest = std::max(thickest, double(count));
        }
        QVERIFY2(largestStep <= 2.5, qPrintable(QString::number(largestStep)));
        QVERIFY2(thickest <= 4 * kFactor, qPrintable(QString::number(thickest)));
    }

    // A dense series on paper keeps the extremes of every column, and costs a file the same however many
    // points each column holds: a month of readings is no larger than a year of them.
    void denseSeriesOnPaperKeepTheExtremesAtAFixedCost() {
        // Noise around a slow wave, `perColumn` readings to a screen pixel of the plot.
        const auto fillNoisy = [](SmallChart& c, int perColumn) {
            std::vector<double> xs, ys;
            const int count = 300 * perColumn;
            // The noise comes from integer arithmetic: the C runtimes' sines of large arguments differ.
            std::uint32_t state = 12345;
            for (int i = 0; i < count; ++i) {
                state = state * 1664525u + 1013904223u;
                xs.push_back(10.0 * i / count);
                ys.push_back(5 + 2 * std::sin(xs.back()) + 3.0 * (state >> 8) / double(1u << 24) - 1.5);
            }
            c.line(xs, ys);
        };
        const auto pdfSize = [](SmallChart& c) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            painter.scale(8, 8);
            renderChart(c.chart, painter, QRect(0, 0, 320, 240));
            painter.end();
            return bytes.size();
        };
        SmallChart sparse;
        fillNoisy(sparse, 5);
        SmallChart dense;
        fillNoisy(dense, 60);
        const qsizetype sparseBytes = pdfSize(sparse);
        const qsizetype denseBytes = pdfSize(dense);
        // Within a tenth: the PDF writer's compression and numbers differ a few percent between platforms,
        // while drawing the joins of the sparse series as lines would make it several times larger.
        QVERIFY2(sparseBytes <= denseBytes * 11 / 10,
                 qPrintable(QStringLiteral("%1 %2").arg(sparseBytes).arg(denseBytes)));

        // Every column the screen inks from one extreme to the other is inked on the page as well.
        for (SmallChart* c : {&sparse, &dense}) {
            const QImage screen = c->draw();
            constexpr int kFactor = 4;
            QImage page(screen.size() * kFactor, QImage::Format_RGB32);
            {
                QPainter painter(&page);
                painter.scale(kFactor, kFactor);
                renderChart(c->chart, painter, screen.rect());
            }
            const QRect area = c->layout.areaRects[0];
            for (int x = area.left() + 2; x < area.right() - 2; ++x) {
                int top = -1, bottom = -1;
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    if (isSeries(screen.pixel(x, y))) {
                        top = top < 0 ? y : top;
                        bottom = y;
                    }
                }
                QVERIFY(top >= 0);
                for (const int y : {top, bottom}) {
                    bool inked = false;
                    for (int dx = -kFactor; dx < 2 * kFactor && !inked; ++dx)
                        for (int dy = -kFactor; dy < 2 * kFactor && !inked; ++dy)
                            inked = isSeries(page.pixel(x * kFactor + dx, y * kFactor + dy));
                    QVERIFY2(inked, qPrintable(QStringLiteral("column %1, row %2").arg(x).arg(y)));
                }
            }
        }
    }

    void fitToDataAddsAMargin() {
        SmallChart c;
        c.line({10, 20}, {-5, 5});
        QVERIFY(c.chart.fitToData(c.chart.horizontalAxis(0), 0.1));
        QVERIFY(c.chart.fitToData(c.chart.verticalAxis(), 0.1));
        QCOMPARE(c.chart.horizontalAxis(0)->minimum(), 9.0);
        QCOMPARE(c.chart.horizontalAxis(0)->maximum(), 21.0);
        QCOMPARE(c.chart.verticalAxis()->minimum(), -6.0);
        QCOMPARE(c.chart.verticalAxis()->maximum(), 6.0);
        QVERIFY(!c.chart.horizontalAxis(0)->isAutomatic());
        // A second area without data keeps its range; a single value gets room around it.
        const int empty = c.chart.addArea(0.5, 1);
        QVERIFY(!c.chart.fitToData(c.chart.horizontalAxis(empty)));
        QCOMPARE(c.chart.horizontalAxis(empty)->maximum(), 1.0);
        c.chart.clearSeries();
        c.line({3, 3}, {7, 7});
        QVERIFY(c.chart.fitToData(c.chart.verticalAxis()));
        QCOMPARE(c.chart.verticalAxis()->minimum(), 6.0);
        QCOMPARE(c.chart.verticalAxis()->maximum(), 8.0);
    }

    void exportDialogAndPrintGoThroughTheSeam() {
        RecordingDialogs dialogs;
        PlotWidget widget;
        widget.resize(400, 300);
        QTemporaryDir dir;
        // SVG where the build has it, PDF (the other vector format) where not.
        const ChartFileFormat vector =
            chartFileFormatAvailable(ChartFileFormat::Svg) ? ChartFileFormat::Svg : ChartFileFormat::Pdf;
        const QString out = dir.filePath(QStringLiteral("out.") + chartFileSuffix(vector));
        dialogs.dialogAnswers.push_back([vector](QDialog& d) {
            static_cast<ChartExportDialog&>(d).setFormat(vector);
            return int(QDialog::Accepted);
        });
        dialogs.saveAnswers.push_back(out);
        QCOMPARE(exportChart(widget, dialogs), out);
        QVERIFY(QFile::exists(out));
        QCOMPARE(exportChart(widget, dialogs), QString()); // no answer queued = cancelled
        widget.printPreview(dialogs, QStringLiteral("그래프 출력"));
        QCOMPARE(dialogs.previewTitles, QStringList{QStringLiteral("그래프 출력")});
        QCOMPARE(dialogs.previewPages, 1);
    }

    // The sensor chart's look: an automatic time axis with date and time on two lines, a fixed value axis
    // with a limit band, a legend with its scroll bar.
    static void styleTimeChart(PlotChart& chart) {
        chart.setTitle(QStringLiteral("기간별"));
        chart.setBackgroundColor(QColor(247, 246, 245));
        PlotAxis* time = chart.horizontalAxis(0);
        time->setScale(AxisScale::DateTime);
        time->setLabelFormat(QStringLiteral("MM-dd hh:mm:ss"), true);
        time->setAutomatic(true);
        time->setTitle(QStringLiteral("Time"));
        time->setTickLength(6);
        chart.verticalAxis()->setRange(-25, 25);
        chart.verticalAxis()->setTitle(QStringLiteral("Value(mm)"));
        chart.verticalAxis()->setLineColor(Qt::red);
        chart.legend()->setTitle(QStringLiteral("List"));
        chart.legend()->setScrollBarAlwaysVisible(true);
        chart.addBand(chart.verticalAxis())->setRange(2.5, -2.5);
    }

    // Writes the kinds of chart to PNG for a human eye (plot-gallery in the build folder).
    void gallery() {
        {
            // Before any channel is ticked.
            PlotWidget w;
            styleTimeChart(w.chart());
            QVERIFY(saveChart(w.chart(), galleryDir() + QStringLiteral("/time-chart-empty.png"),
                              ChartFileFormat::Png, QSize(960, 560), nullptr));
        }
        {
            PlotWidget w;
            PlotChart& chart = w.chart();
            styleTimeChart(chart);
            const double t0 = plotTime(QDateTime(QDate(2023, 5, 1), QTime(0, 0)));
            auto x = std::make_shared<std::vector<double>>();
            for (int i = 0; i < 7 * 144; ++i)
                x->push_back(t0 + i * 10 * kMsPerMinute);
            const QColor colors[] = {QColor(130, 155, 254), QColor(253, 133, 47), QColor(124, 188, 13)};
            for (int k = 0; k < 3; ++k) {
                auto y = std::make_shared<std::vector<double>>();
                for (std::size_t i = 0; i < x->size(); ++i)
                    y->push_back(k * 6 - 6 + 4 * std::sin(i / (40.0 + 15 * k)) + (i % 97 == 0 ? 5 : 0));
                PlotSeries* s = chart.addSeries(SeriesKind::Time);
                s->setTitle(QStringLiteral("A020101%1").arg(k + 1));
                s->setColor(colors[k]);
                s->setMarkerShape(MarkerShape(k));
                s->setData(x, y);
            }
            QVERIFY(saveChart(chart, galleryDir() + QStringLiteral("/time-chart.png"), ChartFileFormat::Png,
                              QSize(960, 560), nullptr));
        }
        {
            PlotChart chart;
            chart.setTitle(QStringLiteral("누적 변위"));
            chart.setBackgroundColor(QColor(247, 246, 245));
            QFont axisFont;
            axisFont.setPixelSize(13);
            axisFont.setBold(true);
            PlotAxis* depth = chart.verticalAxis();
            depth->setRange(-71, 0);
            depth->setIncrement(0.5, 1);
            depth->setTitle(QStringLiteral("심도(m)"));
            depth->setTitleFont(axisFont);
            chart.horizontalAxis(0)->setPlacement(0, 0.47);
            chart.addArea(0.53, 1);
            const QString titles[] = {QStringLiteral("A-B(X) 변위(mm)"), QStringLiteral("C-D(Y) 변위(mm)")};
            for (int a = 0; a < 2; ++a) {
                PlotAxis* axis = chart.horizontalAxis(a);
                axis->setRange(-50, 50);
                axis->setIncrement(1, 1);
                axis->setGrid(true, true);
                axis->setTitle(titles[a]);
                axis->setTitleFont(axisFont);
                chart.addBand(axis)->setRange(5, -5);
            }
            chart.legend()->setOverlay(true, QPointF(15, 8), 50);
            const QColor colors[] = {QColor(130, 155, 254), QColor(252, 209, 36), QColor(226, 78, 33)};
            for (int r = 0; r < 3; ++r) {
                std::vector<double> d, v, w;
                for (int level = 0; level <= 68; ++level) {
                    d.push_back(-70 + level);
                    v.push_back((r + 1) * 4.0 * std::pow(level / 68.0, 1.5));
                    w.push_back(-(r + 1) * 2.5 * std::sin(level / 68.0 * 2.0));
                }
                for (int a = 0; a < 2; ++a) {
                    PlotSeries* s = chart.addSeries(SeriesKind::HorizontalLine, a);
                    s->setData(a == 0 ? v : w, d);
                    s->setColor(colors[r]);
                    s->setMarkerShape(MarkerShape(r));
                    s->setTitle(QStringLiteral("2023-0%1-01").arg(r + 4));
                    s->setInLegend(a == 0);
                }
            }
            QVERIFY(saveChart(chart, galleryDir() + QStringLiteral("/profile-chart.png"),
                              ChartFileFormat::Png, QSize(900, 760), nullptr));
        }
    }
};

QTEST_MAIN(RenderTest)
#include "test_render.moc"
