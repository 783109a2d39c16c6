/*
 * Turns one refresh's readings into a mark for each cell, the status bar summary, and the look and
 * tool tip each cell then shows. markBoard judges each area's freshness once. For each channel it
 * finds the channel's levels. On inclinometer areas it swaps the raw value for the displacement
 * from the area's base reading. It then rounds the value the way the cell displays it and
 * classifies it. The CellState this yields, keyed by upper-case code, is what cellLook and
 * cellToolTip read later. cellToolTip also needs the area's AreaFreshness, taken from the same
 * BoardMarks.
 */
#include "status/StatusMarks.h"

#include "data/SensorCode.h"
#include "data/SensorTypeRules.h"
#include "levels/InclinometerBaseDates.h"
#include "status/StatusReadings.h"
#include "status/StatusValueFormat.h"

#include <cmath>
#include <QSet>

namespace {

// Maps each level to the mark of the same name; a value outside the listed cases falls through to
// Normal.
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
    // A NaN level means the level is not set, and it reads as the word for "none"; set levels show
    // up to six significant digits.
    return std::isnan(level) ? QStringLiteral("없음") : QString::number(level, 'g', 6);
}

// The value as a cell of the type shows it; an empty one stays empty.
double shownValue(double value, int type) {
    // NaN and infinities pass through unchanged, because formatReadingText would turn NaN into "0"
    // and so judge an empty reading as zero.
    if (!std::isfinite(value))
        return value;
    // Goes through the cell's own text and back: with three decimals 1.0005 becomes "1.001" and
    // then 1.001, so a level of 1.001 is reached exactly when the digits show it.
    return formatReadingText(value, statusDecimals(type)).toDouble();
}

// Types drawn as depth profiles (inclinometers): their levels are displacements.
bool judgedAsDisplacement(int type) {
    return !sensorTypeRule(type).drawnAsSeries;
}

} // namespace

BoardMarks markBoard(const BoardReadings& readings, const LevelTable& levels, const FreshnessRule& rule,
                     double nowMs, const std::function<double(int type)>& limitOf,
                     const QStringList& pageLetters) {
    BoardMarks marks;
    QSet<QString> flaggedLetters;
    for (const AreaLatest& area : readings.areas) {
        const AreaFreshness freshness = judgeFreshness(area.recentTimes, nowMs, rule);
        marks.areas.append({area.letter, freshness, area.current});
        // A negative result means the area has no inclinometer; it is checked once per area, not
        // per channel.
        const bool inclinometerArea = InclinometerBaseDates::inclinometerOfArea(area.letter) >= 0;
        for (const ChannelReading& reading : area.readings) {
            // A code without a type number is judged with the levels and decimals of type 0.
            const int type = sensorTypeOf(reading.code).value_or(0);
            CellState state;
            // limitOf is called once per cell, not once per type.
            state.levels = levels.levelsOf(reading.code, type, limitOf(type));
            // Any freshness other than Fresh counts as stale, NoData included.
            state.stale = freshness.state != Freshness::Fresh;
            state.notCurrent = !area.current;
            double judged = reading.value;
            if (inclinometerArea && judgedAsDisplacement(type)) {
                DisplacementJudgement displacement;
                // Without a base reading (it could not be read) nothing is compared with the raw reading.
                displacement.baseDate = area.base ? area.base->storedDate : QString();
                const double base =
                    area.base ? area.base->values.value(reading.code.toUpper(), std::nan("")) : std::nan("");
                displacement.baseMissing = std::isnan(base);
                // For example, a reading of 12.5 over a base of 10.2 is judged as 2.3 against the
                // levels.
                displacement.displacement = reading.value - base;
                judged = displacement.displacement;
                state.displacement = displacement;
            }
            // An empty table gives zeros, not readings: those are no values to judge.
            state.level = freshness.state == Freshness::NoData
                              ? LevelState::NoValue
                              : classifyReading(shownValue(judged, type), state.levels);
            state.mark = markOf(state.level);
            // A code that repeats keeps the state of its last reading.
            marks.cells.insert(reading.code.toUpper(), state);
            // One cell can count as stale and also as alarm or alert; any of the three flags its
            // area's letter.
            bool flagged = state.stale;
            if (state.stale)
                ++marks.summary.stale;
            if (state.mark == CellMark::Alarm)
                ++marks.summary.alarm, flagged = true;
            if (state.mark == CellMark::Alert)
                ++marks.summary.alert, flagged = true;
            if (flagged)
                flaggedLetters.insert(area.letter);
        }
    }
    // The summary points at the first page in tab order whose letter was flagged; with none
    // flagged, firstFlaggedPage stays as LevelSummary sets it.
    for (qsizetype page = 0; page < pageLetters.size(); ++page) {
        if (flaggedLetters.contains(pageLetters.at(page))) {
            marks.summary.firstFlaggedPage = int(page);
            break;
        }
    }
    // The error is copied whatever number of areas were read, so the summary can report a failure
    // next to partial marks.
    marks.summary.failure = readings.error;
    return marks;
}

