#pragma once

#include "plot/AxisTicks.h"

#include <QString>
#include <vector>

class PlotAxis;
class QFontMetrics;

// The ticks and tick labels of one axis as drawn: shared by the layout (which reserves room for the
// labels) and the painting (which draws them), so that both agree.

// The ticks of an axis whose labels fit along lengthPx pixels without touching, with the text and
// width (in the label font's screen metrics) of each label: what a frame lays out and draws, worked out
// once.
struct AxisMarks {
    AxisTicks ticks;
    std::vector<QString> labels; // per major tick
    std::vector<int> widths;     // per major tick, of its widest line
    int widest() const;
};
AxisMarks marksFor(const PlotAxis& axis, int lengthPx);
// Text of the tick at value (step: the ticks' step).
QString tickLabel(const PlotAxis& axis, double value, double step);
// Lines of text a tick label takes.
int labelLines(const PlotAxis& axis);
// Width of the widest line of a (possibly multi-line) text.
int textWidth(const QFontMetrics& fm, const QString& text);
// Length of an axis range, never zero.
double spanOf(const PlotAxis& axis);
