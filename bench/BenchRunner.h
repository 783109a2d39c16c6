#pragma once

#include <functional>
#include <QString>

// What every benchmark gets: the site folder given on the command line (a demo site made by geodemo).
struct BenchContext {
    QString siteFolder;
};

// A ratio with three significant digits (whole numbers from 100 on).
QString ratioText(double ratio);
// Prints one figure beside its baseline measured in the same run, and their ratio; with the budget of that
// ratio where the house has one (marked OVER when it is exceeded).
void printFigure(const QString& figure, double milliseconds, const QString& baseline,
                 double baselineMilliseconds, double ratioBudget = 0);
// Prints a figure that has a fixed budget rather than a baseline.
void printBudgetFigure(const QString& figure, double milliseconds, double budgetMilliseconds);
// Prints a figure measured against a server with the requests it sent and their target.
void printRequestFigure(const QString& figure, double milliseconds, int requests, int maxRequests);
// Prints a free-form measured line (sizes, memory).
void printNote(const QString& text);

// Median wall time of `repeats` runs of work, in milliseconds.
double medianMilliseconds(int repeats, const std::function<void()>& work);

// Runs the window thread's event loop until done() holds (checked each time the loop goes idle) or the
// timeout passes; whether done() holds.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 600000);

using BenchFunction = std::function<void(const BenchContext&)>;

// A file-level object of this type adds a benchmark group; groups run in name order.
struct BenchRegistration {
    BenchRegistration(const char* name, BenchFunction function);
};
