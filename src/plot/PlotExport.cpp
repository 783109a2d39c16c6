#include "plot/PlotExport.h"

#include "plot/PlotChart.h"
#include "plot/PlotWidget.h"
#include "ui/UserDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSpinBox>
#include <QSvgGenerator>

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

bool saveChart(PlotChart& chart, const QString& path, ChartFileFormat format, QSize size, QString* error) {
    const QRect bounds(QPoint(0, 0), size);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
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
        return image.save(path, kind, 95) || fail(QStringLiteral("그림 파일을 쓸 수 없습니다: ") + path);
    }
    case ChartFileFormat::Svg: {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(bounds);
        svg.setTitle(chart.title());
        QPainter painter;
        if (!painter.begin(&svg))
            return fail(QStringLiteral("SVG 파일을 쓸 수 없습니다: ") + path);
        chart.render(painter, bounds);
        return true;
    }
    case ChartFileFormat::Pdf: {
        QPdfWriter pdf(path);
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point));
        pdf.setPageMargins(QMarginsF());
        QPainter painter;
        if (!painter.begin(&pdf))
            return fail(QStringLiteral("PDF 파일을 쓸 수 없습니다: ") + path);
        chart.render(painter, bounds);
        return true;
    }
    case ChartFileFormat::Csv: {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return fail(QStringLiteral("CSV 파일을 쓸 수 없습니다: ") + path);
        file.write(chart.toCsv().toUtf8());
        return true;
    }
    }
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
