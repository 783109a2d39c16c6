#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

// How an axis turns values into labels: plain numbers, or plot time (PlotTime.h) shown as dates.
enum class AxisScale { Numeric, DateTime };

// One axis of a chart: its range (manual, or automatic from the data until the user zooms or pans), its
// ticks and its look. Horizontal axes also carry the fraction of the chart width their plot area takes,
// which is how two areas sit side by side over one vertical axis.
class PlotAxis : public QObject {
    Q_OBJECT
public:
    explicit PlotAxis(Qt::Orientation orientation, QObject* parent = nullptr);

    Qt::Orientation orientation() const { return orientation_; }

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    // Set from a window's fields: a minimum above the maximum (or the reverse) is refused, the axis keeps
    // its range and rangeRefused carries the message the window shows. Setting a range ends automatic.
    bool setMinimum(double value);
    bool setMaximum(double value);
    bool setRange(double minimum, double maximum);

    // Automatic axes take the span of their active series at every draw.
    bool isAutomatic() const { return automatic_; }
    void setAutomatic(bool automatic);

    // Range changes by the chart itself (automatic span, zoom, pan): never refused.
    void setViewRange(double minimum, double maximum);
    // An automatic axis that no data has spanned yet, nor anyone set: its range is a placeholder, and
    // labels for it would show made-up values (the clock's zero on a time axis).
    bool awaitsData() const { return automatic_ && !ranged_; }

    AxisScale scale() const { return scale_; }
    void setScale(AxisScale scale);
    // QDateTime pattern of time labels, e.g. "MM-dd hh:mm:ss"; twoLines puts the date above the time.
    QString labelFormat() const { return labelFormat_; }
    bool labelsOnTwoLines() const { return twoLines_; }
    void setLabelFormat(const QString& pattern, bool twoLines);

    // 0 = nice automatic ticks; otherwise labels at multiples of increment with minorTicks between.
    double increment() const { return increment_; }
    int minorTickCount() const { return minorTicks_; }
    void setIncrement(double increment, int minorTicks);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QFont titleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font);
    QFont labelFont() const { return labelFont_; }
    void setLabelFont(const QFont& font);
    QColor lineColor() const { return lineColor_; }
    void setLineColor(const QColor& color);
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    bool gridVisible() const { return grid_; }
    // Centred grid lines fall half-way between labels instead of on them.
    bool gridCentred() const { return gridCentred_; }
    void setGrid(bool visible, bool centred = false);
    int tickLength() const { return tickLength_; }
    void setTickLength(int pixels);

    // Horizontal axes: the part of the chart width (0..1) their plot area covers, e.g. 0-0.47 and 0.53-1.
    double startFraction() const { return start_; }
    double endFraction() const { return end_; }
    void setPlacement(double startFraction, double endFraction);

    // The message given when a range setting is refused.
    static QString invertedRangeMessage();

signals:
    void rangeRefused(const QString& message);
    void changed();

private:
    Qt::Orientation orientation_;
    double minimum_ = 0;
    double maximum_ = 1;
    bool automatic_ = false;
    bool ranged_ = false; // a range was set or spanned at least once
    AxisScale scale_ = AxisScale::Numeric;
    QString labelFormat_ = QStringLiteral("yyyy-MM-dd hh:mm");
    bool twoLines_ = false;
    double increment_ = 0;
    int minorTicks_ = 0;
    QString title_;
    QFont titleFont_;
    QFont labelFont_;
    QColor lineColor_ = Qt::black;
    bool visible_ = true;
    bool grid_ = true;
    bool gridCentred_ = false;
    int tickLength_ = 4;
    double start_ = 0;
    double end_ = 1;
};
