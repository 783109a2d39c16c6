/*
 * Converts a report period to wall-clock milliseconds and to text, and turns the dialog's
 * shortcuts into periods.
 */
#include "report/ReportPeriod.h"

#include "core/DateTimeText.h"

double ReportPeriod::startMs() const {
    return wallClockMilliseconds(wallClockDays(first, last).from);
}

double ReportPeriod::endMs() const {
    return wallClockMilliseconds(wallClockDays(first, last).to);
}

QString ReportPeriod::text() const {
    return first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" ~ ") +
           last.toString(QStringLiteral("yyyy-MM-dd"));
}

ReportPeriod periodOf(PeriodShortcut shortcut, QDate today) {
    switch (shortcut) {
    case PeriodShortcut::Last7Days:
        // Both ends count, so seven days end at today and start six days before it.
        return {today.addDays(-6), today};
    case PeriodShortcut::Last30Days:
        return {today.addDays(-29), today};
    case PeriodShortcut::ThisMonth:
        return {QDate(today.year(), today.month(), 1), today};
    case PeriodShortcut::LastMonth: {
        // The month before today's, from its first day to its last.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    }
    // Reached only by a value outside the enum's named shortcuts: today alone.
    return {today, today};
}
