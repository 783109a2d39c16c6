#pragma once

#include "report/ReportContent.h"

#include <functional>
#include <QByteArray>
#include <QString>
#include <vector>

// The sections a user can leave out of a report.
struct ReportSections {
    bool summary = true;
    bool events = true;
    bool completeness = true;
    bool charts = true;
    bool inclinometers = true;
    bool operator==(const ReportSections&) const = default;
};

// What the cover says besides the period.
struct ReportMeta {
    QString site;
    QString madeAt;  // the program's date-time text
    QString program; // name and version
};

struct ReportFeedback {
    // "차트 그리는 중 3/24" and the like, with the work done of the whole.
    std::function<void(const QString& phase, qint64 done, qint64 total)> progress;
    std::function<bool()> cancelled;
};

struct ReportPdf {
    QByteArray bytes;
    int pageCount = 0;
    // The table of contents: each section's title and its first page (1-based).
    std::vector<std::pair<QString, int>> contents;
};

// The report as a PDF on A4: the cover with the table of contents, then the chosen sections, each page with
// the period in its header and its number in the footer. Charts are drawn by the plot layer as vectors,
// dense series reduced to what the page's resolution can show. Throws TaskCancelled when the feedback
// says the work was cancelled.
ReportPdf writeReportPdf(const ReportInput& input, const ReportContent& content, const ReportMeta& meta,
                         const ReportSections& sections, const ReportFeedback& feedback = {});
