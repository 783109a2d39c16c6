#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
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
// Whether this build writes the format (a build without Qt's SVG module writes no SVG; its dialog does
// not offer it).
bool chartFileFormatAvailable(ChartFileFormat format);

// Writes the chart at the given size in pixels; returns false with the reason in error.
bool saveChart(PlotChart& chart, const QString& path, ChartFileFormat format, QSize size, QString* error);

// The bytes of the chart's file in a format, made in memory (the SVG and PDF writers drop their device's
// write errors, so only a write of finished bytes can be checked). Runs on any thread for a chart no
// other thread uses (see copyOfChart). Empty when the writer failed, or when stillWanted, asked as the
// work goes on, said no.
QByteArray chartFileContent(PlotChart& chart, ChartFileFormat format, QSize size,
                            const std::function<bool()>& stillWanted = {});

// The data of the series the chart shows as comma-separated text: a block per series, titled with the
// title of its plot area's axis and its own ("X (A-B): 0.0 m"), then its points. Time is written as the
// program's date-time text.
QByteArray chartCsv(const PlotChart& chart, const std::function<bool()>& stillWanted = {});

// A chart of its own with everything the given one draws (its series share the data), to be drawn on
// another thread while the window goes on with the original.
std::unique_ptr<PlotChart> copyOfChart(const PlotChart& chart);

// What the user chose to export a chart as.
struct ChartFileRequest {
    ChartFileFormat format = ChartFileFormat::Png;
    QSize size;
    QString path;
};
// Asks for a format (and a size) and a file through the dialog seam; nothing when cancelled.
std::optional<ChartFileRequest> askForChartFile(PlotWidget& widget, UserDialogs& dialogs);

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
