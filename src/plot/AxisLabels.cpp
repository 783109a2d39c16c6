/*
 * Chooses the major ticks of a plot axis and labels them so that neighbouring labels do not
 * overlap. ticksWithLimit picks the tick generator for the axis scale, and label fills in one text
 * and one pixel width per major tick. marksFor starts from a tick limit derived from the axis
 * length and lowers it until the labels fit, trying at most four times.
 */
#include "plot/AxisLabels.h"

#include "plot/PlotAxis.h"

#include <algorithm>
#include <QFontMetrics>
#include <QStringList>

namespace {

AxisTicks ticksWithLimit(const PlotAxis& axis, int lengthPx, int maxTicks) {
    const double min = axis.minimum(), max = axis.maximum();
    if (axis.scale() == AxisScale::DateTime)
        return dateTimeTicks(min, max, maxTicks);
    if (axis.increment() > 0)
        return fixedIncrementTicks(min, max, axis.increment(), axis.minorTickCount(), maxTicks,
                                   3.0 * spanOf(axis) / std::max(1, lengthPx));
    return niceNumericTicks(min, max, maxTicks);
}

} // namespace

double spanOf(const PlotAxis& axis) {
    const double span = axis.maximum() - axis.minimum();
    // A zero or inverted range counts as 1, so callers can divide by the span.
    return span > 0 ? span : 1.0;
}

QString tickLabel(const PlotAxis& axis, double value, double step) {
    if (axis.scale() == AxisScale::DateTime)
        return dateTimeTickLabel(value,
                                 timeLabelPattern(axis.labelFormat(), axis.minimum(), axis.maximum(), step),
                                 axis.labelsOnTwoLines());
    return numericTickLabel(value, step);
}

int labelLines(const PlotAxis& axis) {
    return axis.scale() == AxisScale::DateTime && axis.labelsOnTwoLines() ? 2 : 1;
}

int textWidth(const QFontMetrics& fm, const QString& text) {
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

int AxisMarks::widest() const {
    return widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
}

namespace {

void label(AxisMarks& marks, const PlotAxis& axis, const QFontMetrics& fm) {
    marks.labels.clear();
    marks.widths.clear();
    marks.labels.reserve(marks.ticks.major.size());
    marks.widths.reserve(marks.ticks.major.size());
    for (const double v : marks.ticks.major) {
        marks.labels.push_back(tickLabel(axis, v, marks.ticks.step));
        marks.widths.push_back(textWidth(fm, marks.labels.back()));
    }
}

} // namespace

AxisMarks marksFor(const PlotAxis& axis, int lengthPx) {
    const QFontMetrics fm(axis.labelFont());
    lengthPx = std::max(lengthPx, 10);
    AxisMarks marks;
    if (axis.awaitsData())
        return marks; // the line alone until there is something to measure
    if (axis.orientation() == Qt::Vertical) {
        // Each label needs its line height times its lines, plus 8 pixels. With 15-pixel lines,
        // one line and 300 px, that gives 300 / 23 + 1 = 14 ticks at most.
        const int perLabel = fm.height() * labelLines(axis) + 8;
        marks.ticks = ticksWithLimit(axis, lengthPx, std::max(2, lengthPx / perLabel + 1));
        label(marks, axis, fm);
        return marks;
    }
    int maxTicks = std::max(2, lengthPx / 60);
    marks.ticks = ticksWithLimit(axis, lengthPx, maxTicks);
    label(marks, axis, fm);
    const auto fits = [&](const AxisMarks& m) {
        // Fewer than two ticks always fit; otherwise the pixels between neighbouring ticks must
        // reach the widest label plus a 12-pixel gap. A step of 10 on a span of 100 over 600 px
        // gives 60 px, too few for a 50-px label.
        return m.ticks.major.size() < 2 || m.ticks.step * lengthPx / spanOf(axis) >= m.widest() + 12;
    };
    // A short axis with short labels still gets four of them where they fit side by side.
    constexpr int kFewestLabels = 4;
    if (axis.scale() != AxisScale::DateTime && int(marks.ticks.major.size()) < kFewestLabels) {
        AxisMarks denser;
        denser.ticks = ticksWithLimit(axis, lengthPx, kFewestLabels);
        label(denser, axis, fm);
        if (denser.ticks.major.size() > marks.ticks.major.size() && fits(denser))
            return denser;
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (fits(marks))
            break;
        const int widest = marks.widest();
        // The limit drops by one or more per attempt but never below 2. After four attempts the
        // last ticks are returned even if their labels still crowd.
        maxTicks = std::max(2, std::min(maxTicks - 1, int(lengthPx / (widest + 12.0))));
        marks.ticks = ticksWithLimit(axis, lengthPx, maxTicks);
        label(marks, axis, fm);
    }
    return marks;
}
