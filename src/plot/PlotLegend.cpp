/*
 * Each setter stores one legend setting and emits changed() so whatever draws the legend can
 * redraw. Symbol size and transparency are clamped on the way in. setFirstVisibleEntry also emits
 * scrolled(), and stays silent when the index does not change.
 */
#include "plot/PlotLegend.h"

#include <algorithm>

PlotLegend::PlotLegend(QObject* parent) : QObject(parent) {}

void PlotLegend::setVisible(bool visible) {
    visible_ = visible;
    emit changed();
}

void PlotLegend::setTitle(const QString& title) {
    title_ = title;
    emit changed();
}

void PlotLegend::setBackgroundColor(const QColor& color) {
    background_ = color;
    emit changed();
}

void PlotLegend::setTextColor(const QColor& color) {
    text_ = color;
    emit changed();
}

void PlotLegend::setFont(const QFont& font) {
    font_ = font;
    emit changed();
}

void PlotLegend::setSymbolSize(int pixels) {
    // Sizes below 2 pixels are raised to 2, so 0 or a negative size becomes 2.
    symbolSize_ = std::max(2, pixels);
    emit changed();
}

void PlotLegend::setOverlay(bool overlay, QPointF positionPercent, int transparencyPercent) {
    overlay_ = overlay;
    position_ = positionPercent;
    transparency_ = std::clamp(transparencyPercent, 0, 100);
    emit changed();
}

void PlotLegend::setScrollBarAlwaysVisible(bool always) {
    alwaysScroll_ = always;
    emit changed();
}

void PlotLegend::setFirstVisibleEntry(int index) {
    // Only the lower bound is enforced here; an index past the last entry is kept for the chart to
    // clamp.
    index = std::max(0, index);
    if (index == first_)
        return;
    first_ = index;
    emit scrolled(first_);
    emit changed();
}
