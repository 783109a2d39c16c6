#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class PlotChart;
class QComboBox;
class QSpinBox;
class PlotWidget;
class UserDialogs;

// The file kinds a chart can be saved as: pictures, vector pages and the data as text.
enum class ChartFileFormat { Png, Jpeg, Bmp, Svg, Pdf, Csv };

// The suffix and the save-dialog filter of a format (e.g. "png", "PNG 그림 (*.png)").
QString chartFileSuffix(ChartFileFormat format);
QString chartFileFilter(ChartFileFormat format);

// Writes the chart at the given size in pixels; returns false with the reason in error.
bool saveChart(PlotChart& chart, const QString& path, ChartFileFormat format, QSize size, QString* error);

// The small export dialog: a format and, for pictures, a size. ExportChart runs it and the save dialog
// through the application's dialog seam, so tests answer both without blocking.
class ChartExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChartExportDialog(QSize initialSize, QWidget* parent = nullptr);

    ChartFileFormat format() const;
    void setFormat(ChartFileFormat format);
    QSize pictureSize() const;

private:
    QComboBox* formats_;
    QSpinBox* width_;
    QSpinBox* height_;
};

// Asks for a format and a file and writes the chart; returns the path written, empty when cancelled
// or failed (a failure goes to the application's error report).
QString exportChart(PlotWidget& widget, UserDialogs& dialogs);
