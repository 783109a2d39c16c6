#include "plot/ChartRenderer.h"
#include "plot/PlotChart.h"
#include "plot/SeriesData.h"

#include <cmath>
#include <limits>
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <thread>

namespace {

// Columns of a series: keys (or depths) ascending with a gap of NaN values part-way.
struct Points {
    std::vector<double> x;
    std::vector<double> y;
};

Points wave(int count, SeriesKind kind) {
    Points p;
    for (int i = 0; i < count; ++i) {
        const double along = 100.0 * i / count;
        const double across = std::sin(i * 40.0 / count) * 8 + std::sin(i / 3.0);
        const bool gap = i > count / 3 && i < count / 3 + count / 50 + 1;
        // A time series along x; a profile keyed by its vertical value, given out of order.
        if (kind == SeriesKind::Time) {
            p.x.push_back(along);
            p.y.push_back(gap ? std::numeric_limits<double>::quiet_NaN() : across);
        } else {
            p.x.push_back(across);
            p.y.push_back(i % 2 ? along : 100 - along);
        }
    }
    return p;
}

QImage draw(PlotChart& chart) {
    QImage image(480, 320, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    renderChart(chart, painter, image.rect());
    return image;
}

void setUp(PlotChart& chart, SeriesKind kind) {
    chart.legend()->setVisible(false);
    chart.horizontalAxis(0)->setAutomatic(true);
    chart.verticalAxis()->setAutomatic(true);
    PlotSeries* s = chart.addSeries(kind);
    s->setColor(QColor(30, 90, 200));
}

} // namespace

class SeriesDataTest : public QObject {
    Q_OBJECT
private slots:
    void builtOnAnotherThreadDrawsTheSame_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("profile");
        QTest::newRow("time series with a gap") << 2'000 << false;
        QTest::newRow("profile given out of order") << 500 << true;
        // Long enough that a chart would build it on several cores before its first frame.
        QTest::newRow("long time series") << 300'000 << false;
        QTest::newRow("empty") << 0 << false;
    }
    // Data built with a read on a worker and handed to the window thread draw exactly what the same
    // columns set on the window thread draw, in the first frame and after a pan, and the series builds
    // nothing itself on the window thread.
    void builtOnAnotherThreadDrawsTheSame() {
        QFETCH(int, points);
        QFETCH(bool, profile);
        const SeriesKind kind = profile ? SeriesKind::HorizontalLine : SeriesKind::Time;
        const Points p = wave(points, kind);
        PlotChart here;
        setUp(here, kind);
        here.series()[0]->setData(p.x, p.y);

        std::shared_ptr<const SeriesData> built;
        std::thread worker([&] {
            built = SeriesData::build(kind, std::make_shared<const std::vector<double>>(p.x),
                                      std::make_shared<const std::vector<double>>(p.y));
        });
        worker.join();
        PlotChart handedOver;
        setUp(handedOver, kind);
        PlotSeries* series = handedOver.series()[0];
        series->setData(built);
        QCOMPARE(series->size(), std::size_t(points));

        QCOMPARE(draw(handedOver), draw(here));
        for (PlotChart* chart : {&here, &handedOver}) {
            PlotAxis* axis = chart->horizontalAxis(0);
            axis->setRange(axis->minimum() + 7, axis->maximum() + 7);
        }
        QCOMPARE(draw(handedOver), draw(here));
        QCOMPARE(series->ownBuilds(), 0);
        QCOMPARE(here.series()[0]->ownBuilds(), 1);

        // New columns set afterwards are built by the series again, once.
        series->setData(p.x, p.y);
        QCOMPARE(draw(handedOver), draw(here));
        QCOMPARE(series->ownBuilds(), 1);
    }

    // Built data of the other kind are ordered differently and never taken.
    void builtDataOfAnotherKindIgnored() {
        const Points p = wave(50, SeriesKind::HorizontalLine);
        PlotChart chart;
        setUp(chart, SeriesKind::Time);
        PlotSeries* series = chart.series()[0];
        series->setData(std::vector<double>{1, 2}, {3, 4});
        series->setData(SeriesData::build(SeriesKind::HorizontalLine,
                                          std::make_shared<const std::vector<double>>(p.x),
                                          std::make_shared<const std::vector<double>>(p.y)));
        QCOMPARE(series->keys(), (std::vector<double>{1, 2}));
    }
};

QTEST_MAIN(SeriesDataTest)
#include "test_series_data.moc"
