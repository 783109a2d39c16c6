#pragma once

#include <QDate>
#include <QString>

// The days a report covers: whole days from the first to the last, both included. Times are wall-clock
// milliseconds (core/DateTimeText.h), as reading times are.
struct ReportPeriod {
    QDate first;
    QDate last;

    bool isValid() const { return first.isValid() && last.isValid() && first <= last; }
    // Midnight starting the first day.
    double startMs() const;
    // Midnight after the last day: the period holds the times t with startMs() <= t < endMs().
    double endMs() const;
    int dayCount() const { return int(first.daysTo(last)) + 1; }
    // "2026-01-01 ~ 2026-01-31"
    QString text() const;
    bool operator==(const ReportPeriod&) const = default;
};

// The dialog's shortcuts, counted back from today (today included).
enum class PeriodShortcut { Last7Days, Last30Days, ThisMonth, LastMonth };
ReportPeriod periodOf(PeriodShortcut shortcut, QDate today);
