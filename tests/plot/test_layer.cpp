#include "plot/ChartLayout.h"
#include "plot/ChartRenderer.h"
#include "plot/LineStamps.h"
#include "plot/PixelCanvas.h"
#include "plot/PlotChart.h"
#include "plot/SeriesLayer.h"
#include "plot/SeriesPainter.h"

#include <cmath>
#include <functional>
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <random>

namespace {

// A background with some structure, so that blending mistakes show.
QImage background(QImage::Format format) {
    QImage image(120, 90, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, ((x + y) * 5) % 256));
    return image;
}

int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

ReducedSeries noisyReduction(int keyTo, int seed) {
    std::vector<double> x, y;
    std::mt19937 random{unsigned(seed)};
    std::normal_distribution<double> noise(0, 6);
    for (int i = 0; i < 3000; ++i) {
        x.push_back(i);
        y.push_back(40 + 15 * std::sin(i / 200.0) + noise(random));
    }
    const MinMaxPyramid pyramid(y);
    const std::vector<double> steps = consecutiveSteps(y);
    const MinMaxPyramid stepPyramid(steps);
    const std::vector<std::uint32_t> gaps = gapIndexes(y);
    const SeriesColumns columns{x.data(), y.data(), x.size(), &gaps, &pyramid, &stepPyramid};
    return reduceToPixelRuns(columns, PixelMapping{-20, 0.05}, PixelMapping{0, 1}, -10, keyTo);
}

QImage picture(PlotChart& chart, ChartRenderer& renderer) {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    renderer.render(chart, painter, image.rect());
    return image;
}

QImage picture(PlotChart& chart) {
    ChartRenderer renderer;
    return picture(chart, renderer);
}

void fillChart(PlotChart& chart) {
    chart.legend()->setVisible(false);
    chart.horizontalAxis(0)->setRange(0, 100);
    chart.verticalAxis()->setRange(-10, 10);
    for (int k = 0; k < 2; ++k) {
        std::vector<double> x, y;
        for (int i = 0; i <= 400; ++i) {
            x.push_back(i * 0.25);
            y.push_back(std::sin(i / 17.0 + k) * 6);
        }
        PlotSeries* s = chart.addSeries(SeriesKind::Time);
        s->setColor(k ? QColor(20, 160, 40) : QColor(200, 30, 30));
        s->setData(x, y);
    }
}

} // namespace

class LayerTest : public QObject {
    Q_OBJECT
private slots:
    void canvasEqualsPainter_data() {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QPoint>("translation");
        QTest::addColumn<QRect>("clip");
        const QColor solid(30, 90, 200), glass(30, 90, 200, 120);
        QTest::newRow("inside") << QRect(10, 10, 2, 40) << solid << QPoint(0, 0) << QRect();
        QTest::newRow("translucent") << QRect(10, 10, 30, 5) << glass << QPoint(0, 0) << QRect();
        QTest::newRow("off the edges") << QRect(-5, 80, 200, 30) << solid << QPoint(0, 0) << QRect();
        QTest::newRow("translated") << QRect(10, 10, 4, 4) << glass << QPoint(50, -3) << QRect();
        QTest::newRow("clipped") << QRect(0, 0, 120, 90) << glass << QPoint(5, 5) << QRect(20, 10, 30, 40);
    }
    // Fills and stamps written directly must give the pixels QPainter gives: same places, same clip,
    // same source-over rounding.
    void canvasEqualsPainter() {
        QFETCH(QRect, rect);
        QFETCH(QColor, color);
        QFETCH(QPoint, translation);
        QFETCH(QRect, clip);
        SeriesStyle style{color, 2, true, MarkerShape::Circle, {5, 5}, true};
        const QImage sprite = markerSprite(style);
        auto draw = [&](bool direct) {
            QImage image = background(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            painter.translate(translation);
            if (!clip.isNull())
                painter.setClipRect(clip);
            if (direct) {
                PixelCanvas canvas(painter);
                canvas.fill(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1, color);
                canvas.stamp(sprite, rect.left() - 3, rect.top() - 3);
                canvas.stamp(sprite, rect.right() - 1, rect.bottom() - 1);
            } else {
                painter.fillRect(rect, color);
                painter.drawImage(rect.left() - 3, rect.top() - 3, sprite);
                painter.drawImage(rect.right() - 1, rect.bottom() - 1, sprite);
            }
            painter.end();
            return image;
        };
        {
            QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&probe);
            painter.translate(translation);
            if (!clip.isNull())
                painter.setClipRect(clip);
            QVERIFY(PixelCanvas::suits(painter));
        }
        QCOMPARE(largestDifference(draw(true), draw(false)), 0);
    }

