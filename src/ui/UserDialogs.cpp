#include "ui/UserDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QRegularExpression>

namespace {

class QtUserDialogs final : public UserDialogs {
public:
    void message(QWidget* parent, const QString& text) override {
        const std::unique_ptr<QMessageBox> box =
            makeMessageBox(parent, QMessageBox::Information, QApplication::applicationName(), text);
        box->exec();
    }
    void error(QWidget* parent, const QString& text) override {
        const std::unique_ptr<QMessageBox> box =
            makeMessageBox(parent, QMessageBox::Critical, QApplication::applicationName(), text);
        box->exec();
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
    void printPreview(QWidget* parent, const QString& title, QPageLayout::Orientation orientation,
                      const std::function<void(QPrinter*)>& paint) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(orientation);
        QPrintPreviewDialog preview(&printer, parent);
        preview.setWindowTitle(title);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&paint](QPrinter* p) { paint(p); });
        preview.exec();
    }
    int execDialog(QDialog& dialog) override { return dialog.exec(); }
};

} // namespace

int messageBoxTitleRoom(const QString& title, const QFont& font) {
    // Beside the title a title bar holds the window's icon and its buttons; Qt's own allowance for them
    // (50 pixels) cuts a short box's title on Windows.
    constexpr int kTitleBarExtras = 150;
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtras;
}

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Ok, parent);
    // The box sizes itself to its layout's minimum width: a spacer as wide as the title bar needs keeps
    // a short message from narrowing the box below its title.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins margins = grid->contentsMargins();
        const int room = messageBoxTitleRoom(title, box->font()) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    return box;
}

std::unique_ptr<UserDialogs> makeQtUserDialogs() {
    return std::make_unique<QtUserDialogs>();
}
