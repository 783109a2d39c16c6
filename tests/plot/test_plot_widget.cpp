/*
 * Qt Test cases drive a PlotWidget with simulated mouse input and timers, then check the results
 * against the chart's own layout and rendering functions. Fixture builds a shown 600x400 widget
 * holding one time series. It turns data values into pixels with layoutChart and the axis
 * mappings, so drags and hovers land on known values. The data-driven tests pair a _data slot that
 * adds rows with a slot that reads them by QFETCH.
 */
#include "plot/ChartRenderer.h"
#include "plot/PlotTime.h"
#include "plot/PlotWidget.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A time chart with one series from (0, 0) to (100, 10) on automatic axes.
struct Fixture {
    PlotWidget widget;
    PlotSeries* series;

    // The vertical axis is fixed at -20..20 while the horizontal one is automatic. The tests read
    // automatic ranges only after a repaint, so the repaint here is what makes the horizontal axis
    // span 0..100 before any test looks at it.
    Fixture() {
        widget.resize(600, 400);
        widget.chart().legend()->setVisible(false);
        widget.chart().horizontalAxis(0)->setAutomatic(true);
        widget.chart().verticalAxis()->setRange(-20, 20);
        series = widget.chart().addSeries(SeriesKind::Time);
        std::vector<double> x, y;
        for (int i = 0; i <= 100; ++i) {
            x.push_back(i);
            y.push_back(i / 10.0);
        }
        series->setData(x, y);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.repaint();
    }
    // The layout is recomputed on each call, so the rectangle always matches the chart's current
    // state. Index 0 is the area of horizontal axis 0.
    QRect area() const { return layoutChart(widget.chart(), widget.rect()).areaRects[0]; }
    // The mapping is built from the axes' current ranges. After a zoom the same value maps to a
    // different pixel, so callers must call this after the zoom, not before it.
    QPoint pixelOf(double x, double y) const {
        const PlotLayout layout = layoutChart(widget.chart(), widget.rect());
        return QPoint(horizontalMapping(widget.chart(), layout, 0).toPixel(x),
                      verticalMapping(widget.chart(), layout).toPixel(y));
    }
    // The move to the midpoint makes the widget see motion between press and release, not only a
    // jump to the end point.
    void drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(&widget, button, {}, from);
        QTest::mouseMove(&widget, (from + to) / 2);
        QTest::mouseMove(&widget, to);
        QTest::mouseRelease(&widget, button, {}, to);
    }
};

} // namespace