    void fillAllEqualsEachFill_data() {
        QTest::addColumn<QList<QRect>>("rects");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QPoint>("translation");
        QTest::addColumn<QRect>("clip");
        const QColor solid(30, 90, 200), glass(30, 90, 200, 120);
        // Column rectangles of a series: two pixels wide at every key, of varying height.
        QList<QRect> columns;
        for (int key = 5; key < 100; ++key)
            columns << QRect(key - 1, 40 - (key * 7) % 23, 2, 3 + (key * 13) % 31);
        // Bands four wide, some nested in, touching or apart from others in the same pixel columns.
        const QList<QRect> bands{QRect(10, 10, 4, 30), QRect(11, 15, 4, 5), QRect(12, 40, 4, 10),
                                 QRect(12, 55, 4, 3),  QRect(13, 0, 4, 90), QRect(40, 20, 4, 1),
                                 QRect(41, 21, 4, 1),  QRect(42, 19, 4, 4), QRect(70, 30, 1, 20),
                                 QRect(70, 30, 1, 20), QRect(80, 5, 0, 20), QRect(85, 5, 4, 0)};
        std::mt19937 random(7);
        std::uniform_int_distribution<int> place(-10, 125), size(0, 12);
        QList<QRect> scattered;
        for (int k = 0; k < 300; ++k)
            scattered << QRect(place(random), place(random), size(random), 3 * size(random));
        const QList<QRect> offEdges{QRect(-5, -5, 8, 200), QRect(115, 80, 20, 20), QRect(-40, 10, 10, 10)};
        QTest::newRow("columns") << columns << solid << QPoint(0, 0) << QRect();
        QTest::newRow("bands") << bands << solid << QPoint(0, 0) << QRect();
        QTest::newRow("scattered") << scattered << solid << QPoint(0, 0) << QRect();
        QTest::newRow("off the edges") << offEdges << solid << QPoint(0, 0) << QRect();
        QTest::newRow("translated, clipped") << scattered << solid << QPoint(7, -4) << QRect(20, 10, 33, 41);
        QTest::newRow("translucent, overlapping") << bands << glass << QPoint(0, 0) << QRect();
        QTest::newRow("nothing") << QList<QRect>() << solid << QPoint(0, 0) << QRect();
    }
    // Filling rectangles together (the union, once, for an opaque colour) must give the pixels of
    // filling them one after the other.
    void fillAllEqualsEachFill() {
        QFETCH(QList<QRect>, rects);
        QFETCH(QColor, color);
        QFETCH(QPoint, translation);
        QFETCH(QRect, clip);
        auto draw = [&](bool together) {
            QImage image = background(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            painter.translate(translation);
            if (!clip.isNull())
                painter.setClipRect(clip);
            PixelCanvas canvas(painter);
            const auto premultiplied = std::uint32_t(qPremultiply(color.rgba()));
            if (together) {
                std::vector<QRectF> all(rects.begin(), rects.end());
                canvas.fillAll(all, premultiplied);
            } else {
                for (const QRect& r : rects)
                    canvas.fill(r.left(), r.top(), r.right() + 1, r.bottom() + 1, premultiplied);
            }
            painter.end();
            return image;
        };
        QCOMPARE(largestDifference(draw(true), draw(false)), 0);
    }

    void stampEqualsPainter_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRect>("clip");
        QTest::addColumn<int>("format");
        const int premultiplied = QImage::Format_ARGB32_Premultiplied, opaque = QImage::Format_RGB32;
        QTest::newRow("inside") << 53 << QPoint(3, 5) << QRect() << premultiplied;
        QTest::newRow("cut by the left edge") << 53 << QPoint(-6, 20) << QRect() << premultiplied;
        QTest::newRow("cut by the right edge") << 53 << QPoint(85, 40) << QRect() << premultiplied;
        QTest::newRow("clipped mid-group") << 53 << QPoint(10, 10) << QRect(13, 0, 27, 90) << premultiplied;
        QTest::newRow("marker, group and rest") << 7 << QPoint(3, 5) << QRect() << premultiplied;
        QTest::newRow("marker, clipped") << 9 << QPoint(30, 5) << QRect(31, 0, 5, 90) << premultiplied;
        // A backing store of opaque pixels, as widgets paint into.
        QTest::newRow("opaque image, inside") << 53 << QPoint(3, 5) << QRect() << opaque;
        QTest::newRow("opaque image, clipped") << 53 << QPoint(-6, 10) << QRect(13, 0, 27, 90) << opaque;
        QTest::newRow("opaque image, marker") << 7 << QPoint(3, 5) << QRect() << opaque;
    }
    // Sprites blend in groups of pixels: a wide one (the series layer onto its target) skips empty and
    // copies opaque groups, a marker blends four pixels at once. Every kind of group, and groups cut by
    // an edge or a clip, must give QPainter's pixels, on premultiplied and on opaque images.
    void stampEqualsPainter() {
        QFETCH(int, width);
        QFETCH(QPoint, at);
        QFETCH(QRect, clip);
        QFETCH(int, format);
        QImage sprite(width, 6, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < sprite.height(); ++y)
            for (int x = 0; x < sprite.width(); ++x) {
                // Runs of transparent, opaque and translucent pixels of lengths that straddle groups.
                const int kind = ((x + y) / (3 + y)) % 3;
                const int alpha = kind == 0 ? 0 : kind == 1 ? 255 : 30 + 17 * ((x * 5 + y) % 13);
                sprite.setPixel(x, y, qPremultiply(qRgba(200, (x * 9) % 256, 40 * y, alpha)));
            }
        auto draw = [&](bool direct) {
            QImage image = background(QImage::Format(format));
            QPainter painter(&image);
            if (!clip.isNull())
                painter.setClipRect(clip);
            if (direct)
                PixelCanvas(painter).stamp(sprite, at.x(), at.y());
            else
                painter.drawImage(at, sprite);
            painter.end();
            return image;
        };
        QCOMPARE(largestDifference(draw(true), draw(false)), 0);
    }

