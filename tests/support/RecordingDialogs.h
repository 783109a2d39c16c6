#pragma once

#include "ui/UserDialogs.h"

#include <deque>
#include <functional>
#include <QDialog>
#include <QStringList>

// Test stand-in for every modal window: records texts and answers dialogs from queued replies.
class RecordingDialogs final : public UserDialogs {
public:
    QStringList messages;
    QStringList errors;
    QStringList saveTitles;
    QStringList previewTitles;
    int previewPages = 0;
    QList<QPageLayout::Orientation> previewOrientations;
    // Where print previews write their pages as PDF (nowhere when empty).
    QString previewPdf;

    // Answers for the next save-file dialogs (empty string = cancel); none queued = cancel.
    std::deque<QString> saveAnswers;
    // Called for the next dialogs run modally; it fills fields and returns the result code.
    std::deque<std::function<int(QDialog&)>> dialogAnswers;

    void message(QWidget*, const QString& text) override { messages << text; }
    // Called after each error report is recorded, while the report would be open.
    std::function<void()> onError;

    void error(QWidget*, const QString& text) override {
        errors << text;
        if (onError)
            onError();
    }
    QString saveFileName(QWidget*, const SaveFileRequest& request) override;
    void printPreview(QWidget*, const QString& title, QPageLayout::Orientation orientation,
                      const std::function<void(QPrinter*)>& paint) override;
    int execDialog(QDialog& dialog) override;

    void clear() {
        messages.clear();
        errors.clear();
    }
};
