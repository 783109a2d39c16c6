#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointF>
#include <QString>

// The list of series shown in the legend: beside the plot (shrinking it), or as an overlay at a fixed
// place over the plot. When its entries do not fit, a scroll bar pages through them.
class PlotLegend : public QObject {
    Q_OBJECT
public:
    explicit PlotLegend(QObject* parent = nullptr);

    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);
    QColor textColor() const { return text_; }
    void setTextColor(const QColor& color);
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    int symbolSize() const { return symbolSize_; }
    void setSymbolSize(int pixels);

    // Overlay: top-left corner at position (percent of the chart's width and height), drawn over the
    // plot with the given transparency (0-100 %) and without shrinking it.
    bool isOverlay() const { return overlay_; }
    QPointF overlayPosition() const { return position_; }
    int transparency() const { return transparency_; }
    void setOverlay(bool overlay, QPointF positionPercent = {}, int transparencyPercent = 0);

    // Whether the scroll bar shows even when every entry fits.
    bool scrollBarAlwaysVisible() const { return alwaysScroll_; }
    void setScrollBarAlwaysVisible(bool always);
    // Index of the first entry shown; the chart clamps it to what can be scrolled.
    int firstVisibleEntry() const { return first_; }
    void setFirstVisibleEntry(int index);

signals:
    void changed();
    void scrolled(int firstVisibleEntry);

private:
    bool visible_ = true;
    QString title_;
    QColor background_{255, 255, 225};
    QColor text_{0, 0, 100};
    QFont font_;
    int symbolSize_ = 10;
    bool overlay_ = false;
    QPointF position_;
    int transparency_ = 0;
    bool alwaysScroll_ = false;
    int first_ = 0;
};
