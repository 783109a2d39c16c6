#pragma once

#include "plot/PixelReduction.h"
#include "plot/SeriesData.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <QColor>
#include <QObject>
#include <QSize>
#include <QString>
#include <vector>

// The eight point-marker shapes, in the order the windows index them.
enum class MarkerShape {
    Rectangle,
    Circle,
    Triangle,
    DownTriangle,
    Diamond,
    LeftTriangle,
    RightTriangle,
    Hexagon
};

// One line series with optional point markers. It keeps its data as plain columns and caches the pixel
// reduction of the last view, so redraws of an unchanged view cost nothing and pans reduce only the
// columns they bring in.
class PlotSeries : public QObject {
    Q_OBJECT
public:
    PlotSeries(SeriesKind kind, int area, QObject* parent = nullptr);

    SeriesKind kind() const { return kind_; }
    // Index of the plot area (and so of the horizontal axis) the series is drawn in.
    int area() const { return area_; }
    void setArea(int area);

    // Time series: x (plot time or any ascending number) and y of equal length.
    // Horizontal-line series: horizontal and vertical values; they are ordered by the vertical value.
    void setData(DataColumn x, DataColumn y);
    void setData(std::vector<double> x, std::vector<double> y);
    // Data built beforehand (on any thread, see SeriesData::build) for a series of this kind: drawing it
    // builds nothing more. Data of the other kind is ignored.
    void setData(std::shared_ptr<const SeriesData> data);
    // Data as drawn: keys are x for time series and the vertical value for horizontal-line series.
    const std::vector<double>& keys() const { return *keys_; }
    const std::vector<double>& values() const { return *values_; }
    std::size_t size() const { return keys_->size(); }
    // The horizontal and vertical value of point i, whatever the kind.
    double horizontalAt(std::size_t i) const;
    double verticalAt(std::size_t i) const;
    // Extent of the data along each axis, NaN-free; false when the series holds no drawable point.
    bool horizontalExtent(double& minimum, double& maximum) const;
    bool verticalExtent(double& minimum, double& maximum) const;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    int lineWidth() const { return lineWidth_; }
    void setLineWidth(int width);
    MarkerShape markerShape() const { return markerShape_; }
    void setMarkerShape(MarkerShape shape);
    QSize markerSize() const { return markerSize_; }
    void setMarkerSize(QSize size);
    bool markersVisible() const { return markersVisible_; }
    void setMarkersVisible(bool visible);
    // Inactive series are not drawn and take no part in automatic ranges.
    bool isActive() const { return active_; }
    void setActive(bool active);
    bool inLegend() const { return inLegend_; }
    void setInLegend(bool shown);

    // The reduction for a view, from the cache when the view is unchanged.
    const ReducedSeries& reduced(const PixelMapping& keyMap, const PixelMapping& valueMap, int keyFrom,
                                 int keyTo, int markerExtent = 4) const;
    SeriesColumns columns() const;
    // Builds the search structures, gaps and extents now (safe to call from several threads at once);
    // otherwise the first call that needs them builds them. A chart builds those of all its series
    // concurrently before the first draw.
    void prepare() const { built(); }
    // How often this series built its search structures itself (data handed over already built are not
    // counted): what a first frame after such a hand-over must leave at zero.
    int ownBuilds() const { return ownBuilds_.load(std::memory_order_relaxed); }

signals:
    void changed();

private:
    void dataChanged(std::shared_ptr<const SeriesData> built = nullptr);

    SeriesKind kind_;
    int area_;
    DataColumn keys_;
    DataColumn values_;
    // The pyramids, gaps and extents are built in one pass on first use, not in setData: a chart builds
    // those of its series in parallel before the first draw, and data never drawn costs nothing. Data
    // handed over already built fill the slot at once.
    struct Slot {
        std::once_flag built;
        std::shared_ptr<const SeriesData> data;
    };
    const SeriesData& built() const;
    std::unique_ptr<Slot> slot_;
    mutable std::atomic<int> ownBuilds_{0};

    QString title_;
    QColor color_ = Qt::blue;
    int lineWidth_ = 2;
    MarkerShape markerShape_ = MarkerShape::Rectangle;
    QSize markerSize_{4, 4};
    bool markersVisible_ = true;
    bool active_ = true;
    bool inLegend_ = true;

    // The reduction of the last view, and the one before it, whose buffers the next reduction reuses
    // and whose columns a pan takes over.
    mutable ReductionView cacheView_{};
    mutable bool cacheValid_ = false;
    mutable ReducedSeries cache_;
    mutable ReducedSeries previous_;
};
