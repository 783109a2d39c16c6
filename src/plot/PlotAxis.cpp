/*
 * Holds one plot axis's settings and emits changed() after every setter, so anything drawing the
 * axis can repaint. The explicit range setters refuse an inverted range by emitting rangeRefused
 * with a fixed message and leaving the state untouched. When they accept, they switch automatic
 * ranging off and mark the axis as ranged. setViewRange instead orders its two ends and keeps the
 * automatic flag. Increment, minor ticks and tick length are floored at zero, and placement
 * fractions are ordered and clamped to [0, 1].
 */
#include "plot/PlotAxis.h"

#include <algorithm>

PlotAxis::PlotAxis(Qt::Orientation orientation, QObject* parent)
    : QObject(parent), orientation_(orientation) {
    titleFont_.setBold(true);
}

QString PlotAxis::invertedRangeMessage() {
    return QStringLiteral("축의 최소값은 최대값보다 클 수 없습니다.");
}

// Checks only against the current maximum, so with maximum 10, setMinimum(12) is refused; use
// setRange to move both ends at once.
bool PlotAxis::setMinimum(double value) {
    if (value > maximum_) {
        emit rangeRefused(invertedRangeMessage());
        return false;
    }
    automatic_ = false;
    ranged_ = true;
    minimum_ = value;
    emit changed();
    return true;
}

bool PlotAxis::setMaximum(double value) {
    if (value < minimum_) {
        emit rangeRefused(invertedRangeMessage());
        return false;
    }
    automatic_ = false;
    ranged_ = true;
    maximum_ = value;
    emit changed();
    return true;
}

bool PlotAxis::setRange(double minimum, double maximum) {
    if (minimum > maximum) {
        emit rangeRefused(invertedRangeMessage());
        return false;
    }
    automatic_ = false;
    ranged_ = true;
    minimum_ = minimum;
    maximum_ = maximum;
    emit changed();
    return true;
}

void PlotAxis::setAutomatic(bool automatic) {
    automatic_ = automatic;
    emit changed();
}

// Unlike setRange, this never refuses: (5, 2) becomes minimum 2 and maximum 5, and automatic_
// keeps its value.
void PlotAxis::setViewRange(double minimum, double maximum) {
    ranged_ = true;
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    emit changed();
}

void PlotAxis::setScale(AxisScale scale) {
    scale_ = scale;
    emit changed();
}

void PlotAxis::setLabelFormat(const QString& pattern, bool twoLines) {
    labelFormat_ = pattern;
    twoLines_ = twoLines;
    emit changed();
}

void PlotAxis::setIncrement(double increment, int minorTicks) {
    increment_ = std::max(0.0, increment);
    minorTicks_ = std::max(0, minorTicks);
    emit changed();
}

void PlotAxis::setTitle(const QString& title) {
    title_ = title;
    emit changed();
}

void PlotAxis::setTitleFont(const QFont& font) {
    titleFont_ = font;
    emit changed();
}

void PlotAxis::setLabelFont(const QFont& font) {
    labelFont_ = font;
    emit changed();
}

void PlotAxis::setLineColor(const QColor& color) {
    lineColor_ = color;
    emit changed();
}

void PlotAxis::setVisible(bool visible) {
    visible_ = visible;
    emit changed();
}

void PlotAxis::setGrid(bool visible, bool centred) {
    grid_ = visible;
    gridCentred_ = centred;
    emit changed();
}

void PlotAxis::setTickLength(int pixels) {
    tickLength_ = std::max(0, pixels);
    emit changed();
}

// Example: (1.2, 0.3) is ordered to 0.3..1.2, then clamped to start 0.3 and end 1.0.
void PlotAxis::setPlacement(double startFraction, double endFraction) {
    start_ = std::clamp(std::min(startFraction, endFraction), 0.0, 1.0);
    end_ = std::clamp(std::max(startFraction, endFraction), 0.0, 1.0);
    emit changed();
}
