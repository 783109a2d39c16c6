#pragma once

#include <QString>

class QWidget;
class PlotWidget;

// The chart export dialog: asks for a file and writes the chart as a PNG or BMP picture, an SVG or PDF
// drawing, or its data as comma-separated text, chosen by the file's ending. Returns an error text on
// failure, empty on success or cancel.
QString exportChartPicture(QWidget* parent, PlotWidget& chart);

// Writes the chart to path in the format its ending names; error text or empty.
QString writeChartFile(PlotWidget& chart, const QString& path);
