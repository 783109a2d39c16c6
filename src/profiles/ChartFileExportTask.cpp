/*
 * Saves a chart file on a worker thread behind the window. The window thread asks for the format
 * and path, then hands the worker a copy of the chart that no thread owns. The worker draws the
 * file's bytes, writes them through a ReplacingFile and commits them only when the task is not
 * cancelled and `race->replace()` agrees. A failure comes back as the text for the user and is
 * shown on the window thread; success and cancellation both come back empty.
 */
#include "profiles/ChartFileExportTask.h"

#include "export/ReplaceOrCancel.h"
#include "export/ReplacingFile.h"
#include "plot/PlotChart.h"
#include "plot/PlotExport.h"
#include "plot/PlotWidget.h"
#include "ui/UserDialogs.h"
#include "work/TaskRunner.h"

#include <memory>
#include <optional>
#include <QWidget>

namespace {

const QString kWritingChart = QStringLiteral("챠트 출력 중...");

// The three raster formats share one word in the message; any other format is named by its suffix
// in capitals, so a suffix "svg" gives "SVG".
QString kindOf(ChartFileFormat format) {
    switch (format) {
    case ChartFileFormat::Png:
    case ChartFileFormat::Jpeg:
    case ChartFileFormat::Bmp:
        return QStringLiteral("그림");
    default:
        return chartFileSuffix(format).toUpper();
    }
}

// Nothing when written or cancelled; otherwise what the user is told.
using ChartFileFailure = std::optional<QString>;

} // namespace

void startChartFileExport(TaskRunner& runner, PlotWidget& widget, UserDialogs& dialogs, QWidget* window) {
    const std::optional<ChartFileRequest> chosen = askForChartFile(widget, dialogs);
    if (!chosen)
        return;
    // The worker draws a copy that belongs to no thread's events, so the window may change its own.
    std::shared_ptr<PlotChart> chart(copyOfChart(widget.chart()));
    chart->moveToThread(nullptr);
    auto race = std::make_shared<ReplaceOrCancel>();
    runner.run(
        [request = *chosen, chart, race](TaskControl& task) -> ChartFileFailure {
            // Zero to zero gives no fill level, which is what makes the bar move instead of
            // counting.
            task.setProgress(0, 0);
            task.setPhase(kWritingChart);
            // Passed into the drawing so that it can stop early once the task is cancelled.
            const auto stillWanted = [&task] { return !task.isCancelled(); };
            const QString firstLine =
                QStringLiteral("%1 파일을 저장하지 못했습니다.\n").arg(kindOf(request.format));
            const QByteArray content = chartFileContent(*chart, request.format, request.size, stillWanted);
            // Cancellation is checked before the emptiness test, so an interrupted draw is never
            // reported as a failed one.
            if (task.isCancelled())
                return std::nullopt;
            if (content.isEmpty())
                return firstLine + QStringLiteral("챠트를 이 형식으로 그리지 못했습니다.");
            ReplacingFile file(request.path);
            QString error;
            if (!file.write(content, &error))
                return firstLine + error;
            // This is the last point to give up. After the write and before the commit, a cancel
            // or a refused `replace()` ends the task quietly and leaves any older file as it was.
            if (task.isCancelled() || !race->replace())
                return std::nullopt;
            if (!file.commit(&error))
                return firstLine + error;
            return std::nullopt;
        },
        // The runner belongs to the window: its results arrive only while the window exists.
        [&dialogs, window](const ChartFileFailure& failure) {
            // Only a failure text opens a dialog; a written or cancelled file shows nothing.
            if (failure)
                dialogs.error(window, *failure);
        });
}
