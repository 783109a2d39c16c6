/*
 * Runs the report in four stages, in order: reading, building the tables, laying out the PDF and
 * replacing the file. The task may be null, in which case nothing reports progress and nothing
 * cancels; otherwise each stage is followed by a cancel check.
 */
#include "reportui/ReportJob.h"

#include "export/ReplacingFile.h"
#include "work/TaskControl.h"
#include "work/TaskErrors.h"

ReportResult makeReport(const QSqlDatabase& db, const ReportRequest& request, TaskControl* task) {
    ReportResult result;
    result.path = request.path;
    const ReportInput input = readReport(db, request.read, task, &result.requests);
    if (task) {
        task->throwIfCancelled();
        task->setPhase(QStringLiteral("표 만드는 중"));
    }
    const ReportContent content = buildReportContent(input, [task] { return task && task->isCancelled(); });
    if (task)
        task->throwIfCancelled();
    ReportFeedback feedback;
    if (task) {
        feedback.progress = [task](const QString& phase, qint64 done, qint64 total) {
            task->setPhase(phase);
            task->setProgress(done, total);
        };
        feedback.cancelled = [task] { return task->isCancelled(); };
    }
    const ReportPdf pdf = writeReportPdf(input, content, request.meta, request.sections, feedback);
    if (task) {
        task->throwIfCancelled();
        task->setPhase(QStringLiteral("파일 쓰는 중"));
    }
    QString reason;
    // The write comes after the last cancel check, so a cancelled task leaves the target
    // untouched, and the result's fields are filled only once the write has succeeded.
    if (!replaceFileWith(request.path, pdf.bytes, &reason))
        throw TaskFailure(QStringLiteral("보고서 파일을 저장하지 못했습니다.\n%1").arg(reason));
    result.pageCount = pdf.pageCount;
    result.bytes = pdf.bytes.size();
    result.contents = pdf.contents;
    return result;
}
