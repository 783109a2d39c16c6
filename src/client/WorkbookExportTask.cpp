#include "client/WorkbookExportTask.h"

#include "ui/UserDialogs.h"
#include "work/TaskRunner.h"

#include <QWidget>

namespace {
const QString kSaved = QStringLiteral("엑셀 파일로 저장했습니다.");
const QString kWritingRows = QStringLiteral("엑셀 파일로 저장하는 중입니다...");
const QString kFinishingWorkbook = QStringLiteral("엑셀 파일 마무리 중...");
} // namespace

void startWorkbookExport(TaskRunner& runner, const QString& path, std::vector<WorkbookTable> tables,
                         std::shared_ptr<const void> keepAlive, UserDialogs& dialogs, QWidget* window) {
    runner.run(
        [path, tables = std::move(tables), keepAlive = std::move(keepAlive)](TaskControl& task) {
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
            return writeWorkbook(path, tables, options);
        },
        // The runner belongs to the window: its results arrive only while the window exists.
        [&dialogs, window](const WorkbookResult& written) {
            if (written.written())
                dialogs.message(window, kSaved);
            else if (written.outcome == WorkbookResult::Outcome::Failed)
                dialogs.error(window, written.message);
        });
}
