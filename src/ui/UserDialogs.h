#pragma once

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>

class QDialog;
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
    // Shows a print preview whose pages are painted by paint(printer).
    virtual void printPreview(QWidget* parent, const QString& title,
                              const std::function<void(QPrinter*)>& paint) = 0;
    // Runs a dialog modally and returns its result code (QDialog::Accepted or Rejected).
    virtual int execDialog(QDialog& dialog) = 0;
};

// The real Qt dialogs, for the running program.
std::unique_ptr<UserDialogs> makeQtUserDialogs();
