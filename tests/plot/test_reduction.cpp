#include "plot/ChartRenderer.h"
#include "plot/PixelReduction.h"
#include "plot/PlotChart.h"

#include <cmath>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QtTest>
#include <random>

namespace {

struct Data {
    std::vector<double> x, y;
};

// Series shapes that break naive reductions: spikes inside dense columns (alone, or several in one
// column), gaps (NaN) inside a column, vertical steps, plain noise, and data sparser than the pixels.
Data makeData(const QString& shape) {
    Data d;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1);
    const int n = shape == QLatin1String("sparse") ? 60 : 40'000;
    for (int i = 0; i < n; ++i) {
        double v = std::sin(i / 900.0) * 5;
        if (shape == QLatin1String("noise"))
            v += noise(random) * 3;
        if (shape == QLatin1String("spikes") && i % 2777 == 0)
            v += (i % 2 ? -40 : 40);
        // Three lone spikes a few points apart: one pixel column holds seven stretches between jumps.
        if (shape == QLatin1String("lone spikes") && i % 4000 >= 1000 && i % 4000 <= 1040 && i % 20 == 0)
            v += 12;
        if (shape == QLatin1String("steps"))
            v = (i / 5000) % 2 ? 8 : -8;
        if (shape == QLatin1String("gaps") && ((i / 37) % 11 == 0 || i % 1013 == 0))
            v = std::nan("");
        if (shape == QLatin1String("sparse"))
            v = noise(random) * 8;
        d.x.push_back(i * 1000.0);
        d.y.push_back(v);
    }
    return d;
}

QImage draw(const Data& d, SeriesKind kind, bool reduction, bool antialiased, bool markers,
            MarkerShape shape = MarkerShape::Circle, bool legend = false) {
    PlotChart chart;
    chart.setAntialiased(antialiased);
    chart.setDataReduction(reduction);
    chart.legend()->setVisible(legend);
    PlotSeries* s = chart.addSeries(kind);
    s->setTitle(QStringLiteral("C0311011"));
    s->setColor(QColor(20, 60, 200));
    s->setMarkersVisible(markers);
    s->setMarkerShape(shape);
    const double xMax = d.x.empty() ? 1 : d.x.back();
    if (kind == SeriesKind::Time) {
        s->setData(d.x, d.y);
        chart.horizontalAxis(0)->setRange(xMax * 0.1, xMax * 0.9); // the view cuts the data on both sides
        chart.verticalAxis()->setRange(-20, 20);
    } else {
        s->setData(d.y, d.x); // a profile: the values run across, the keys down
        chart.horizontalAxis(0)->setRange(-20, 20);
        chart.verticalAxis()->setRange(xMax * 0.1, xMax * 0.9);
    }
    QImage image(500, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    renderChart(chart, painter, image.rect());
    return image;
}

struct Difference {
    int differing = 0;   // pixels that differ by more than the tolerance in some channel
    int unexplained = 0; // of those, pixels with no painted (series) neighbour in both pictures
    int painted = 0;     // series pixels of the reference
    double sumDelta = 0; // sum of the largest channel difference of every pixel
};

bool isSeries(QRgb p) {
    // The series colour is the only bluish colour in these pictures.
    return qBlue(p) > qRed(p) + 40;
}

Difference compare(const QImage& a, const QImage& b, int tolerance) {
    Difference d;
    for (int y = 1; y < a.height() - 1; ++y) {
        for (int x = 1; x < a.width() - 1; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d.painted += isSeries(p);
            const int delta = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q))});
            d.sumDelta += delta;
            if (delta <= tolerance)
                continue;
            ++d.differing;
            bool nearBoth = false;
            for (int dy = -1; dy <= 1 && !nearBoth; ++dy)
                for (int dx = -1; dx <= 1 && !nearBoth; ++dx)
                    nearBoth = isSeries(a.pixel(x + dx, y + dy)) && isSeries(b.pixel(x + dx, y + dy));
            d.unexplained += !nearBoth;
        }
    }
    return d;
}

} // namespace

