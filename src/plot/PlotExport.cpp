/*
 * Turns a chart into file bytes and files: writeChart paints it with renderChart onto a QImage, an
 * SVG generator or a PDF writer, or takes chartCsv text, and chartFileContent runs it onto an
 * in-memory buffer. saveChart checks that the build offers the format, builds the whole content
 * first and only then writes it through QSaveFile. copyOfChart builds a separate PlotChart
 * carrying the original's style, axes, series points, bands and legend, so content can be made
 * apart from the window's chart. ChartExportDialog, askForChartFile and exportChart chain the
 * format and size choice, the save prompt through UserDialogs and the save, reporting a failure
 * through the same dialogs object.
 */
#include "plot/PlotExport.h"

#include "core/DateTimeText.h"
#include "plot/ChartRenderer.h"
#include "plot/PlotChart.h"
#include "plot/PlotWidget.h"
#include "ui/UserDialogs.h"

#include <algorithm>
#include <cmath>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#ifdef GEO_HAVE_QT_SVG
#include <QSvgGenerator>
#endif

QString chartFileSuffix(ChartFileFormat format) {
    switch (format) {
    case ChartFileFormat::Png:
        return QStringLiteral("png");
    case ChartFileFormat::Jpeg:
        return QStringLiteral("jpg");
    case ChartFileFormat::Bmp:
        return QStringLiteral("bmp");
    case ChartFileFormat::Svg:
        return QStringLiteral("svg");
    case ChartFileFormat::Pdf:
        return QStringLiteral("pdf");
    case ChartFileFormat::Csv:
        return QStringLiteral("csv");
    }
    return {};
}

QString chartFileFilter(ChartFileFormat format) {
    // Indexed by the enum's value, so these names must stay in ChartFileFormat's order: Png, Jpeg,
    // Bmp, Svg, Pdf, Csv.
    static const char* const names[] = {"PNG 그림", "JPEG 그림", "BMP 그림",
                                        "SVG 그림", "PDF 문서",  "CSV 데이터"};
    const QString suffix = chartFileSuffix(format);
    return QString::fromUtf8(names[int(format)]) + QStringLiteral(" (*.") + suffix + QLatin1Char(')');
}

namespace {

bool isPicture(ChartFileFormat format) {
    return format == ChartFileFormat::Png || format == ChartFileFormat::Jpeg ||
           format == ChartFileFormat::Bmp;
}

// Writes the chart in one format onto an open device; false when the writer refused the device.
bool writeChart(PlotChart& chart, QIODevice& device, ChartFileFormat format, QSize size,
                const std::function<bool()>& stillWanted) {
    const QRect bounds(QPoint(0, 0), size);
    switch (format) {
    case ChartFileFormat::Png:
    case ChartFileFormat::Jpeg:
    case ChartFileFormat::Bmp: {
        QImage image(size, QImage::Format_RGB32);
        {
            // The painter lives in its own block so it has finished with the image before the
            // image is encoded.
            QPainter painter(&image);
            renderChart(chart, painter, bounds);
        }
        // Asked after the costly paint and before encoding, so a cancelled picture returns false
        // without writing bytes.
        if (stillWanted && !stillWanted())
            return false;
        // A picture of a chart is mostly flat colour: PNG at the writer's usual compression is a
        // twentieth of the size of an uncompressed one (quality is compression for PNG, -1 the default).
        if (format == ChartFileFormat::Png)
            return image.save(&device, "PNG", -1);
        if (format == ChartFileFormat::Jpeg)
            return image.save(&device, "JPEG", 95);
        return image.save(&device, "BMP");
    }
    case ChartFileFormat::Svg: {
#ifndef GEO_HAVE_QT_SVG
        return false; // a build without Qt's SVG module (a cross toolchain may lack it)
#else
        QSvgGenerator svg;
        svg.setOutputDevice(&device);
        svg.setSize(size);
        svg.setViewBox(bounds);
        svg.setTitle(chart.title());
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        renderChart(chart, painter, bounds);
        return painter.end();
#endif
    }
    case ChartFileFormat::Pdf: {
        QPdfWriter pdf(&device);
        // At 96 dots per inch one painter unit is one pixel, and the page is the pixel size in
        // points: 800x600 px becomes a 600x450 pt page that bounds fills with no margins.
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point));
        pdf.setPageMargins(QMarginsF());
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        renderChart(chart, painter, bounds);
        return painter.end();
    }
    case ChartFileFormat::Csv: {
        const QByteArray text = chartCsv(chart, stillWanted);
        // Empty text counts as failure: a cancel, or a chart with no active series on a visible
        // area, gives no bytes.
        return !text.isEmpty() && device.write(text) == text.size();
    }
    }
    return false;
}

