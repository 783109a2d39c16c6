/*
 * Finds the drawn reading nearest the mouse and formats the tip text. nearestPoint lays the chart
 * out in the given bounds, finds the plot area under the mouse, turns a window of kReach pixels on
 * either side back into key values, binary-searches each eligible series' sorted keys for that
 * window and compares the squared pixel distances of the points in it. Only a strictly smaller
 * distance replaces the best, so on a tie the earlier series and earlier index win.
 */
#include "charts/MarkTip.h"

#include "core/DateTimeText.h"
#include "plot/PlotChart.h"
#include "plot/PlotTime.h"

#include <algorithm>
#include <cmath>

namespace MarkTip {

namespace {

// Inverts pixel = value × scale + offset: with offset 100 and scale 2, pixel 110 gives value 5.
double valueAt(const PixelMapping& map, double pixel) {
    return (pixel - map.offset) / map.scale;
}

// The first area whose rectangle holds pos; -1 on margins or between areas.
int areaAt(const PlotLayout& layout, QPoint pos) {
    for (std::size_t i = 0; i < layout.areaRects.size(); ++i)
        if (layout.areaRects[i].contains(pos))
            return int(i);
    return -1;
}

} // namespace

std::optional<Point> nearestPoint(const PlotChart& chart, const QRect& bounds, QPoint pos) {
    const PlotLayout layout = chart.layout(bounds);
    const int area = areaAt(layout, pos);
    if (area < 0)
        return std::nullopt;
    const PixelMapping hmap = chart.horizontalMapping(layout, area);
    const PixelMapping vmap = chart.verticalMapping(layout);
    // With a negative scale k0 can be above k1, which is why the searches below take their minimum
    // and maximum.
    const double k0 = valueAt(hmap, pos.x() - kReach), k1 = valueAt(hmap, pos.x() + kReach);
    std::optional<Point> best;
    // One more than kReach squared (37), so only points within the circle of radius kReach can
    // win.
    int bestDistance = kReach * kReach + 1;
    for (const PlotSeries* s : chart.series()) {
        if (s->area() != area || !s->isActive() || s->kind() != SeriesKind::Time || s->size() == 0)
            continue;
        // Only the keys within reach of the mouse are looked at (the columns are in time order); a crowded
        // stretch is sampled, as the mouse moves on every pixel.
        const auto& keys = s->keys();
        const std::size_t from =
            std::size_t(std::lower_bound(keys.begin(), keys.end(), std::min(k0, k1)) - keys.begin());
        const std::size_t to =
            std::size_t(std::upper_bound(keys.begin(), keys.end(), std::max(k0, k1)) - keys.begin());
        // Up to 8191 keys in the window every key is checked; 10,000 keys give stride 2, about
        // 5,000 checks.
        const std::size_t stride = std::max<std::size_t>(1, (to - from) / 4096);
        for (std::size_t i = from; i < to; i += stride) {
            const double x = s->horizontalAt(i), y = s->verticalAt(i);
            // Gaps in the data are skipped rather than drawn at a pixel.
            if (std::isnan(x) || std::isnan(y))
                continue;
            const QPoint p(hmap.toPixel(x), vmap.toPixel(y));
            const QPoint d = p - pos;
            const int distance = d.x() * d.x() + d.y() * d.y();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = Point{s, i, p};
            }
        }
    }
    return best;
}

QString text(const QString& name, double plotMs, double value, const QString& unit) {
    // The value 2.5 with unit "mm" gives "2.500 mm"; an empty unit adds no space.
    QString valueText = QString::number(value, 'f', 3);
    if (!unit.isEmpty())
        valueText += u' ' + unit;
    // Plot time is turned back to wall-clock time before it is written as a date-time.
    return name + u'\n' + dateTimeText(wallClockOf(plotMs)) + u'\n' + valueText;
}

} // namespace MarkTip
