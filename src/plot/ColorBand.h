#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class PlotAxis;

// A shaded span of one axis between a start and an end value (alarm limits). Its two edges are dotted
// lines that the user can drag; the window hears resized() after each drag and keeps its fields in step.
class ColorBand : public QObject {
    Q_OBJECT
public:
    explicit ColorBand(PlotAxis* axis, QObject* parent = nullptr);

    PlotAxis* axis() const { return axis_; }
    double start() const { return start_; }
    double end() const { return end_; }
    void setStart(double value);
    void setEnd(double value);
    void setRange(double start, double end);

    // Fill colour including its alpha (95 % transparency = alpha 13).
    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& color);
    QColor edgeColor() const { return edge_; }
    void setEdgeColor(const QColor& color);
    // The stroke of the edge lines: a dotted hairline unless set, so fixed lines can look unlike a band
    // that is dragged.
    Qt::PenStyle edgeStyle() const { return edgeStyle_; }
    int edgeWidth() const { return edgeWidth_; }
    void setEdgeStroke(Qt::PenStyle style, int width);
    // Texts written along the start and the end line (empty: none), in the edge colour.
    QString startLabel() const { return startLabel_; }
    QString endLabel() const { return endLabel_; }
    void setEdgeLabels(const QString& start, const QString& end);
    // Inactive bands are neither drawn nor draggable (e.g. while printing).
    bool isActive() const { return active_; }
    void setActive(bool active);
    bool edgesDraggable() const { return draggable_; }
    void setEdgesDraggable(bool draggable);

    enum class Edge { None, Start, End };

signals:
    void changed();
    // While an edge follows the mouse.
    void edgeMoved(ColorBand::Edge edge);
    // After the mouse released a dragged edge.
    void resized();

private:
    friend class PlotWidget;
    void emitDragged(Edge edge, bool finished);

    PlotAxis* axis_;
    double start_ = 0;
    double end_ = 0;
    QColor fill_{255, 0, 0, 13};
    QColor edge_{Qt::red};
    Qt::PenStyle edgeStyle_ = Qt::DotLine;
    int edgeWidth_ = 1;
    QString startLabel_;
    QString endLabel_;
    bool active_ = true;
    bool draggable_ = true;
};