    void stampedLinesEqualPainter_data() {
        QTest::addColumn<int>("penWidth");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QRect>("clip");
        const QColor solid(30, 90, 200), glass(200, 60, 30, 120);
        QTest::newRow("width 2") << 2 << solid << QRect();
        QTest::newRow("width 2, translucent") << 2 << glass << QRect();
        QTest::newRow("width 3") << 3 << solid << QRect();
        QTest::newRow("width 6, translucent") << 6 << glass << QRect();
        QTest::newRow("width 1, left to the painter") << 1 << solid << QRect();
        QTest::newRow("clipped") << 2 << glass << QRect(23, 17, 61, 50);
    }
    // Antialiased lines stamped through the masks the raster engine made of them once must be exactly
    // what it draws, in the same order: joins of every slope between neighbouring columns and rows,
    // longer lines, lines over each other, and lines at the image's edges or a clip's (which the
    // painter is left to draw).
    void stampedLinesEqualPainter() {
        QFETCH(int, penWidth);
        QFETCH(QColor, color);
        QFETCH(QRect, clip);
        QCOMPARE(LineStamps::find(penWidth, 1, 5) != nullptr, penWidth >= 2);
        std::mt19937 random{unsigned(penWidth)};
        std::uniform_int_distribution<int> x(-8, 127), y(-8, 97), length(-80, 80);
        std::vector<QLine> lines;
        for (int slope = -40; slope <= 40; ++slope) {
            const QPoint at(x(random), y(random));
            lines.emplace_back(at, at + QPoint(slope % 2 ? 1 : -1, slope));
            lines.emplace_back(at, at + QPoint(slope, slope % 3 ? 1 : -1));
        }
        for (int k = 0; k < 60; ++k) {
            const QPoint at(x(random), y(random));
            lines.emplace_back(at, at + QPoint(length(random), length(random)));
        }
        auto draw = [&](bool stamped) {
            QImage image = background(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            if (!clip.isNull())
                painter.setClipRect(clip);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(color, penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            if (stamped) {
                PixelCanvas canvas(painter);
                LineStamps::drawLines(painter, canvas, lines, penWidth, qPremultiply(color.rgba()));
            } else {
                painter.drawLines(lines.data(), int(lines.size()));
            }
            painter.end();
            return image;
        };
        QCOMPARE(largestDifference(draw(true), draw(false)), 0);
    }

    void canvasOnlyWhereItIsExact_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("scaled");
        QTest::addColumn<bool>("suits");
        QTest::addColumn<bool>("suitsStamping");
        QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied) << false << true << true;
        QTest::newRow("scaled") << int(QImage::Format_ARGB32_Premultiplied) << true << false << false;
        QTest::newRow("opaque") << int(QImage::Format_RGB32) << false << false << true;
        QTest::newRow("opaque, scaled") << int(QImage::Format_RGB32) << true << false << false;
        QTest::newRow("not premultiplied") << int(QImage::Format_ARGB32) << false << false << false;
    }
    void canvasOnlyWhereItIsExact() {
        QFETCH(int, format);
        QFETCH(bool, scaled);
        QFETCH(bool, suits);
        QFETCH(bool, suitsStamping);
        QImage image(10, 10, QImage::Format(format));
        QPainter painter(&image);
        if (scaled)
            painter.scale(2, 2);
        QCOMPARE(PixelCanvas::suits(painter), suits);
        QCOMPARE(PixelCanvas::suitsStamping(painter), suitsStamping);
    }