QString cellLook(const CellState& state) {
    // A value a failed refresh did not reach looks old just as a stale one does.
    const bool old = state.stale || state.notCurrent;
    switch (state.mark) {
    case CellMark::Alarm:
        return old ? QStringLiteral("staleAlarm") : QStringLiteral("alarm");
    case CellMark::Alert:
        return old ? QStringLiteral("staleAlert") : QStringLiteral("alert");
    case CellMark::NoValue:
        // An old empty cell looks like any other old cell under no level.
        return old ? QStringLiteral("stale") : QStringLiteral("novalue");
    case CellMark::Normal:
        break;
    }
    return old ? QStringLiteral("stale") : QString();
}

// Builds the lines in a fixed order: freshness, refresh failure, level reason, displacement, then
// the levels, joined by newlines.
QString cellToolTip(const CellState& state, const AreaFreshness& freshness) {
    QStringList lines;
    if (state.stale) {
        // NoData says only "no data"; otherwise the tip gives the age of the newest row and the
        // threshold it passed, both through ageText.
        lines << (freshness.state == Freshness::NoData
                      ? QStringLiteral("데이터 없음")
                      : QStringLiteral("지연: 최근 데이터가 %1 전 것입니다 (기준 %2)")
                            .arg(ageText(freshness.ageMs), ageText(freshness.thresholdMs)));
    }
    if (state.notCurrent)
        lines << QStringLiteral("갱신 실패: 앞서 읽은 값입니다");
    // With no data, the per-value reasons and the displacement are left out, because the cell
    // holds no reading to explain.
    const bool noData = state.stale && freshness.state == Freshness::NoData;
    switch (state.mark) {
    case CellMark::Alarm:
        lines << QStringLiteral("경보 수준 이상");
        break;
    case CellMark::Alert:
        lines << QStringLiteral("주의 수준 이상");
        break;
    case CellMark::NoValue:
        if (noData)
            break;
        // baseMissing separates a channel missing from the base reading from a channel that is
        // empty in the latest row.
        if (state.displacement && state.displacement->baseMissing)
            lines << QStringLiteral(
                "기준값 없음: 기준 데이터에 이 채널의 값이 없어 변위를 판정할 수 없습니다");
        else
            lines << QStringLiteral("값 없음: 최근 행에 이 채널의 값이 비어 있습니다");
        break;
    case CellMark::Normal:
        break;
    }
    if (state.displacement && !noData) {
        const DisplacementJudgement& d = *state.displacement;
        // An empty base date means the base is the inclinometer's first reading.
        const QString base = d.baseDate.isEmpty() ? QStringLiteral("첫 데이터") : d.baseDate;
        // A NaN displacement shows only the base; otherwise the displacement is shown with three
        // decimals.
        lines << (std::isnan(d.displacement)
                      ? QStringLiteral("기준: %1").arg(base)
                      : QStringLiteral("변위 %1 (기준: %2)").arg(formatReadingText(d.displacement, 3), base));
    }
    // The levels line is added whenever anything else was said or either level is set, so only a
    // plain normal cell without levels gets an empty tip.
    if (lines.isEmpty() && !isLevel(state.levels.alarm) && !isLevel(state.levels.alert))
        return {};
    lines << QStringLiteral("주의 %1 / 경보 %2")
                 .arg(levelText(state.levels.alert), levelText(state.levels.alarm));
    return lines.join(QLatin1Char('\n'));
}