class PlotWidgetTest : public QObject {
    Q_OBJECT
private slots:
    // In each row the new value would cross the axis's other end: 30 is above the maximum of 25,
    // and -30 is below the minimum of -25.
    void invertedRangeRefused_data() {
        QTest::addColumn<bool>("settingMinimum");
        QTest::addColumn<double>("value");
        QTest::newRow("minimum above maximum") << true << 30.0;
        QTest::newRow("maximum below minimum") << false << -30.0;
    }
    void invertedRangeRefused() {
        QFETCH(bool, settingMinimum);
        QFETCH(double, value);
        PlotAxis axis(Qt::Vertical);
        QVERIFY(axis.setRange(-25, 25));
        // A refused setter must return false, emit rangeRefused exactly once with the fixed
        // message, and leave both ends as they were.
        QSignalSpy refused(&axis, &PlotAxis::rangeRefused);
        QVERIFY(!(settingMinimum ? axis.setMinimum(value) : axis.setMaximum(value)));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toString(), PlotAxis::invertedRangeMessage());
        QCOMPARE(axis.minimum(), -25.0);
        QCOMPARE(axis.maximum(), 25.0);
        QVERIFY(axis.setMinimum(25)); // equal ends are allowed
    }

    // Automatic axes follow the data until the user zooms; undo brings both back.
    void zoomPanAndUndo() {
        // Dragging from (20, 10) to (60, -10) should zoom to that rectangle. The tolerance of 0.5
        // allows for the rounding of data to whole pixels.
        Fixture f;
        PlotAxis* x = f.widget.chart().horizontalAxis(0);
        QCOMPARE(x->minimum(), 0.0);
        QCOMPARE(x->maximum(), 100.0);
        QSignalSpy zoomed(&f.widget, &PlotWidget::zoomed);
        QSignalSpy undone(&f.widget, &PlotWidget::zoomUndone);
        QSignalSpy panned(&f.widget, &PlotWidget::panned);

        f.drag(Qt::LeftButton, f.pixelOf(20, 10), f.pixelOf(60, -10));
        QCOMPARE(zoomed.count(), 1);
        QVERIFY(!x->isAutomatic());
        QVERIFY(std::abs(x->minimum() - 20) < 0.5 && std::abs(x->maximum() - 60) < 0.5);
        QVERIFY(std::abs(f.widget.chart().verticalAxis()->maximum() - 10) < 0.5);

        // New data no longer moves a zoomed axis.
        f.series->setData(std::vector<double>{0, 500}, std::vector<double>{0, 1});
        // The data now reach x = 500, but the maximum stays near 60 because the zoom turned off
        // automatic mode.
        f.widget.repaint();
        QVERIFY(x->maximum() < 100);

        // Right-button dragging pans. Moving the contents 50 px to the left shows later x values,
        // so the minimum must grow.
        const double before = x->minimum();
        const QPoint centre = f.area().center();
        f.drag(Qt::RightButton, centre, centre + QPoint(-50, 0)); // drag left: view moves right
        QVERIFY(panned.count() >= 1);
        QVERIFY(x->minimum() > before);

        // A left drag toward the upper left, negative on both axes, counts as undo rather than
        // zoom. It restores automatic mode, and the next repaint fits the axis to the 0..500 data.
        f.drag(Qt::LeftButton, centre, centre - QPoint(60, 60));
        QCOMPARE(undone.count(), 1);
        QVERIFY(x->isAutomatic());
        f.widget.repaint();
        QCOMPARE(x->maximum(), 500.0); // following the data again
    }

    // The offset is where the part's top-left corner lands in the target image. The part is given
    // in widget coordinates.
    void widgetPaintsItsChartsPicture_data() {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QRect>("part");
        QTest::newRow("at the corner") << QPoint(0, 0) << QRect(0, 0, 600, 400);
        QTest::newRow("inside a larger picture") << QPoint(17, 9) << QRect(0, 0, 600, 400);
        QTest::newRow("only partly to paint") << QPoint(17, 9) << QRect(150, 80, 260, 200);
    }
    // A widget paints into its window's opaque backing store, redirected there at its place and only
    // where the window lets it (another window may cover the rest): its picture (series blended in
    // straight into that store) is the one its chart renders onto a plain image of the same kind, at
    // the same place, and nothing beyond.
    void widgetPaintsItsChartsPicture() {
        QFETCH(QPoint, offset);
        QFETCH(QRect, part);
        Fixture f;
        // The alpha of 140 makes the series blend with what lies under it. The sine wave with a
        // sawtooth added, over 3001 points, gives many crossing, antialiased segments.
        PlotSeries* glass = f.widget.chart().addSeries(SeriesKind::Time);
        glass->setColor(QColor(200, 40, 30, 140));
        std::vector<double> x, y;
        for (int i = 0; i <= 3000; ++i) {
            x.push_back(i / 30.0);
            y.push_back(std::sin(i / 40.0) * 12 + (i % 7) * 0.8);
        }
        glass->setData(x, y);
        // The image is 40x30 larger than the widget, so shifting by the offset still keeps the
        // widget inside it.
        const QSize size = f.widget.size() + QSize(40, 30);
        QImage painted(size, QImage::Format_RGB32);
        painted.fill(Qt::gray);
        // The widget, as its window paints it: the part's corner lands at the offset.
        static_cast<QWidget&>(f.widget).render(&painted, offset, QRegion(part));
        // For example, an offset of (17, 9) with a part at (150, 80) gives a shift of (-133, -71).
        // Widget point (150, 80) then lands at (17, 9), where render put it.
        const QPoint shift = offset - part.topLeft();
        QImage whole(size, QImage::Format_RGB32);
        QPainter painter(&whole);
        painter.translate(shift);
        renderChart(f.widget.chart(), painter, f.widget.rect());
        painter.end();
        // Only the shifted part is copied onto gray, so anything the widget drew outside that
        // region would make the comparison fail.
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(Qt::gray);
        QPainter(&expected).drawImage(part.translated(shift), whole, part.translated(shift));
        QCOMPARE(painted, expected);
    }

    void bandEdgeDrag_data() {
        QTest::addColumn<bool>("startEdge");
        QTest::newRow("start edge") << true;
        QTest::newRow("end edge") << false;
    }
    void bandEdgeDrag() {
        QFETCH(bool, startEdge);
        Fixture f;
        // setRange(5, -5) makes the start the upper value. Dragging the start moves 5 to 12, and
        // dragging the end moves -5 to -3, while the other edge must stay exactly as it was.
        ColorBand* band = f.widget.chart().addBand(f.widget.chart().verticalAxis());
        band->setRange(5, -5);
        f.widget.repaint();
        QSignalSpy resized(band, &ColorBand::resized);
        const double grabbed = startEdge ? 5 : -5;
        const double target = startEdge ? 12 : -3;
        f.drag(Qt::LeftButton, f.pixelOf(50, grabbed), f.pixelOf(50, target));
        QCOMPARE(resized.count(), 1);
        const double moved = startEdge ? band->start() : band->end();
        const double kept = startEdge ? band->end() : band->start();
        // A tolerance of 0.2 allows for the pixel rounding of the drop point. The failure message
        // prints the value actually reached.
        QVERIFY2(std::abs(moved - target) < 0.2, qPrintable(QString::number(moved)));
        QCOMPARE(kept, startEdge ? -5.0 : 5.0);
        QVERIFY(f.widget.chart().horizontalAxis(0)->isAutomatic()); // a band drag is no zoom

        band->setActive(false); // inactive bands cannot be picked up
        // The drag begins on the edge's new position, so only setActive(false) can explain why no
        // resized signal follows.
        f.drag(Qt::LeftButton, f.pixelOf(50, moved), f.pixelOf(50, 0));
        QCOMPARE(resized.count(), 1);
    }

    void legendScrolls() {
        PlotWidget widget;
        // At 220 px tall, 30 entries cannot all fit, so the layout must keep fewer visible rows
        // and provide a scroll bar.
        widget.resize(500, 220);
        PlotLegend* legend = widget.chart().legend();
        legend->setTitle(QStringLiteral("List"));
        for (int i = 0; i < 30; ++i)
            widget.chart().addSeries(SeriesKind::Time)->setTitle(QStringLiteral("S%1").arg(i));
        const PlotLayout layout = layoutChart(widget.chart(), widget.rect());
        QVERIFY(layout.legendVisibleRows > 0 && layout.legendVisibleRows < 30);
        QVERIFY(!layout.legendScrollBar.isEmpty());
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QSignalSpy scrolled(legend, &PlotLegend::scrolled);
        const QRect bar = layout.legendScrollBar;
        // A click just above the bar's bottom pages down by one screen: with 8 visible rows, the
        // first entry becomes 8.
        QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(bar.center().x(), bar.bottom() - 2));
        QCOMPARE(legend->firstVisibleEntry(), layout.legendVisibleRows);
        // Ten more pages would pass the end, so the first entry stops where the last page ends
        // exactly at entry 30.
        for (int i = 0; i < 10; ++i)
            QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(bar.center().x(), bar.bottom() - 2));
        const PlotLayout end = layoutChart(widget.chart(), widget.rect());
        QCOMPARE(end.legendFirstEntry + end.legendVisibleRows, 30); // stops at the last entry
        // A click near the top pages back one screen: 30 - rows, then minus rows again, which
        // gives 30 - 2 * rows.
        QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(bar.center().x(), bar.top() + 2));
        QCOMPARE(legend->firstVisibleEntry(), 30 - 2 * end.legendVisibleRows);
        QVERIFY(scrolled.count() >= 2);
        // Entries that fit show no bar unless it is asked for.
        PlotWidget few;
        few.resize(500, 400);
        few.chart().addSeries(SeriesKind::Time)->setTitle(QStringLiteral("one"));
        QVERIFY(layoutChart(few.chart(), few.rect()).legendScrollBar.isEmpty());
        few.chart().legend()->setScrollBarAlwaysVisible(true);
        QVERIFY(!layoutChart(few.chart(), few.rect()).legendScrollBar.isEmpty());
    }

    void marksTipShowsThenHides() {
        Fixture f;
        // The tip appears 30 ms after the hover and disappears 60 ms after that. QTRY_COMPARE
        // polls until each state is reached or it times out.
        f.widget.setTipDelays(30, 60);
        // The pointer rests a few pixels off the point at x = 40, so the tip must find the nearest
        // data point rather than need an exact hit.
        QTest::mouseMove(&f.widget, f.pixelOf(40, 4) + QPoint(2, 1));
        QCOMPARE(f.widget.tipText(), QString()); // not before the delay
        QTRY_COMPARE(f.widget.tipText(), QStringLiteral("40, 4"));
        QTRY_COMPARE(f.widget.tipText(), QString());
        QCOMPARE(PlotWidget().tipDelay(), 300);
        QCOMPARE(PlotWidget().tipDuration(), 3000);
    }

    // The default tip names the series, shows time as a date and the value with 6 significant digits;
    // a window's formatter replaces all of it.
    void tipTextDefaultAndFormatter() {
        Fixture f;
        PlotChart& chart = f.widget.chart();
        f.series->setTitle(QStringLiteral("S-1"));
        const double x = plotTime(QDateTime(QDate(2024, 5, 1), QTime(12, 30)));
        // In numeric scale, 3.14159265358 becomes 3.14159 (6 significant digits). In DateTime
        // scale, the plotTime value is printed back as its date and 1234.56789 becomes 1234.57.
        QCOMPARE(chart.tipText(*f.series, 40, 3.14159265358), QStringLiteral("S-1\n40, 3.14159"));
        chart.horizontalAxis(0)->setScale(AxisScale::DateTime);
        QCOMPARE(chart.tipText(*f.series, x, 1234.56789),
                 QStringLiteral("S-1\n2024-05-01 12:30:00, 1234.57"));
        chart.horizontalAxis(0)->setScale(AxisScale::Numeric);
        chart.setTipFormatter([](const PlotSeries& s, double hx, double vy) {
            return s.title() + QStringLiteral(": ") + QString::number(hx) + QStringLiteral(" / ") +
                   QString::number(vy, 'f', 1) + QStringLiteral(" mm");
        });
        // The long duration keeps the tip visible while QTRY_COMPARE waits for the formatter's
        // text.
        f.widget.setTipDelays(10, 10'000);
        f.widget.repaint();
        QTest::mouseMove(&f.widget, f.pixelOf(40, 4) + QPoint(1, 2));
        QTRY_COMPARE(f.widget.tipText(), QStringLiteral("S-1: 40 / 4.0 mm"));
    }
};

// QTEST_MAIN creates the application object needed for widgets and runs every private slot. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PlotWidgetTest)
#include "test_plot_widget.moc"