    void reducedSeriesEqualsPainterPath_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<bool>("markers");
        QTest::newRow("squares, width 2") << int(MarkerShape::Rectangle) << 2 << true;
        QTest::newRow("circles, width 2") << int(MarkerShape::Circle) << 2 << true;
        QTest::newRow("squares, width 3") << int(MarkerShape::Rectangle) << 3 << true;
        QTest::newRow("line only, width 4") << int(MarkerShape::Diamond) << 4 << false;
    }
    // Without antialiasing a reduced series painted through the direct writes equals the same series
    // painted through QPainter alone (an image format the direct writes do not take).
    void reducedSeriesEqualsPainterPath() {
        QFETCH(int, shape);
        QFETCH(int, lineWidth);
        QFETCH(bool, markers);
        const ReducedSeries reduced = noisyReduction(130, 3);
        const SeriesStyle style{QColor(30, 90, 200), lineWidth, markers, MarkerShape(shape), {4, 4}, false};
        auto draw = [&](QImage::Format format) {
            QImage image = background(format);
            QPainter painter(&image);
            paintReduced(painter, reduced, true, style);
            painter.end();
            return image.convertToFormat(QImage::Format_ARGB32);
        };
        QCOMPARE(largestDifference(draw(QImage::Format_ARGB32_Premultiplied), draw(QImage::Format_ARGB32)),
                 0);
    }

    void clippedPaintMatchesWhole_data() {
        QTest::addColumn<QRect>("clip");
        QTest::addColumn<bool>("keyIsHorizontal");
        QTest::addColumn<bool>("antialiased");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<QSize>("markerSize");
        QTest::newRow("narrow stripe under a long join")
            << QRect(28, 0, 8, 140) << true << false << 2 << QSize(4, 4);
        QTest::newRow("middle stripe, antialiased")
            << QRect(30, 0, 25, 140) << true << true << 2 << QSize(4, 4);
        QTest::newRow("one column") << QRect(61, 0, 1, 140) << true << false << 3 << QSize(5, 5);
        QTest::newRow("left edge, wide") << QRect(0, 0, 12, 140) << true << false << 6 << QSize(9, 9);
        QTest::newRow("right edge") << QRect(100, 0, 40, 140) << true << true << 2 << QSize(4, 4);
        QTest::newRow("rows, vertical keys") << QRect(0, 30, 140, 25) << false << false << 2 << QSize(4, 6);
        QTest::newRow("rows, vertical keys, antialiased")
            << QRect(0, 70, 140, 9) << false << true << 3 << QSize(6, 4);
        QTest::newRow("box") << QRect(20, 20, 30, 30) << true << false << 2 << QSize(4, 4);
    }
    // Under a clip the painter leaves out whatever lies wholly beyond it; the picture must be exactly
    // the one painted with nothing left out, including joins that cross the clip from outside and
    // markers whose keys lie just beyond it. (Clipping itself moves the odd pixel against unclipped
    // painting, so an unclipped picture is no reference.)
    void clippedPaintMatchesWhole() {
        QFETCH(QRect, clip);
        QFETCH(bool, keyIsHorizontal);
        QFETCH(bool, antialiased);
        QFETCH(int, lineWidth);
        QFETCH(QSize, markerSize);
        // Sparse points with long joins over the clips, then a dense noisy stretch.
        std::vector<double> x{0, 5, 58, 60, 64}, y{10, 120, 20, 125, 70};
        std::mt19937 random(5);
        std::normal_distribution<double> noise(0, 8);
        for (int i = 0; i < 900; ++i) {
            x.push_back(66 + i * 0.07);
            y.push_back(i % 211 == 3 ? NAN : 70 + 30 * std::sin(i / 40.0) + noise(random));
        }
        x.push_back(200);
        y.push_back(15);
        const MinMaxPyramid pyramid(y);
        const std::vector<double> steps = consecutiveSteps(y);
        const MinMaxPyramid stepPyramid(steps);
        const std::vector<std::uint32_t> gaps = gapIndexes(y);
        const SeriesColumns columns{x.data(), y.data(), x.size(), &gaps, &pyramid, &stepPyramid};
        const int marker = keyIsHorizontal ? markerSize.height() : markerSize.width();
        const ReducedSeries reduced =
            reduceToPixelRuns(columns, PixelMapping{0, 1}, PixelMapping{0, 1}, -20, 160, marker);
        const SeriesStyle style{QColor(30, 90, 200), lineWidth,  true,
                                MarkerShape::Circle, markerSize, antialiased};
        auto draw = [&](bool skip) {
            QImage image(140, 140, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            painter.setClipRect(clip);
            paintReduced(painter, reduced, keyIsHorizontal, style, skip);
            painter.end();
            return image.copy(clip);
        };
        const QImage whole = draw(false);
        int drawn = 0;
        for (int row = 0; row < whole.height(); ++row)
            for (int col = 0; col < whole.width(); ++col)
                drawn += whole.pixel(col, row) != qRgb(255, 255, 255);
        QVERIFY(drawn > 0);
        QCOMPARE(largestDifference(draw(true), whole), 0);
    }

    void trimKeepsEveryVisiblePixel_data() {
        QTest::addColumn<QRect>("filled");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("nothing") << QRect() << QPoint(6, 8);
        QTest::newRow("whole sprite") << QRect(0, 0, 9, 5) << QPoint(6, 8);
        QTest::newRow("inner block") << QRect(2, 1, 3, 2) << QPoint(6, 8);
        QTest::newRow("four wide") << QRect(1, 0, 4, 5) << QPoint(6, 8);
        QTest::newRow("five wide") << QRect(1, 1, 5, 3) << QPoint(6, 8);
        QTest::newRow("eight wide") << QRect(0, 0, 8, 4) << QPoint(6, 8);
        QTest::newRow("one corner pixel") << QRect(6, 4, 1, 1) << QPoint(6, 8);
        QTest::newRow("top row") << QRect(0, 0, 9, 1) << QPoint(6, 8);
        QTest::newRow("padding beyond the right edge") << QRect(2, 0, 5, 5) << QPoint(11, 3);
        QTest::newRow("cut by the bottom edge") << QRect(0, 0, 6, 5) << QPoint(2, 17);
    }
    // Stamping the trimmed part (blended four pixels at a time where it lies wholly inside) must blend
    // exactly what the painter draws of the whole sprite.
    void trimKeepsEveryVisiblePixel() {
        QFETCH(QRect, filled);
        QFETCH(QPoint, at);
        QImage sprite(9, 5, QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        for (int y = filled.top(); y <= filled.bottom(); ++y)
            for (int x = filled.left(); x <= filled.right(); ++x)
                sprite.setPixel(x, y, qPremultiply(qRgba(200, 25 * x, 50 * y, x % 3 ? 100 + 17 * x : 255)));
        const PixelCanvas::Trimmed trimmed = PixelCanvas::trim(sprite);
        QCOMPARE(trimmed.image.isNull(), filled.isEmpty());
        auto draw = [&](bool trim) {
            QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(10, 120, 90));
            QPainter painter(&image);
            if (!trim)
                painter.drawImage(at, sprite);
            else if (!trimmed.image.isNull())
                PixelCanvas(painter).stamp(trimmed, at.x() + trimmed.x, at.y() + trimmed.y);
            painter.end();
            return image;
        };
        QCOMPARE(largestDifference(draw(true), draw(false)), 0);
        if (!filled.isEmpty())
            QCOMPARE(trimmed.image.size(), filled.size());
    }

    void stripesLeaveNoSeams_data() {
        QTest::addColumn<int>("stripes");
        for (const int stripes : {2, 3, 7})
            QTest::newRow(QByteArray::number(stripes).constData()) << stripes;
    }
    // Antialiased stripes drawn concurrently, each painted a little wider than its columns, must join
    // without seams: not one step of coverage apart from the picture painted as one stripe.
    void stripesLeaveNoSeams() {
        QFETCH(int, stripes);
        const ReducedSeries a = noisyReduction(130, 1), b = noisyReduction(130, 2);
        const SeriesStyle first{QColor(30, 90, 200), 2, true, MarkerShape::Circle, {4, 4}, true};
        const SeriesStyle second{QColor(200, 90, 30, 180), 2, true, MarkerShape::Triangle, {4, 4}, true};
        auto paint = [&](QPainter& p) {
            paintReduced(p, a, true, first);
            paintReduced(p, b, true, second);
        };
        const SeriesLayer::Key key{1, QRect(0, 0, 120, 90), {}, {}, true};
        auto draw = [&](int count) {
            SeriesLayer layer;
            layer.paint(key, paint, count);
            QImage image = background(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            layer.composite(painter);
            painter.end();
            return image;
        };
        QCOMPARE(largestDifference(draw(stripes), draw(1)), 0);
    }

    void layerFollowsChanges_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("colour") << 0;
        QTest::newRow("horizontal range") << 1;
        QTest::newRow("vertical range") << 2;
        QTest::newRow("line width") << 3;
        QTest::newRow("markers hidden") << 4;
        QTest::newRow("data") << 5;
        QTest::newRow("series inactive") << 6;
        QTest::newRow("antialiasing off") << 7;
    }
    // A chart drawn once and then changed must draw what a new chart in the changed state draws:
    // the cached series layer may never show the old picture.
    void layerFollowsChanges() {
        QFETCH(int, change);
        const std::function<void(PlotChart&)> changes[] = {
            [](PlotChart& c) { c.series()[0]->setColor(QColor(10, 10, 240)); },
            [](PlotChart& c) { c.horizontalAxis(0)->setRange(20, 60); },
            [](PlotChart& c) { c.verticalAxis()->setRange(-3, 8); },
            [](PlotChart& c) { c.series()[1]->setLineWidth(5); },
            [](PlotChart& c) { c.series()[0]->setMarkersVisible(false); },
            [](PlotChart& c) {
                c.series()[1]->setData(std::vector<double>{10, 50, 90}, {-5, 5, -5});
            },
            [](PlotChart& c) { c.series()[0]->setActive(false); },
            [](PlotChart& c) { c.setAntialiased(false); },
        };
        PlotChart reused;
        fillChart(reused);
        ChartRenderer renderer;
        const QImage before = picture(reused, renderer);
        changes[change](reused);
        const QImage after = picture(reused, renderer);
        PlotChart fresh;
        fillChart(fresh);
        changes[change](fresh);
        const QImage expected = picture(fresh);
        QVERIFY(largestDifference(before, expected) > 0);
        QCOMPARE(largestDifference(after, expected), 0);
    }

    void panDrawsWhatAFreshChartDraws_data() {
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("sparse");
        for (const int shift : {-16, -1, 3, 260, 400})
            for (const bool sparse : {false, true})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1 px, %2").arg(shift).arg(sparse ? "sparse" : "dense")))
                    << shift << sparse;
    }
    // A pan by whole pixels moves what the cached series layer keeps and paints only the columns it
    // brings in: the picture must be the one a chart opened at the new view draws, but for the one step
    // that antialiased coverage may round apart at a stripe's clip edge. Dense noise with gaps (column
    // extents, crowded markers) and sparse points (long joins across the columns kept), a view that
    // runs off the data's end, and a pan too long to keep anything.
    void panDrawsWhatAFreshChartDraws() {
        QFETCH(int, shift);
        QFETCH(bool, sparse);
        const auto fill = [&](PlotChart& chart) {
            chart.legend()->setVisible(false);
            chart.verticalAxis()->setRange(-12, 12);
            std::mt19937 random(3);
            std::normal_distribution<double> noise(0, 2);
            const int points = sparse ? 90 : 20'000;
            for (int k = 0; k < 2; ++k) {
                std::vector<double> x, y;
                for (int i = 0; i < points; ++i) {
                    x.push_back(i * 100.0 / points);
                    y.push_back(i % 997 < 9 ? NAN : std::sin(i * 6.0 / points + k) * 5 + noise(random));
                }
                PlotSeries* s = chart.addSeries(SeriesKind::Time);
                s->setColor(k ? QColor(20, 160, 40) : QColor(40, 60, 210, 200));
                s->setMarkerShape(k ? MarkerShape::Circle : MarkerShape::Triangle);
                s->setData(x, y);
            }
        };
        // The panned chart keeps its renderer from frame to frame, as its widget does.
        const auto render = [](ChartRenderer& renderer, PlotChart& chart) {
            QImage image(700, 300, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            renderer.render(chart, painter, image.rect());
            return image;
        };
        ChartRenderer pannedRenderer, freshRenderer;
        PlotChart panned;
        fill(panned);
        panned.horizontalAxis(0)->setRange(20, 90);
        const QImage before = render(pannedRenderer, panned);
        const PixelMapping map = horizontalMapping(panned, layoutChart(panned, QRect(0, 0, 700, 300)), 0);
        const double by = -shift / map.scale; // the range moves the other way: the picture moves by shift
        panned.horizontalAxis(0)->setRange(20 + by, 90 + by);
        const QImage after = render(pannedRenderer, panned);
        PlotChart fresh;
        fill(fresh);
        fresh.horizontalAxis(0)->setRange(20 + by, 90 + by);
        const QImage expected = render(freshRenderer, fresh);
        QVERIFY(largestDifference(before, expected) > 1);
        QCOMPARE(largestDifference(after, expected), 0);
    }

    void zoomOfLongSeriesDrawsWhatAFreshChartDraws_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("into a part") << 30.0 << 45.0;
        QTest::newRow("out to the whole") << -5.0 << 105.0;
        QTest::newRow("into a few points") << 50.0 << 50.05;
    }
    // Series long enough that a frame reduces them on other threads while the window thread paints
    // what lies beneath them: every view draws the picture a chart opened at that view draws.
    void zoomOfLongSeriesDrawsWhatAFreshChartDraws() {
        QFETCH(double, from);
        QFETCH(double, to);
        const auto fill = [](PlotChart& chart) {
            chart.legend()->setVisible(false);
            chart.verticalAxis()->setRange(-12, 12);
            std::mt19937 random(5);
            std::normal_distribution<double> noise(0, 2);
            const int points = 90'000;
            for (int k = 0; k < 3; ++k) {
                std::vector<double> x, y;
                for (int i = 0; i < points; ++i) {
                    x.push_back(i * 100.0 / points);
                    y.push_back(i % 7919 < 5 ? NAN : std::sin(i * 9.0 / points + k) * 5 + noise(random));
                }
                PlotSeries* s = chart.addSeries(SeriesKind::Time);
                s->setColor(QColor::fromHsv(k * 100, 200, 190, k == 1 ? 170 : 255));
                s->setMarkerShape(MarkerShape(k + 1));
                s->setData(x, y);
            }
            chart.addBand(chart.verticalAxis())->setRange(-3, 3);
        };
        PlotChart zoomed;
        fill(zoomed);
        zoomed.horizontalAxis(0)->setRange(10, 80);
        ChartRenderer renderer;
        const QImage before = picture(zoomed, renderer);
        zoomed.horizontalAxis(0)->setRange(from, to);
        const QImage after = picture(zoomed, renderer);
        PlotChart fresh;
        fill(fresh);
        fresh.horizontalAxis(0)->setRange(from, to);
        const QImage expected = picture(fresh);
        QVERIFY(largestDifference(before, expected) > 0);
        QCOMPARE(largestDifference(after, expected), 0);
    }

    // Repainting an unchanged chart (as hover does) shows the same picture, from the cache.
    void unchangedChartRepaintsTheSame() {
        PlotChart chart;
        fillChart(chart);
        ChartRenderer renderer;
        const QImage first = picture(chart, renderer);
        QCOMPARE(largestDifference(picture(chart, renderer), first), 0);
    }

    // Two charts changed as often count to the same generation: a renderer handed the second one after
    // the first draws the second, not the first one's kept picture.
    void rendererTakenToAnotherChartDrawsThatChart() {
        PlotChart red, blue;
        fillChart(red);
        fillChart(blue);
        red.series()[0]->setColor(QColor(240, 10, 10));
        blue.series()[0]->setColor(QColor(10, 10, 240));
        QCOMPARE(red.generation(), blue.generation());
        ChartRenderer renderer;
        const QImage first = picture(red, renderer);
        const QImage second = picture(blue, renderer);
        QVERIFY(largestDifference(first, second) > 0);
        QCOMPARE(largestDifference(second, picture(blue)), 0);
    }
};

QTEST_MAIN(LayerTest)
#include "test_layer.moc"
