#include "client/WorkbookExportTask.h"

#include "export/ReplaceOrCancel.h"
#include "ui/UserDialogs.h"
#include "work/TaskRunner.h"

#include <QPointer>
#include <QWidget>

namespace {
const QString kSaved = QStringLiteral("엑셀 파일로 저장했습니다.");
const QString kWritingRows = QStringLiteral("엑셀 파일로 저장하는 중입니다...");
const QString kFinishingWorkbook = QStringLiteral("엑셀 파일 마무리 중...");

void report(const WorkbookResult& written, UserDialogs& dialogs, QWidget* window) {
    if (written.written())
        dialogs.message(window, kSaved);
    else if (written.outcome == WorkbookResult::Outcome::Failed)
        dialogs.error(window, written.message);
}

// What the worker leaves for a window whose "취소" came after the point of no return.
struct ExportEnding {
    ReplaceOrCancel race;
    WorkbookResult result; // written by the worker before it ends, read after its end on the window's thread
    bool cancelCameTooLate = false; // window thread only
};
} // namespace

void startWorkbookExport(TaskRunner& runner, const QString& path, std::vector<WorkbookTable> tables,
                         std::shared_ptr<const void> keepAlive, UserDialogs& dialogs, QWidget* window) {
    auto ending = std::make_shared<ExportEnding>();
    const quint64 generation = runner.run(
        [path, tables = std::move(tables), keepAlive = std::move(keepAlive), ending](TaskControl& task) {
            task.setPhase(kWritingRows);
            WorkbookOptions options;
            options.progress = [&task](qint64 done, qint64 total) {
                task.setProgress(done, total);
                return !task.isCancelled();
            };
            options.finishing = [&task] {
                // The file is completed in one step without news: a moving bar meanwhile.
                task.setProgress(0, 0);
                task.setPhase(kFinishingWorkbook);
            };
            options.stillWanted = [&task] { return !task.isCancelled(); };
            options.mayReplace = [&task, ending] { return !task.isCancelled() && ending->race.replace(); };
            ending->result = writeWorkbook(path, tables, options);
            return ending->result;
        },
        // The runner belongs to the window: its results arrive only while the window exists.
        [&dialogs, window](const WorkbookResult& written) { report(written, dialogs, window); });

    // "취소" that comes after the file began replacing the target cannot keep the old file: the window
    // learns how the export ended when its worker does.
    auto* watch = new QObject(&runner);
    QObject::connect(&runner, &TaskRunner::cancelled, watch, [ending, watch, &runner, generation] {
        if (runner.generation() != generation || ending->race.cancel())
            watch->deleteLater();
        else
            ending->cancelCameTooLate = true;
    });
    QObject::connect(&runner, &TaskRunner::workerEnded, watch,
                     [ending, watch, &dialogs, window, generation](quint64 ended, TaskOutcome) {
                         if (ended != generation)
                             return;
                         if (ending->cancelCameTooLate)
                             report(ending->result, dialogs, window);
                         watch->deleteLater();
                     });
}
