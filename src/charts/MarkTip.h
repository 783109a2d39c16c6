#pragma once

#include <optional>
#include <QPoint>
#include <QRect>
#include <QString>

class PlotChart;
class PlotSeries;

// The marks tip of the sensor chart: the reading under the mouse, told with its series' name, time and
// unit rather than as bare numbers.
namespace MarkTip {

// A drawn reading: point index of a series and where it lands on screen.
struct Point {
    const PlotSeries* series = nullptr;
    std::size_t index = 0;
    QPoint pixel;
};

// Pixels from a point that the tip answers to.
inline constexpr int kReach = 6;

// The reading of the active time series drawn nearest to pos (within kReach), for the chart drawn into
// bounds; nullopt away from every point.
std::optional<Point> nearestPoint(const PlotChart& chart, const QRect& bounds, QPoint pos);

// Three lines: the series' name, the program's date-time text of plot time ms and the value at three
// decimals followed by the unit (when there is one).
QString text(const QString& name, double plotMs, double value, const QString& unit);

} // namespace MarkTip
