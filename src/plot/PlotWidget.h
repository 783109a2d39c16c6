#pragma once

#include "plot/ChartRenderer.h"
#include "plot/PlotChart.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <vector>

class QPrinter;
class UserDialogs;

// The chart on screen: draws a PlotChart and gives it the mouse. Left-drag towards the lower right
// zooms to the dotted rectangle, towards the upper left undoes every zoom; right-drag pans; band edges
// drag; hovering a point shows its values (marks tip); the wheel or a click on the bar scrolls the legend.
class PlotWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlotWidget(QWidget* parent = nullptr);

    PlotChart& chart() { return *chart_; }
    const PlotChart& chart() const { return *chart_; }

    // Draws the chart into any painter: screen, printer, image, SVG or PDF.
    void render(QPainter& painter, const QRect& target);

    // Zoom to value ranges of one area (as a mouse zoom does) and back.
    void zoomTo(int area, double xMin, double xMax, double yMin, double yMax);
    void undoZoom();
    // Moves the view of one area by a number of pixels (as a mouse pan does).
    void panBy(int area, QPoint pixels);

    // Marks tip delays (ms): shown after hovering this long, hidden this long after showing.
    int tipDelay() const { return tipShow_.interval(); }
    int tipDuration() const { return tipHide_.interval(); }
    void setTipDelays(int showAfterMs, int hideAfterMs);
    // The text of the tip on screen, empty when none (for windows and tests).
    QString tipText() const { return tipVisible_ ? tipText_ : QString(); }

    // Runs the print preview (through the application's dialogs) with the chart's print margins.
    void printPreview(UserDialogs& dialogs, const QString& title);
    // Paints the chart on a printer page within the chart's print margins.
    void paintPage(QPrinter& printer);
    // The same on any device: page is the printable rectangle in device pixels of the given resolution
    // (dots per inch); the chart is laid out at screen scale and scaled up to it.
    void paintOnPage(QPainter& painter, const QRect& page, int resolution);

signals:
    void zoomed();
    void zoomUndone();
    void panned();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct AxisState {
        double minimum, maximum;
        bool automatic;
    };
    std::vector<AxisState> saveAxes() const;
    void restoreAxes(const std::vector<AxisState>& state);
    int areaAt(QPoint pos) const;
    // The band edge under pos, if any.
    bool bandEdgeAt(QPoint pos, ColorBand*& band, ColorBand::Edge& edge, int& area) const;
    void moveBandEdge(QPoint pos);
    void hover(QPoint pos);
    void showTip();

    PlotChart* chart_;
    ChartRenderer renderer_;
    PlotLayout layout_;

    enum class Drag { None, Zoom, Pan, BandEdge };
    Drag drag_ = Drag::None;
    QPoint pressPos_;
    QPoint lastPos_;
    int dragArea_ = -1;
    ColorBand* dragBand_ = nullptr;
    ColorBand::Edge dragEdge_ = ColorBand::Edge::None;
    std::vector<AxisState> beforeZoom_; // axes before the first zoom or pan, restored by undo

    QTimer tipShow_;
    QTimer tipHide_;
    QPoint tipAnchor_;
    QString tipText_;
    QString pendingTipText_;
    QPoint pendingTipAnchor_;
    bool tipVisible_ = false;
};
