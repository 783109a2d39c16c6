#include "support/RecordingDialogs.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

QString RecordingDialogs::saveFileName(QWidget*, const SaveFileRequest& request) {
    saveTitles << request.title;
    if (saveAnswers.empty())
        return {};
    QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

void RecordingDialogs::printPreview(QWidget*, const QString& title, QPageLayout::Orientation orientation,
                                    const std::function<void(QPrinter*)>& paint) {
    previewTitles << title;
    previewOrientations << orientation;
    // Paints into a PDF printer so the page painting runs exactly as in a preview; at the preview's own
    // resolution when the page is kept to be looked at.
    QPrinter printer(previewPdf.isEmpty() ? QPrinter::ScreenResolution : QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(previewPdf.isEmpty() ? QStringLiteral("/dev/null") : previewPdf);
    printer.setPageOrientation(orientation);
    paint(&printer);
    ++previewPages;
}

int RecordingDialogs::execDialog(QDialog& dialog) {
    if (dialogAnswers.empty())
        return QDialog::Rejected;
    auto answer = std::move(dialogAnswers.front());
    dialogAnswers.pop_front();
    return answer(dialog);
}
