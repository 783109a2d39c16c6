#pragma once

#include "export/WorkbookExport.h"

#include <memory>
#include <QString>
#include <vector>

class QWidget;
class TaskRunner;
class UserDialogs;

// Writes a workbook behind a window: the runner's worker writes the tables (whose sources and data
// keepAlive holds), reports its rows and then its finishing step as the runner's progress and
// phase, and gives up at "취소" until the finished file replaces the target. The window hears
// "엑셀 파일로 저장했습니다." or the failure through the dialogs.
void startWorkbookExport(TaskRunner& runner, const QString& path, std::vector<WorkbookTable> tables,
                         std::shared_ptr<const void> keepAlive, UserDialogs& dialogs, QWidget* window);
