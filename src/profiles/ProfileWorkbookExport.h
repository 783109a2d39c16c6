#pragma once

#include <memory>
#include <QString>

class QWidget;
class TaskRunner;
class UserDialogs;
class WorkbookSource;

// Writes a workbook behind a window: the runner's worker writes the source (whose data the shared
// pointer keeps alive), reports its rows and then its finishing step as the runner's progress and
// phase, and gives up at "취소" until the finished file replaces the target. The window hears
// "엑셀 파일로 저장했습니다." or the failure through the dialogs.
void startWorkbookExport(TaskRunner& runner, const QString& path, const QString& sheetName,
                         std::shared_ptr<const WorkbookSource> source, UserDialogs& dialogs, QWidget* window);
