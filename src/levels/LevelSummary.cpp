/*
 * Builds the status bar's one-line text from a LevelSummary: the three counts, led by the failure
 * notice and the last good time after a failed refresh, or a no-problem text.
 */
#include "levels/LevelSummary.h"

QString levelSummaryText(const LevelSummary& summary) {
    const QString counts = QStringLiteral("경보 %1 · 주의 %2 · 지연 %3")
                               .arg(summary.alarm)
                               .arg(summary.alert)
                               .arg(summary.stale);
    if (summary.failed()) {
        const QString last =
            summary.lastGoodRefresh.isEmpty() ? QStringLiteral("없음") : summary.lastGoodRefresh;
        return QStringLiteral("갱신 실패 (마지막 성공 %1) · %2").arg(last, counts);
    }
    // Checked only after the failure branch, so a failed refresh with all counts zero still shows
    // the counts.
    if (summary.alert == 0 && summary.alarm == 0 && summary.stale == 0)
        return QStringLiteral("이상 없음");
    return counts;
}
