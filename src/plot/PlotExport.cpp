#include "plot/PlotExport.h"

#include "plot/PlotChart.h"
#include "plot/PlotWidget.h"
#include "ui/UserDialogs.h"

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
    static const char* const names[] = {"PNG 그림", "JPEG 그림", "BMP 그림",
                                        "SVG 그림", "PDF 문서",  "CSV 데이터"};
    const QString suffix = chartFileSuffix(format);
    return QString::fromUtf8(names[int(format)]) + QStringLiteral(" (*.") + suffix + QLatin1Char(')');
}

namespace {

// Writes the chart in one format onto an open device; false when the writer refused the device.
bool writeChart(PlotChart& chart, QIODevice& device, ChartFileFormat format, QSize size) {
    const QRect bounds(QPoint(0, 0), size);
    switch (format) {
    case ChartFileFormat::Png:
    case ChartFileFormat::Jpeg:
    case ChartFileFormat::Bmp: {
        QImage image(size, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            chart.render(painter, bounds);
        }
        const char* kind = format == ChartFileFormat::Png    ? "PNG"
                           : format == ChartFileFormat::Jpeg ? "JPEG"
                                                             : "BMP";
        return image.save(&device, kind, 95);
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
        chart.render(painter, bounds);
        return painter.end();
#endif
    }
    case ChartFileFormat::Pdf: {
        QPdfWriter pdf(&device);
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point));
        pdf.setPageMargins(QMarginsF());
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        chart.render(painter, bounds);
        return painter.end();
    }
    case ChartFileFormat::Csv: {
        const QByteArray text = chart.toCsv().toUtf8();
        return device.write(text) == text.size();
    }
    }
    return false;
}

} // namespace

bool saveChart(PlotChart& chart, const QString& path, ChartFileFormat format, QSize size, QString* error) {
    // The whole file is made in memory first: the SVG and PDF writers drop their device's write errors,
    // so only a write of finished bytes can be checked. It goes to a file beside the target, renamed
    // over it only when every byte got written: a full disk leaves the old file as it was and no partial
    // new one.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString reason = QStringLiteral("writer failed");
    bool written = writeChart(chart, buffer, format, size);
    if (written) {
        QSaveFile file(path);
        written = file.open(QIODevice::WriteOnly) && file.write(buffer.data()) == buffer.data().size() &&
                  file.commit();
        if (!written) {
            reason = file.errorString();
            file.cancelWriting();
        }
    }
    if (written)
        return true;
    const bool picture =
        format == ChartFileFormat::Png || format == ChartFileFormat::Jpeg || format == ChartFileFormat::Bmp;
    const QString kind = picture ? QStringLiteral("그림") : chartFileSuffix(format).toUpper();
    if (error)
        *error = QStringLiteral("%1 파일을 쓸 수 없습니다: %2 (%3)").arg(kind, path, reason);
    return false;
}

ChartExportDialog::ChartExportDialog(QSize initialSize, QWidget* parent)
    : QDialog(parent), formats_(new QComboBox(this)), width_(new QSpinBox(this)),
      height_(new QSpinBox(this)) {
    setWindowTitle(QStringLiteral("챠트 출력"));
    setObjectName(QStringLiteral("ChartExportDialog"));
    for (int f = 0; f <= int(ChartFileFormat::Csv); ++f)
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
        const bool picture = format() != ChartFileFormat::Csv;
        width_->setEnabled(picture);
        height_->setEnabled(picture);
    });
}

ChartFileFormat ChartExportDialog::format() const {
    return ChartFileFormat(formats_->currentData().toInt());
}

void ChartExportDialog::setFormat(ChartFileFormat format) {
    formats_->setCurrentIndex(formats_->findData(int(format)));
}

QSize ChartExportDialog::pictureSize() const {
    return QSize(width_->value(), height_->value());
}

QString exportChart(PlotWidget& widget, UserDialogs& dialogs) {
    ChartExportDialog dialog(widget.size(), &widget);
    if (dialogs.execDialog(dialog) != QDialog::Accepted)
        return {};
    const ChartFileFormat format = dialog.format();
    SaveFileRequest request;
    request.title = QStringLiteral("챠트 출력");
    request.defaultSuffix = chartFileSuffix(format);
    request.filters = QStringList{chartFileFilter(format)};
    request.suggestedName = QStringLiteral("chart.") + chartFileSuffix(format);
    const QString path = dialogs.saveFileName(&widget, request);
    if (path.isEmpty())
        return {};
    QString error;
    if (!saveChart(widget.chart(), path, format, dialog.pictureSize(), &error)) {
        dialogs.error(&widget, error);
        return {};
    }
    return path;
}
