#pragma once

#include "reportui/ReportDocument.h"
#include "reportui/ReportRead.h"

#include <QSqlDatabase>
#include <QString>

class TaskControl;

// One report to make: what to read, what the cover says, the sections and the file.
struct ReportRequest {
    ReportReadPlan read;
    ReportMeta meta;
    ReportSections sections;
    QString path;
};

struct ReportResult {
    QString path;
    int pageCount = 0;
    qint64 bytes = 0;
    int requests = 0;
    std::vector<std::pair<QString, int>> contents;
};

// Reads, works out the tables, lays out the PDF and puts it in place of the target in one step: until the
// new file is whole the old one stays as it was. Runs on a task's connection; throws DatabaseError for
// the reads, TaskCancelled on a cancel and TaskFailure (a Korean message with the reason below it) when
// the file cannot be written.
ReportResult makeReport(const QSqlDatabase& db, const ReportRequest& request, TaskControl* task);
