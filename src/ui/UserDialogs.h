#pragma once

#include <functional>
#include <memory>
#include <QMessageBox>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QDialog;
class QFont;
class QPrinter;
class QWidget;

// What the save-file dialog is asked for; the answer is a path or empty when cancelled.
struct SaveFileRequest {
    QString title;
    QString defaultSuffix; // without the dot, e.g. "xls"
    QStringList filters;   // e.g. "엑셀 파일 (*.xls)"
    QString suggestedName;
};

// The one seam for everything modal: message boxes, the application's error report, the save-file
// dialog, print previews and any other dialog run modally. The program passes the real Qt dialogs to its
// windows; tests pass their own to read the exact texts and answer without blocking.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // An expected failure or a notice, with the program's fixed text, and an OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // The application-wide error report for unexpected failures.
    virtual void error(QWidget* parent, const QString& text) = 0;
    virtual QString saveFileName(QWidget* parent, const SaveFileRequest& request) = 0;
    // Shows a print preview whose pages are painted by paint(printer), on pages of the given orientation
    // until the user picks another.
    virtual void printPreview(QWidget* parent, const QString& title, QPageLayout::Orientation orientation,
                              const std::function<void(QPrinter*)>& paint) = 0;
    // Runs a dialog modally and returns its result code (QDialog::Accepted or Rejected).
    virtual int execDialog(QDialog& dialog) = 0;
};

// The message box the real dialogs show: OK only, and wide enough for its whole title.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text);
// The width a message box needs for its title bar to show the title whole.
int messageBoxTitleRoom(const QString& title, const QFont& font);

// The real Qt dialogs, for the running program.
std::unique_ptr<UserDialogs> makeQtUserDialogs();
