#include "plot/PlotExport.h"
#include "plot/PlotTime.h"
#include "plot/PlotWidget.h"
#include "support/RecordingDialogs.h"

#include <cmath>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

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
        chart.render(painter, image.rect());
        layout = chart.layout(image.rect());
        return image;
    }
    QPoint at(double x, double y, int area = 0) const {
        return QPoint(chart.horizontalMapping(layout, area).toPixel(x),
                      chart.verticalMapping(layout).toPixel(y));
    }
    PlotLayout layout;
};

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
        QVERIFY(saveChart(c.chart, path, ChartFileFormat(format), QSize(400, 300), &error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(magic.size()) == magic);
    }

    void exportDialogAndPrintGoThroughTheSeam() {
        RecordingDialogs dialogs;
        PlotWidget widget;
        widget.resize(400, 300);
        QTemporaryDir dir;
        dialogs.dialogAnswers.push_back([](QDialog& d) {
            static_cast<ChartExportDialog&>(d).setFormat(ChartFileFormat::Svg);
            return int(QDialog::Accepted);
        });
        dialogs.saveAnswers.push_back(dir.filePath(QStringLiteral("out.svg")));
        QCOMPARE(exportChart(widget, dialogs), dir.filePath(QStringLiteral("out.svg")));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("out.svg"))));
        QCOMPARE(exportChart(widget, dialogs), QString()); // no answer queued = cancelled
        widget.printPreview(dialogs, QStringLiteral("그래프 출력"));
        QCOMPARE(dialogs.previewTitles, QStringList{QStringLiteral("그래프 출력")});
        QCOMPARE(dialogs.previewPages, 1);
    }

    // Writes the two kinds of chart to PNG for a human eye (plot-gallery in the build folder).
    void gallery() {
        {
            PlotWidget w;
            PlotChart& chart = w.chart();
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
            ColorBand* limit = chart.addBand(chart.verticalAxis());
            limit->setRange(2.5, -2.5);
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