void quoteInto(QByteArray& out, const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // Doubles each quote and wraps the text in quotes as UTF-8: a"b becomes "a""b".
    out.append('"').append(quoted.toUtf8()).append('"');
}

// How many points are written between two looks at a cancel.
constexpr std::size_t kPointsPerLook = 4096;

} // namespace

QByteArray chartCsv(const PlotChart& chart, const std::function<bool()>& stillWanted) {
    QByteArray out;
    // NaN leaves the field empty; other values get up to 15 significant digits, so 0.1 is written
    // 0.1.
    auto appendNumber = [&](double value) {
        if (!std::isnan(value))
            out.append(QByteArray::number(value, 'g', 15));
    };
    for (const PlotSeries* series : chart.series()) {
        // areaCount is at least 1, so the clamp has a valid range and the axis found here is never
        // null.
        const int area = std::clamp(series->area(), 0, chart.areaCount() - 1);
        const PlotAxis& areaAxis = *chart.horizontalAxis(area);
        // Switched-off series and series on a hidden area are left out of the text entirely.
        if (!series->isActive() || !areaAxis.isVisible())
            continue;
        // Series of different areas often share their titles (each level is on the X and the Y area):
        // the area's title tells them apart.
        const QString title = areaAxis.title().isEmpty()
                                  ? series->title()
                                  : areaAxis.title() + QStringLiteral(": ") + series->title();
        quoteInto(out, title);
        const bool time = series->kind() == SeriesKind::Time;
        out.append(time ? "\nX,Y\n" : "\nX,Y (vertical)\n");
        const bool timeX = time && areaAxis.scale() == AxisScale::DateTime;
        for (std::size_t i = 0; i < series->size(); ++i) {
            // Asked at points 0, 4096, 8192 and so on; a no drops everything built so far, earlier
            // series included.
            if (i % kPointsPerLook == 0 && stillWanted && !stillWanted())
                return {};
            const double x = series->horizontalAt(i);
            // Time series on a DateTime axis write the program's wall-clock text; every other x is
            // written as a number.
            if (timeX)
                out.append(wallClockText(x).toLatin1());
            else
                appendNumber(x);
            out.append(',');
            appendNumber(series->verticalAt(i));
            out.append('\n');
        }
        out.append('\n');
    }
    // Each block ends with a blank line; the last is cut to one newline, so "3,4\n\n" at the end
    // becomes "3,4\n".
    if (out.endsWith("\n\n"))
        out.chop(1);
    return out;
}

QByteArray chartFileContent(PlotChart& chart, ChartFileFormat format, QSize size,
                            const std::function<bool()>& stillWanted) {
    // A QBuffer opened without a byte array of its own writes into an internal one, read back by
    // data().
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // stillWanted is asked again after a successful write, so a cancel that came while SVG or PDF
    // painted, which never ask it, still gives empty bytes.
    if (!writeChart(chart, buffer, format, size, stillWanted) || (stillWanted && !stillWanted()))
        return {};
    return buffer.data();
}

bool chartFileFormatAvailable(ChartFileFormat format) {
#ifndef GEO_HAVE_QT_SVG
    if (format == ChartFileFormat::Svg)
        return false;
#endif
    // A value outside the enum, e.g. cast from a bad int, is not available.
    return format >= ChartFileFormat::Png && format <= ChartFileFormat::Csv;
}