class ReductionTest : public QObject {
    Q_OBJECT
private slots:
    void pyramidMatchesScan() {
        std::mt19937 random(3);
        std::uniform_real_distribution<double> value(-100, 100);
        std::vector<double> v(5000);
        for (double& x : v)
            x = value(random);
        const MinMaxPyramid pyramid(v);
        std::uniform_int_distribution<std::size_t> index(0, v.size());
        for (int k = 0; k < 2000; ++k) {
            std::size_t a = index(random), b = index(random);
            if (a > b)
                std::swap(a, b);
            if (a == b)
                continue;
            double mn, mx;
            pyramid.query(a, b, mn, mx);
            QCOMPARE(mn, *std::min_element(v.begin() + long(a), v.begin() + long(b)));
            QCOMPARE(mx, *std::max_element(v.begin() + long(a), v.begin() + long(b)));
        }
    }

    void stepPyramidBuiltWithValues_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("gapEvery");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("one block less one") << 15 << 0;
        QTest::newRow("one block") << 16 << 0;
        QTest::newRow("one block and one") << 17 << 0;
        QTest::newRow("two blocks and one, gaps") << 33 << 5;
        QTest::newRow("two levels exactly") << 256 << 0;
        QTest::newRow("two levels and one, gaps") << 257 << 16;
        QTest::newRow("long, sparse gaps") << 5000 << 997;
        QTest::newRow("long, gap pairs") << 4099 << 2;
        // Long enough to be summarised in parts on several cores.
        QTest::newRow("parts, gaps") << int(MinMaxPyramid::kParallelBuild) + 21 << 1001;
    }

    void stepPyramidBuiltWithValues() {
        // The fused build must answer exactly as pyramids over the values and over a stored step array.
        QFETCH(int, size);
        QFETCH(int, gapEvery);
        std::mt19937 random(unsigned(size + gapEvery));
        std::uniform_real_distribution<double> value(-100, 100);
        std::vector<double> v(std::size_t(size), 0.0);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = gapEvery > 0 && i % std::size_t(gapEvery) == 1 ? NAN : value(random);
        const std::vector<double> steps = consecutiveSteps(v);
        const MinMaxPyramid stored(steps);
        MinMaxPyramid pyramid, stepPyramid;
        std::vector<std::uint32_t> gaps{99};
        MinMaxPyramid::buildWithSteps(v, pyramid, stepPyramid, &gaps);
        QCOMPARE(gaps, gapIndexes(v));
        std::uniform_int_distribution<std::size_t> index(0, v.size());
        std::uniform_real_distribution<double> threshold(0, 150);
        for (int k = 0; k < 3000; ++k) {
            std::size_t a = index(random), b = index(random);
            if (a > b)
                std::swap(a, b);
            if (a == b)
                continue;
            double mn, mx, smn, smx;
            stepPyramid.query(a, b, mn, mx);
            stored.query(a, b, smn, smx);
            QCOMPARE(mn, smn);
            QCOMPARE(mx, smx);
            const double t = threshold(random);
            QCOMPARE(stepPyramid.firstAbove(a, b, t), stored.firstAbove(a, b, t));
            if (gapEvery == 0) {
                pyramid.query(a, b, mn, mx);
                QCOMPARE(mn, *std::min_element(v.begin() + long(a), v.begin() + long(b)));
                QCOMPARE(mx, *std::max_element(v.begin() + long(a), v.begin() + long(b)));
            }
        }
    }

    // A long view is reduced in parts on several cores; joined, the parts equal the reduction in one go.
    void longViewReducedInPartsAsWhole() {
        Data d;
        std::mt19937 random(9);
        std::normal_distribution<double> noise(0, 2);
        for (int i = 0; i < 1'500'000; ++i) {
            d.x.push_back(i);
            d.y.push_back(i % 99'991 == 5
                              ? NAN
                              : std::sin(i / 5000.0) * 40 + noise(random) + (i % 70'001 == 3 ? 90 : 0));
        }
        PlotSeries series(SeriesKind::Time, 0);
        series.setData(d.x, d.y);
        const PixelMapping keys{-20, 800.0 / 1'500'000}, values{300, -3};
        const ReducedSeries parts = reduceToPixelRuns(series.columns(), keys, values, -30, 830, 4);
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        const ReducedSeries whole = reduceToPixelRuns(series.columns(), keys, values, -30, 830, 4);
        pool->setMaxThreadCount(threads);
        QVERIFY(whole.runs.size() > 800);
        QCOMPARE(parts.runs.size(), whole.runs.size());
        QCOMPARE(parts.markers.size(), whole.markers.size());
        for (std::size_t i = 0; i < whole.runs.size(); ++i) {
            const PixelRun &a = parts.runs[i], &b = whole.runs[i];
            QVERIFY(a.key == b.key && a.first == b.first && a.last == b.last && a.low == b.low &&
                    a.high == b.high && a.count == b.count && a.joinedToPrevious == b.joinedToPrevious);
        }
        for (std::size_t i = 0; i < whole.markers.size(); ++i) {
            const MarkerStack &a = parts.markers[i], &b = whole.markers[i];
            QVERIFY(a.key == b.key && a.low == b.low && a.high == b.high && a.crowded == b.crowded);
        }
    }

    void panTakesOverShiftedColumns_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<double>("keyScale"); // pixels per key unit; negative: keys run upwards
        QTest::addColumn<double>("shift");    // pixels the view moves by
        QTest::addColumn<int>("takesOver");   // 1: some columns, 0: none, -1: either
        // The dense shapes span twice the view, 25 points a pixel; the sparse one a point every 11 pixels.
        QTest::newRow("noise, whole pixels") << "noise" << 4e-5 << -16.0 << 1;
        QTest::newRow("gaps, whole pixels") << "gaps" << 4e-5 << -7.0 << 1;
        QTest::newRow("gaps, whole pixels back") << "gaps" << 4e-5 << 7.0 << 1;
        QTest::newRow("spikes, keys upwards") << "spikes" << -4e-5 << 5.0 << 1;
        QTest::newRow("lone spikes, part of a pixel") << "lone spikes" << 4e-5 << -2.37 << -1;
        QTest::newRow("sparse, wider than the points") << "sparse" << 0.011 << -3.0 << -1;
        // Points less than a pixel apart: half a pixel on, some pairs share a pixel that were apart.
        QTest::newRow("sparse, half a pixel") << "sparse" << 0.8e-3 << 0.5 << -1;
        QTest::newRow("noise, a view further") << "noise" << 4e-5 << -830.0 << 0;
    }
    // A pan reduces only the columns it brings in and takes the others over, shifted: the result is
    // the reduction made afresh, run for run and marker for marker.
    void panTakesOverShiftedColumns() {
        QFETCH(QString, shape);
        QFETCH(double, keyScale);
        QFETCH(double, shift);
        QFETCH(int, takesOver);
        const Data d = makeData(shape);
        PlotSeries series(SeriesKind::Time, 0);
        series.setData(d.x, d.y);
        const PixelMapping values{300, -3};
        const double offset = keyScale > 0 ? -30 : 830;
        const ReductionView before{PixelMapping{offset, keyScale}, values, -10, 810, 4};
        ReductionView after = before;
        after.keyMap.offset += shift;
        ReducedSeries previous, panned;
        reduceToPixelRuns(previous, series.columns(), before);
        const std::size_t taken = reduceToPixelRuns(panned, series.columns(), after, &previous, &before);
        const ReducedSeries fresh = reduceToPixelRuns(series.columns(), after.keyMap, values, -10, 810, 4);
        if (takesOver >= 0)
            QCOMPARE(taken > 0, takesOver == 1);
        QVERIFY(fresh.runs.size() > 5);
        QCOMPARE(panned.runs.size(), fresh.runs.size());
        QCOMPARE(panned.markers.size(), fresh.markers.size());
        for (std::size_t i = 0; i < fresh.runs.size(); ++i) {
            const PixelRun &a = panned.runs[i], &b = fresh.runs[i];
            QVERIFY2(a.key == b.key && a.first == b.first && a.last == b.last && a.low == b.low &&
                         a.high == b.high && a.count == b.count && a.joinedToPrevious == b.joinedToPrevious,
                     qPrintable(QStringLiteral("run %1").arg(i)));
        }
        for (std::size_t i = 0; i < fresh.markers.size(); ++i) {
            const MarkerStack &a = panned.markers[i], &b = fresh.markers[i];
            QVERIFY2(a.key == b.key && a.low == b.low && a.high == b.high && a.crowded == b.crowded,
                     qPrintable(QStringLiteral("marker %1").arg(i)));
        }
        // A second pan takes over from a reduction that itself took over.
        ReductionView again = after;
        again.keyMap.offset += shift;
        ReducedSeries twice;
        reduceToPixelRuns(twice, series.columns(), again, &panned, &after);
        const ReducedSeries freshAgain =
            reduceToPixelRuns(series.columns(), again.keyMap, values, -10, 810, 4);
        QCOMPARE(twice.runs.size(), freshAgain.runs.size());
        QCOMPARE(twice.markers.size(), freshAgain.markers.size());
        QVERIFY(std::equal(twice.runs.begin(), twice.runs.end(), freshAgain.runs.begin(),
                           [](const PixelRun& a, const PixelRun& b) {
                               return a.key == b.key && a.low == b.low && a.high == b.high &&
                                      a.first == b.first && a.last == b.last;
                           }));
    }

    void extentsSkipGaps_data() {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("keyMin");
        QTest::addColumn<double>("keyMax");
        QTest::addColumn<double>("valueMin");
        QTest::addColumn<double>("valueMax");
        QTest::newRow("empty") << std::vector<double>{} << false << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("all gaps") << std::vector<double>{NAN, NAN, NAN} << false << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("one") << std::vector<double>{4} << true << 0.0 << 0.0 << 4.0 << 4.0;
        QTest::newRow("gaps at both ends")
            << std::vector<double>{NAN, 3, -2, NAN, 7, NAN} << true << 1.0 << 4.0 << -2.0 << 7.0;
        std::vector<double> longer(300);
        for (std::size_t i = 0; i < longer.size(); ++i)
            longer[i] = i % 17 == 0 ? NAN : std::sin(double(i)) * 10;
        longer[0] = longer[1] = NAN;
        longer[150] = -50;
        longer[298] = 60;
        longer[299] = NAN;
        QTest::newRow("long, gaps in blocks") << longer << true << 2.0 << 298.0 << -50.0 << 60.0;
    }
    // Extents come from the same pass that builds the pyramids; gaps never count.
    void extentsSkipGaps() {
        QFETCH(std::vector<double>, values);
        QFETCH(bool, found);
        PlotSeries series(SeriesKind::Time, 0);
        std::vector<double> keys(values.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = double(i);
        series.setData(keys, values);
        double h0 = 0, h1 = 0, v0 = 0, v1 = 0;
        QCOMPARE(series.horizontalExtent(h0, h1), found);
        QCOMPARE(series.verticalExtent(v0, v1), found);
        if (!found)
            return;
        QTEST(h0, "keyMin");
        QTEST(h1, "keyMax");
        QTEST(v0, "valueMin");
        QTEST(v1, "valueMax");
        // New data replaces what the first use built.
        series.setData(std::vector<double>{10, 11}, std::vector<double>{-1, 1});
        QVERIFY(series.horizontalExtent(h0, h1));
        QCOMPARE(h0, 10.0);
        QCOMPARE(h1, 11.0);
    }

    void pixelRoundsAsLround_data() {
        QTest::addColumn<double>("value");
        for (const double v : {0.0,
                               -0.0,
                               0.5,
                               -0.5,
                               1.5,
                               -1.5,
                               2.5,
                               -2.5,
                               0.49999999999999994,
                               -0.49999999999999994,
                               1.4999999999999998,
                               7.25,
                               -7.75,
                               123456.5,
                               -987654.5,
                               3999999.5,
                               -3999999.5,
                               5.0e6,
                               -5.0e6,
                               1.0e300,
                               -1.0e300})
            QTest::newRow(QByteArray::number(v, 'g', 17).constData()) << v;
    }
    // Pixels round half away from zero, as lround is defined, for every value including ties, values a
    // hair below a tie and values pinned far outside the device. The reference is worked out here from
    // the exact fraction: MinGW's lround rounds 0.49999999999999994 up.
    static int roundedHalfAway(double value) {
        const double clamped = std::clamp(value, -4.0e6, 4.0e6);
        const double whole = std::floor(std::fabs(clamped));
        const double fraction = std::fabs(clamped) - whole; // exact below 2^52
        return int(std::copysign(whole + (fraction >= 0.5 ? 1 : 0), clamped));
    }
    void pixelRoundsAsLround() {
        QFETCH(double, value);
        const PixelMapping identity{0, 1};
        QCOMPARE(identity.toPixel(value), roundedHalfAway(value));
        const PixelMapping shifted{0.25, 2};
        QCOMPARE(shifted.toPixel(value), roundedHalfAway(0.25 + value * 2));
    }

    void gapSplitsColumn() {
        // Five points in one pixel column with a gap in the middle: two runs, the second not joined.
        const std::vector<double> keys{0, 0.1, 0.2, 0.3, 0.4}, values{1, 9, NAN, 4, 2};
        const auto gaps = gapIndexes(values);
        const SeriesColumns columns{keys.data(), values.data(), keys.size(), &gaps, nullptr};
        const ReducedSeries r = reduceToPixelRuns(columns, PixelMapping{0, 1}, PixelMapping{0, 1}, -5, 5);
        QCOMPARE(r.runs.size(), std::size_t(2));
        QCOMPARE(r.runs[0].low, 1);
        QCOMPARE(r.runs[0].high, 9);
        QCOMPARE(r.runs[1].first, 4);
        QCOMPARE(r.runs[1].last, 2);
        QVERIFY(r.runs[0].joinedToPrevious == false && r.runs[1].joinedToPrevious == false);
    }

    void reducedEqualsFull_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("legend");
        for (const char* shape : {"spikes", "lone spikes", "gaps", "steps", "noise", "sparse"}) {
            QTest::newRow((QByteArray(shape) + " time").constData())
                << QString::fromLatin1(shape) << int(SeriesKind::Time) << false;
            QTest::newRow((QByteArray(shape) + " profile").constData())
                << QString::fromLatin1(shape) << int(SeriesKind::HorizontalLine) << false;
        }
        // The reduced picture draws the axes' texts and a legend beside the plot while its series are
        // painted, the full one after them: the same pixels all the same.
        QTest::newRow("noise time, legend") << QStringLiteral("noise") << int(SeriesKind::Time) << true;
    }
    // Without antialiasing the reduced picture is the full picture, pixel for pixel.
    void reducedEqualsFull() {
        QFETCH(QString, shape);
        QFETCH(int, kind);
        QFETCH(bool, legend);
        const Data d = makeData(shape);
        const QImage full = draw(d, SeriesKind(kind), false, false, false, MarkerShape::Circle, legend);
        const QImage reduced = draw(d, SeriesKind(kind), true, false, false, MarkerShape::Circle, legend);
        const Difference diff = compare(full, reduced, 0);
        QVERIFY(diff.painted > 500);
        QCOMPARE(diff.differing, 0);
    }

    void squareMarkersEqualFull_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("kind");
        // Pure noise is left out: there the markers of a column's many jumps merge into one stack on
        // purpose (it reads as solid either way), so the pictures differ by design.
        for (const char* shape : {"spikes", "lone spikes", "gaps", "steps", "sparse"}) {
            QTest::newRow((QByteArray(shape) + " time").constData())
                << QString::fromLatin1(shape) << int(SeriesKind::Time);
            QTest::newRow((QByteArray(shape) + " profile").constData())
                << QString::fromLatin1(shape) << int(SeriesKind::HorizontalLine);
        }
    }
    // Square markers fill whole pixels without antialiasing, so markers left out under a crowded stack's
    // band, and column rectangles trimmed under it, must leave the picture exactly as drawn in full.
    void squareMarkersEqualFull() {
        QFETCH(QString, shape);
        QFETCH(int, kind);
        const Data d = makeData(shape);
        const QImage full = draw(d, SeriesKind(kind), false, false, true, MarkerShape::Rectangle);
        const QImage reduced = draw(d, SeriesKind(kind), true, false, true, MarkerShape::Rectangle);
        const Difference diff = compare(full, reduced, 0);
        QVERIFY(diff.painted > 500);
        QCOMPARE(diff.differing, 0);
    }

    void antialiasedMarkersWithinNoise_data() { reducedEqualsFull_data(); }
    // With antialiasing and markers the pictures may differ only where antialiased edges are blended a
    // different number of times: every pixel differing by more than 24/255 touches series pixels in both
    // pictures, and the summed difference is under 6 % of the series' painted pixels at full contrast.
    void antialiasedMarkersWithinNoise() {
        QFETCH(QString, shape);
        QFETCH(int, kind);
        const Data d = makeData(shape);
        const QImage full = draw(d, SeriesKind(kind), false, true, true);
        const QImage reduced = draw(d, SeriesKind(kind), true, true, true);
        const Difference diff = compare(full, reduced, 24);
        QCOMPARE(diff.unexplained, 0);
        const double meanDelta = diff.sumDelta / (255.0 * diff.painted);
        QVERIFY2(meanDelta < 0.06, qPrintable(QString::number(meanDelta)));
    }
};

QTEST_MAIN(ReductionTest)
#include "test_reduction.moc"
