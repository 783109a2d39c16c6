#include "reportui/ReportJob.h"

#include "export/ReplacingFile.h"
#include "work/TaskControl.h"
#include "work/TaskErrors.h"

#include <QFile>

bool replaceFileWith(const QString& path, const QByteArray& bytes, QString* error) {
    ReplacingFile file(path);
    if (!file.create(error))
        return false;
    QFile out(file.temporaryPath());
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    // A full disk may only show at the flush or the close: each is checked.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        *error = out.errorString();
        return false;
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        *error = out.errorString();
        return false;
    }
    return file.commit(error);
}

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
    if (!replaceFileWith(request.path, pdf.bytes, &reason))
        throw TaskFailure(QStringLiteral("보고서 파일을 저장하지 못했습니다.\n%1").arg(reason));
    result.pageCount = pdf.pageCount;
    result.bytes = pdf.bytes.size();
    result.contents = pdf.contents;
    return result;
}