bool saveChart(PlotChart& chart, const QString& path, ChartFileFormat format, QSize size, QString* error) {
    if (!chartFileFormatAvailable(format)) {
        if (error)
            *error =
                QStringLiteral("이 프로그램은 %1 형식으로 저장할 수 없습니다. 다른 형식을 골라 주십시오.")
                    .arg(chartFileSuffix(format).toUpper());
        return false;
    }
    // The whole file is made in memory first and goes to a file beside the target, renamed over it only
    // when every byte got written: a full disk leaves the old file as it was and no partial new one.
    const QByteArray content = chartFileContent(chart, format, size);
    QString reason = QStringLiteral("writer failed");
    // Empty content from writeChart keeps the reason "writer failed" for the message.
    bool written = !content.isEmpty();
    if (written) {
        QSaveFile file(path);
        // Every step must succeed in turn: open, a write of the full size, then commit, which puts
        // the file in place of the target.
        written = file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
        if (!written) {
            reason = file.errorString();
            // cancelWriting drops the unfinished file, leaving any existing target as it was.
            file.cancelWriting();
        }
    }
    if (written)
        return true;
    // Picture formats share one word in the message; SVG, PDF and CSV are named by their
    // upper-case suffix.
    const QString kind = isPicture(format) ? QStringLiteral("그림") : chartFileSuffix(format).toUpper();
    if (error)
        *error = QStringLiteral("%1 파일을 쓸 수 없습니다: %2 (%3)").arg(kind, path, reason);
    return false;
}

std::unique_ptr<PlotChart> copyOfChart(const PlotChart& chart) {
    // The new chart's constructor has already made its vertical axis, area 0 and legend;
    // everything else is filled in from the original through setters.
    auto copy = std::make_unique<PlotChart>();
    copy->setTitle(chart.title());
    copy->setTitleFont(chart.titleFont());
    copy->setTitleColor(chart.titleColor());
    copy->setBackgroundColor(chart.backgroundColor());
    copy->setPlotBackgroundColor(chart.plotBackgroundColor());
    copy->setMargins(chart.margins());
    copy->setPrintMargins(chart.printMargins(), chart.printProportional());
    copy->setAntialiased(chart.antialiased());
    copy->setDataReduction(chart.dataReduction());
    auto copyAxis = [](const PlotAxis& from, PlotAxis& to) {
        to.setScale(from.scale());
        to.setLabelFormat(from.labelFormat(), from.labelsOnTwoLines());
        to.setIncrement(from.increment(), from.minorTickCount());
        to.setTitle(from.title());
        to.setTitleFont(from.titleFont());
        to.setLabelFont(from.labelFont());
        to.setLineColor(from.lineColor());
        to.setVisible(from.isVisible());
        to.setGrid(from.gridVisible(), from.gridCentred());
        to.setTickLength(from.tickLength());
        // The range is set before the automatic flag, so the copy ends with the original's flag
        // whatever setViewRange does to it.
        to.setViewRange(from.minimum(), from.maximum());
        to.setAutomatic(from.isAutomatic());
    };
    copyAxis(*chart.verticalAxis(), *copy->verticalAxis());
    for (int area = 0; area < chart.areaCount(); ++area) {
        const PlotAxis& from = *chart.horizontalAxis(area);
        // Area 0 already exists in the copy and is reused; later areas are added with the
        // original's placement.
        const int added =
            area < copy->areaCount() ? area : copy->addArea(from.startFraction(), from.endFraction());
        PlotAxis& to = *copy->horizontalAxis(added);
        // Set again because the reused area 0 starts at 0..1, not at the original's placement.
        to.setPlacement(from.startFraction(), from.endFraction());
        copyAxis(from, to);
    }
    for (const PlotSeries* from : chart.series()) {
        PlotSeries* to = copy->addSeries(from->kind(), from->area());
        // The points are read one by one into fresh vectors that setData takes over.
        std::vector<double> horizontal(from->size());
        std::vector<double> vertical(from->size());
        for (std::size_t i = 0; i < from->size(); ++i) {
            horizontal[i] = from->horizontalAt(i);
            vertical[i] = from->verticalAt(i);
        }
        to->setData(std::move(horizontal), std::move(vertical));
        to->setTitle(from->title());
        to->setColor(from->color());
        to->setLineWidth(from->lineWidth());
        to->setMarkerShape(from->markerShape());
        to->setMarkerSize(from->markerSize());
        to->setMarkersVisible(from->markersVisible());
        to->setActive(from->isActive());
        to->setInLegend(from->inLegend());
    }
    for (const ColorBand* from : chart.bands()) {
        // A band's axis is matched by identity in the original and replaced by the copy's axis at
        // the same place; a band on no axis of that chart is not copied.
        PlotAxis* axis = from->axis() == chart.verticalAxis() ? copy->verticalAxis() : nullptr;
        for (int area = 0; !axis && area < chart.areaCount(); ++area) {
            if (from->axis() == chart.horizontalAxis(area))
                axis = copy->horizontalAxis(area);
        }
        if (!axis)
            continue;
        ColorBand* to = copy->addBand(axis);
        to->setRange(from->start(), from->end());
        to->setFillColor(from->fillColor());
        to->setEdgeColor(from->edgeColor());
        to->setActive(from->isActive());
    }
    const PlotLegend& legend = *chart.legend();
    PlotLegend& legendCopy = *copy->legend();
    legendCopy.setVisible(legend.isVisible());
    legendCopy.setTitle(legend.title());
    legendCopy.setBackgroundColor(legend.backgroundColor());
    legendCopy.setTextColor(legend.textColor());
    legendCopy.setFont(legend.font());
    legendCopy.setSymbolSize(legend.symbolSize());
    legendCopy.setOverlay(legend.isOverlay(), legend.overlayPosition(), legend.transparency());
    legendCopy.setScrollBarAlwaysVisible(legend.scrollBarAlwaysVisible());
    // The scroll position is copied too, so the copy's legend starts at the same entry.
    legendCopy.setFirstVisibleEntry(legend.firstVisibleEntry());
    return copy;
}

