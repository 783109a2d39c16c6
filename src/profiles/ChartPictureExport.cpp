/*
 * Writes a chart widget to a file whose suffix picks the form, and asks the user for that file.
 * SVG and PDF are drawn as vector pages, CSV writes the chart's data as UTF-8 text, and any other
 * suffix is rendered to an image that QImage saves by its suffix. An error is returned as text,
 * and an empty string means written or cancelled.
 */
#include "profiles/ChartPictureExport.h"

#include "plot/PlotWidget.h"
#include "shell/UserDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

QString writeChartFile(PlotWidget& chart, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The picture is never smaller than 640 by 480 in either direction: a 300×200 widget gives
    // 640×480, and an 800×400 one gives 800×480.
    const QRect bounds(QPoint(0, 0), chart.size().expandedTo(QSize(640, 480)));
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(bounds.size());
        svg.setViewBox(bounds);
        QPainter painter(&svg);
        chart.render(painter, bounds);
        return {};
    }
    if (suffix == QLatin1String("pdf")) {
        QPdfWriter pdf(path);
        pdf.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&pdf);
        // The chart fills the whole landscape page, measured from the writer's device rather than
        // from the widget.
        chart.render(painter,
                     QRect(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height())));
        return {};
    }
    if (suffix == QLatin1String("csv")) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return file.errorString();
        file.write(chart.chart().toCsv().toUtf8());
        return {};
    }
    // Filled white first because the ARGB image would otherwise leave every undrawn pixel
    // transparent.
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        chart.render(painter, bounds);
    }
    return image.save(path) ? QString() : QStringLiteral("%1: cannot be written").arg(path);
}

QString exportChartPicture(QWidget* parent, PlotWidget& chart) {
    SaveFileRequest request;
    request.title = QStringLiteral("챠트 출력");
    request.defaultSuffix = QStringLiteral("png");
    request.filters = QStringList{QStringLiteral("PNG (*.png)"), QStringLiteral("BMP (*.bmp)"),
                                  QStringLiteral("SVG (*.svg)"), QStringLiteral("PDF (*.pdf)"),
                                  QStringLiteral("CSV (*.csv)")};
    const QString path = userDialogs().saveFileName(parent, request);
    // A cancelled dialog gives an empty path and so the same empty result as a success.
    return path.isEmpty() ? QString() : writeChartFile(chart, path);
}
