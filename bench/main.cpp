/*
 * Runs benchmark groups that register themselves by name against one site folder given on the
 * command line, and supplies the helpers they share. Each BenchRegistration adds its group to a
 * name-ordered map before main runs. main then calls every group, or only those named after the
 * folder, with one BenchContext. Groups time work with medianMilliseconds, wait for asynchronous
 * results with waitUntil, and report through the print functions, which write one line each and
 * flush it so it shows at once.
 */
#include "BenchRunner.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <string>
#include <vector>

namespace {

// A function-local static is built on first use, so registrations from static objects in any
// translation unit find the map already constructed; std::map also makes groups run in name order.
std::map<std::string, BenchFunction>& registry() {
    static std::map<std::string, BenchFunction> groups;
    return groups;
}

} // namespace

// A second registration under a name already present is ignored by emplace, so the first group
// with that name stays.
BenchRegistration::BenchRegistration(const char* name, BenchFunction function) {
    registry().emplace(name, std::move(function));
}

QString ratioText(double ratio) {
    // Three significant digits: a ratio far below one (a peer many times slower) must not print as 0.00.
    return ratio >= 100 ? QString::number(ratio, 'f', 0) : QString::number(ratio, 'g', 3);
}

void printFigure(const QString& figure, double milliseconds, const QString& baseline,
                 double baselineMilliseconds, double ratioBudget) {
    // A baseline of zero or less gives ratio 0 rather than a division; for 30 ms against a 10 ms
    // baseline the ratio is 3, and with a budget of 2 the line ends " (budget 2 x) OVER".
    const double ratio = baselineMilliseconds > 0 ? milliseconds / baselineMilliseconds : 0.0;
    // No budget text at all when ratioBudget is zero or negative.
    const QString budget = ratioBudget > 0
                               ? QStringLiteral(" (budget %1 x)%2")
                                     .arg(ratioText(ratioBudget))
                                     .arg(ratio > ratioBudget ? QStringLiteral(" OVER") : QString())
                               : QString();
    std::printf("%-58s %10.3f ms | baseline %-44s %10.3f ms | ratio %s%s\n", qPrintable(figure), milliseconds,
                qPrintable(baseline), baselineMilliseconds, qPrintable(ratioText(ratio)), qPrintable(budget));
    std::fflush(stdout);
}

// The ratio is measured against the budget: 12 ms on a 10 ms budget prints ratio 1.2 and OVER.
void printBudgetFigure(const QString& figure, double milliseconds, double budgetMilliseconds) {
    std::printf("%-58s %10.3f ms | budget %10.2f ms | ratio %s%s\n", qPrintable(figure), milliseconds,
                budgetMilliseconds, qPrintable(ratioText(milliseconds / budgetMilliseconds)),
                milliseconds > budgetMilliseconds ? " OVER" : "");
    std::fflush(stdout);
}

void printRequestFigure(const QString& figure, double milliseconds, int requests, int maxRequests) {
    std::printf("%-58s %10.2f ms | %d requests (at most %d)%s\n", qPrintable(figure), milliseconds, requests,
                maxRequests, requests > maxRequests ? " OVER" : "");
    std::fflush(stdout);
}

void printNote(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Runs the work at least once even for zero or negative repeats; with an even count the upper of
// the two middle times is returned, e.g. index 2 of four sorted times.
double medianMilliseconds(int repeats, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < std::max(1, repeats); ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    // Returns at once without entering an event loop when the condition already holds.
    if (done())
        return true;
    QEventLoop loop;
    // Checked whenever the loop has handled what was pending and is about to sleep: the window thread
    // sleeps as it would in the program, instead of spinning a core that its workers need.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     [&] {
                         if (done())
                             loop.quit();
                     });
    // The timer quits the loop on timeout; the final done() call then reports whether the
    // condition was met in the end.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

int main(int argc, char** argv) {
    // Benchmarks draw into images, never onto a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exit code 2 when the site folder is missing or does not exist; groups to run may follow it.
    if (args.size() < 2 || !QDir(args.at(1)).exists()) {
        std::fprintf(stderr, "usage: geobench SITE_FOLDER [GROUP...]\n");
        return 2;
    }
    BenchContext context{args.at(1)};
    // An empty filter runs every registered group; names must match exactly.
    const QStringList only = args.mid(2);
    for (const auto& [name, function] : registry()) {
        if (!only.isEmpty() && !only.contains(QString::fromStdString(name)))
            continue;
        std::printf("== %s\n", name.c_str());
        function(context);
    }
    return 0;
}