ChartExportDialog::ChartExportDialog(QSize initialSize, QWidget* parent)
    : QDialog(parent), formats_(new QComboBox(this)), width_(new QSpinBox(this)),
      height_(new QSpinBox(this)) {
    setWindowTitle(QStringLiteral("챠트 출력"));
    setObjectName(QStringLiteral("ChartExportDialog"));
    // Only formats this build writes are listed; each item's data is the enum value as an int,
    // which format() reads back.
    for (int f = 0; f <= int(ChartFileFormat::Csv); ++f)
        if (chartFileFormatAvailable(ChartFileFormat(f)))
            formats_->addItem(chartFileFilter(ChartFileFormat(f)), f);
    formats_->setObjectName(QStringLiteral("formats"));
    for (QSpinBox* box : {width_, height_})
        box->setRange(50, 10000);
    width_->setValue(initialSize.width());
    height_->setValue(initialSize.height());
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("형식"), formats_);
    form->addRow(QStringLiteral("너비(px)"), width_);
    form->addRow(QStringLiteral("높이(px)"), height_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("확인"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("취소"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(formats_, &QComboBox::currentIndexChanged, this, [this] {
        // Only CSV has no picture size, so the size boxes are turned off for it.
        const bool picture = format() != ChartFileFormat::Csv;
        width_->setEnabled(picture);
        height_->setEnabled(picture);
    });
}

ChartFileFormat ChartExportDialog::format() const {
    return ChartFileFormat(formats_->currentData().toInt());
}

void ChartExportDialog::setFormat(ChartFileFormat format) {
    // A format not in the list gives index -1, which clears the selection; format() then reads 0
    // from the empty data, which is Png.
    formats_->setCurrentIndex(formats_->findData(int(format)));
}

QSize ChartExportDialog::pictureSize() const {
    return QSize(width_->value(), height_->value());
}

std::optional<ChartFileRequest> askForChartFile(PlotWidget& widget, UserDialogs& dialogs) {
    // The dialog starts at the widget's current size and runs through dialogs.execDialog rather
    // than exec().
    ChartExportDialog dialog(widget.size(), &widget);
    if (dialogs.execDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    ChartFileRequest chosen;
    chosen.format = dialog.format();
    chosen.size = dialog.pictureSize();
    SaveFileRequest request;
    request.title = QStringLiteral("챠트 출력");
    request.defaultSuffix = chartFileSuffix(chosen.format);
    // The save prompt offers only the chosen format's filter and suggests chart. followed by its
    // suffix.
    request.filters = QStringList{chartFileFilter(chosen.format)};
    request.suggestedName = QStringLiteral("chart.") + chartFileSuffix(chosen.format);
    chosen.path = dialogs.saveFileName(&widget, request);
    // An empty path is taken as a cancel of the save prompt.
    if (chosen.path.isEmpty())
        return std::nullopt;
    return chosen;
}

QString exportChart(PlotWidget& widget, UserDialogs& dialogs) {
    const std::optional<ChartFileRequest> chosen = askForChartFile(widget, dialogs);
    if (!chosen)
        return {};
    QString error;
    // saveChart fills error only on failure; it is then shown through dialogs, and the empty
    // return tells the caller nothing was written.
    if (!saveChart(widget.chart(), chosen->path, chosen->format, chosen->size, &error)) {
        dialogs.error(&widget, error);
        return {};
    }
    return chosen->path;
}
