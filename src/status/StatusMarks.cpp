#include "status/StatusMarks.h"

#include "data/SensorCode.h"
#include "status/StatusReadings.h"

#include <cmath>

namespace {

CellMark markOf(LevelState level) {
    switch (level) {
    case LevelState::Alert:
        return CellMark::Alert;
    case LevelState::Alarm:
        return CellMark::Alarm;
    case LevelState::NoValue:
        return CellMark::NoValue;
    case LevelState::Normal:
        break;
    }
    return CellMark::Normal;
}

QString levelText(double level) {
    return std::isnan(level) ? QStringLiteral("없음") : QString::number(level, 'g', 6);
}

} // namespace

BoardMarks markBoard(const BoardReadings& readings, const LevelTable& levels, const FreshnessRule& rule,
                     double nowMs, const std::function<double(int type)>& limitOf,
                     const QStringList& pageLetters) {
    BoardMarks marks;
    QSet<QString> flaggedLetters;
    for (const AreaLatest& area : readings.areas) {
        const AreaFreshness freshness = judgeFreshness(area.recentTimes, nowMs, rule);
        const bool stale = freshness.state != Freshness::Fresh;
        marks.areas.append({area.letter, freshness});
        for (const ChannelReading& reading : area.readings) {
            const int type = sensorTypeOf(reading.code).value_or(0);
            CellState state;
            state.levels = levels.levelsOf(reading.code, type, limitOf(type));
            // An empty table gives zeros, not readings: those are no values to judge.
            state.level = freshness.state == Freshness::NoData ? LevelState::NoValue
                                                               : classifyReading(reading.value, state.levels);
            state.mark = stale ? CellMark::Stale : markOf(state.level);
            marks.cells.insert(reading.code.toUpper(), state);
            switch (state.mark) {
            case CellMark::Stale:
                ++marks.summary.stale;
                break;
            case CellMark::Alert:
                ++marks.summary.alert;
                break;
            case CellMark::Alarm:
                ++marks.summary.alarm;
                break;
            default:
                continue;
            }
            flaggedLetters.insert(area.letter);
        }
    }
    for (qsizetype page = 0; page < pageLetters.size(); ++page) {
        if (flaggedLetters.contains(pageLetters.at(page))) {
            marks.summary.firstFlaggedPage = int(page);
            break;
        }
    }
    return marks;
}

QString cellToolTip(const CellState& state, const AreaFreshness& freshness) {
    QStringList lines;
    switch (state.mark) {
    case CellMark::Stale:
        lines << (freshness.state == Freshness::NoData
                      ? QStringLiteral("데이터 없음")
                      : QStringLiteral("지연: 최근 데이터가 %1 전 것입니다 (기준 %2)")
                            .arg(ageText(freshness.ageMs), ageText(freshness.thresholdMs)));
        break;
    case CellMark::NoValue:
        lines << QStringLiteral("값 없음: 최근 행에 이 채널의 값이 비어 있습니다");
        break;
    case CellMark::Alarm:
        lines << QStringLiteral("경보 수준 이상");
        break;
    case CellMark::Alert:
        lines << QStringLiteral("주의 수준 이상");
        break;
    case CellMark::Normal:
        break;
    }
    if (state.mark == CellMark::Normal && !isLevel(state.levels.alarm) && !isLevel(state.levels.alert))
        return {};
    lines << QStringLiteral("주의 %1 / 경보 %2")
                 .arg(levelText(state.levels.alert), levelText(state.levels.alarm));
    return lines.join(QLatin1Char('\n'));
}
