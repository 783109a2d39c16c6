#pragma once

#include "reportui/ReportJob.h"
#include "reportui/ReportRead.h"
#include "reportui/ReportSettings.h"

#include <QDialog>

class ClientContext;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TaskRunner;

// "보고서": the period, the areas, the sections and the file of a period report; "만들기" writes it on a
// background task with its progress and "취소", then offers to open it. The choices are remembered per user.
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(ClientContext& context, BaseDateOf baseDateOf, QWidget* parent = nullptr);
    ~ReportDialog() override;

    // The file name proposed for the chosen site and period, e.g. "현장_보고서_2026-01-01_2026-01-31.pdf".
    static QString proposedFileName(const QString& site, const ReportPeriod& period);

    // Starts writing the report as chosen; false (with a message shown) when the choices cannot make one.
    bool makeReport();
    TaskRunner& runner() const { return *runner_; }
    // The outcome of the last report written in this dialog (empty path before one).
    const ReportResult& lastResult() const { return lastResult_; }

protected:
    void reject() override;

private:
    void buildWidgets();
    void applyChoices();
    void applyShortcut(PeriodShortcut shortcut);
    void proposeFile();
    void chooseFile();
    ReportChoices currentChoices() const;
    QStringList chosenAreas() const;
    void showWorking(bool working);
    void finish(const ReportResult& result);
    QString siteName() const;

    ClientContext& context_;
    BaseDateOf baseDateOf_;
    TaskRunner* runner_;
    ReportResult lastResult_;
    QDateEdit* firstEdit_ = nullptr;
    QDateEdit* lastEdit_ = nullptr;
    QListWidget* areaList_ = nullptr;
    QCheckBox* summaryCheck_ = nullptr;
    QCheckBox* eventsCheck_ = nullptr;
    QCheckBox* completenessCheck_ = nullptr;
    QCheckBox* chartsCheck_ = nullptr;
    QCheckBox* inclinometersCheck_ = nullptr;
    QLineEdit* fileEdit_ = nullptr;
    QLabel* phaseLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* makeButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    // The proposed file name is followed until the user types one of their own.
    QString proposedPath_;
};
