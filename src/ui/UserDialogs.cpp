#include "ui/UserDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QRegularExpression>

namespace {

class QtUserDialogs final : public UserDialogs {
public:
    void message(QWidget* parent, const QString& text) override {
        QMessageBox::information(parent, QApplication::applicationName(), text);
    }
    void error(QWidget* parent, const QString& text) override {
        QMessageBox::critical(parent, QApplication::applicationName(), text);
    }
    QString saveFileName(QWidget* parent, const SaveFileRequest& request) override {
        QFileDialog dialog(parent, request.title);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(request.filters);
        dialog.setDefaultSuffix(request.defaultSuffix);
        // A name typed without an ending takes the ending of the filter chosen, not always the first one.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            const QRegularExpressionMatch ending =
                QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
            if (ending.hasMatch())
                dialog.setDefaultSuffix(ending.captured(1));
        });
        if (!request.suggestedName.isEmpty())
            dialog.selectFile(request.suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
    void printPreview(QWidget* parent, const QString& title,
                      const std::function<void(QPrinter*)>& paint) override {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog preview(&printer, parent);
        preview.setWindowTitle(title);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&paint](QPrinter* p) { paint(p); });
        preview.exec();
    }
    int execDialog(QDialog& dialog) override { return dialog.exec(); }
};

} // namespace

std::unique_ptr<UserDialogs> makeQtUserDialogs() {
    return std::make_unique<QtUserDialogs>();
}
