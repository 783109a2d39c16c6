/*
 * Stores a band's span, colours, edge stroke, labels and flags. Each setter except
 * setEdgesDraggable emits changed(), and emitDragged turns drag progress into edgeMoved or, once
 * finished, resized.
 */
#include "plot/ColorBand.h"

ColorBand::ColorBand(PlotAxis* axis, QObject* parent) : QObject(parent), axis_(axis) {}

void ColorBand::setStart(double value) {
    start_ = value;
    emit changed();
}

void ColorBand::setEnd(double value) {
    end_ = value;
    emit changed();
}

// Sets both values with a single changed() instead of two; start is not required to lie below end.
void ColorBand::setRange(double start, double end) {
    start_ = start;
    end_ = end;
    emit changed();
}

void ColorBand::setFillColor(const QColor& color) {
    fill_ = color;
    emit changed();
}

void ColorBand::setEdgeColor(const QColor& color) {
    edge_ = color;
    emit changed();
}

void ColorBand::setEdgeStroke(Qt::PenStyle style, int width) {
    edgeStyle_ = style;
    edgeWidth_ = width;
    emit changed();
}

void ColorBand::setEdgeLabels(const QString& start, const QString& end) {
    startLabel_ = start;
    endLabel_ = end;
    emit changed();
}

void ColorBand::setActive(bool active) {
    active_ = active;
    emit changed();
}

void ColorBand::setEdgesDraggable(bool draggable) {
    draggable_ = draggable;
}

// On finish only resized() fires, with no final edgeMoved for that edge.
void ColorBand::emitDragged(Edge edge, bool finished) {
    if (finished)
        emit resized();
    else
        emit edgeMoved(edge);
}
