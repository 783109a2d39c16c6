#include "levels/LevelSummary.h"

QString levelSummaryText(const LevelSummary& summary) {
    if (summary.alert == 0 && summary.alarm == 0 && summary.stale == 0)
        return QStringLiteral("이상 없음");
    return QStringLiteral("경보 %1 · 주의 %2 · 지연 %3")
        .arg(summary.alarm)
        .arg(summary.alert)
        .arg(summary.stale);
}
