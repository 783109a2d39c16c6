#pragma once

#include "plot/ColorBand.h"
#include "plot/PlotAxis.h"
#include "plot/PlotLegend.h"
#include "plot/PlotSeries.h"

#include <cstdint>
#include <functional>
#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QRect>
#include <vector>

// The text of the marks tip for point (x, y) of a series (x horizontal, y vertical, in axis units).
using TipFormatter = std::function<QString(const PlotSeries& series, double x, double y)>;

// The whole chart as data: title, one shared vertical axis, one or more plot areas side by side with
// their own horizontal axes, series, colour bands and the legend. It knows nothing of drawing:
// layoutChart (ChartLayout.h) places it and ChartRenderer draws it onto any QPainter (screen, image,
// printer, SVG, PDF); PlotWidget adds the mouse on top.
class PlotChart : public QObject {
    Q_OBJECT
public:
    explicit PlotChart(QObject* parent = nullptr);
    ~PlotChart() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QFont titleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font);
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& color);
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);
    QColor plotBackgroundColor() const { return plotBackground_; }
    void setPlotBackgroundColor(const QColor& color);
    // Extra room (pixels) around everything, e.g. the bottom margin of a profile chart.
    QMargins margins() const { return margins_; }
    void setMargins(const QMargins& margins);
    // Page margins in percent of the page (left, top, right, bottom) and whether printing keeps the
    // chart's proportions or stretches it to the margins.
    QMarginsF printMargins() const { return printMargins_; }
    bool printProportional() const { return printProportional_; }
    void setPrintMargins(const QMarginsF& percent, bool proportional);
    // The page orientation a print preview starts with.
    QPageLayout::Orientation printOrientation() const { return printOrientation_; }
    void setPrintOrientation(QPageLayout::Orientation orientation) { printOrientation_ = orientation; }

    bool antialiased() const { return antialiased_; }
    void setAntialiased(bool on);
    // Off draws every point (the reference picture); on draws the per-pixel reduction.
    bool dataReduction() const { return reduction_; }
    void setDataReduction(bool on);

    PlotAxis* verticalAxis() const { return vertical_; }
    int areaCount() const { return int(horizontal_.size()); }
    PlotAxis* horizontalAxis(int area) const;
    // Adds a plot area with its own horizontal axis over the given part of the width; returns its index.
    int addArea(double startFraction, double endFraction);

    PlotSeries* addSeries(SeriesKind kind, int area = 0);
    void removeSeries(PlotSeries* series);
    void clearSeries();
    const std::vector<PlotSeries*>& series() const { return series_; }

    ColorBand* addBand(PlotAxis* axis);
    const std::vector<ColorBand*>& bands() const { return bands_; }

    PlotLegend* legend() const { return legend_; }

    // Automatic axes take the span of their active series; called before every draw.
    void updateAutomaticRanges();
    // Sets an axis (the vertical one or an area's horizontal one) to the extent of its active series'
    // data, widened by marginFraction of that extent on both sides; a single value gets +-1. Ends the
    // axis' automatic range. False (and no change) when the axis has no data.
    bool fitToData(PlotAxis* axis, double marginFraction = 0.05);
    // The extent of the active series' data along an axis; false when there is none.
    bool dataExtent(const PlotAxis* axis, double& minimum, double& maximum) const;

    // Counts every change of the chart (data, style, axes): kept pictures of it are redrawn when it
    // moves on.
    std::uint64_t generation() const { return generation_; }

    // The data as comma-separated text: one block per series with its title and its points.
    QString toCsv() const;

    // The marks tip of a point: the formatter's text, or by default the series' title, then x (as
    // date-time on a time axis) and the value with at most 6 significant digits.
    void setTipFormatter(TipFormatter formatter);
    QString tipText(const PlotSeries& series, double x, double y) const;
    QString defaultTipText(const PlotSeries& series, double x, double y) const;

signals:
    void changed();

private:
    QString title_;
    QFont titleFont_;
    QColor titleColor_ = Qt::black;
    QColor background_{Qt::white};
    QColor plotBackground_{Qt::white};
    QMargins margins_{8, 8, 8, 8};
    QMarginsF printMargins_{15, 8, 15, 8};
    bool printProportional_ = true;
    QPageLayout::Orientation printOrientation_ = QPageLayout::Portrait;
    bool antialiased_ = true;
    bool reduction_ = true;
    PlotAxis* vertical_;
    std::vector<PlotAxis*> horizontal_;
    std::vector<PlotSeries*> series_;
    std::vector<ColorBand*> bands_;
    PlotLegend* legend_;
    std::uint64_t generation_ = 0;
    TipFormatter tipFormatter_;
};
