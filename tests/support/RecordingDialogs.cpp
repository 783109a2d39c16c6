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
    // Paints into a PDF printer so the page painting runs exactly as in a preview.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/dev/null"));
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
