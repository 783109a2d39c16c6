// geodemo: writes the demo site, an embedded site with generated readings, into a folder.
#include "demo/DemoSite.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Fills options from the command line and returns false with a message in error at the first bad
// value, leaving later fields unset; parser.process itself handles --help and, as
// QCommandLineParser does, exits on an unknown option.
bool parse(const QCoreApplication& app, DemoSiteOptions& options, QString& error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a demo monitoring site (Sensor_ID, ST_Data and "
                                                    "ST_DataRaw as .sqlite files) into a folder."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Site folder (created if missing)."),
                                 QStringLiteral("folder"));
    const QCommandLineOption days(QStringLiteral("days"), QStringLiteral("Days of readings (default 365)."),
                                  QStringLiteral("n"), QStringLiteral("365"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the readings (default 1)."),
                                  QStringLiteral("s"), QStringLiteral("1"));
    const QCommandLineOption end(
        QStringLiteral("end"),
        QStringLiteral("Time of the last reading, \"yyyy-MM-dd HH:mm:ss\" (default now)."),
        QStringLiteral("time"));
    const QCommandLineOption stopArea(QStringLiteral("stop-area"),
                                      QStringLiteral("Area whose readings stop before the end."),
                                      QStringLiteral("letter"));
    const QCommandLineOption stopHours(QStringLiteral("stop-hours"),
                                       QStringLiteral("Hours before the end at which that area stops."),
                                       QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption alarm(
        QStringLiteral("alarm"),
        QStringLiteral("Channels that end over their alarm level (comma-separated)."),
        QStringLiteral("codes"));
    const QCommandLineOption alert(
        QStringLiteral("alert"), QStringLiteral("Channels that end at their alert level (comma-separated)."),
        QStringLiteral("codes"));
    const QCommandLineOption gapArea(QStringLiteral("gap-area"),
                                     QStringLiteral("Area with a stretch of lost readings."),
                                     QStringLiteral("letter"));
    const QCommandLineOption gapHours(QStringLiteral("gap-hours"),
                                      QStringLiteral("Hours of readings that area lost."),
                                      QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption gapEndHours(QStringLiteral("gap-end-hours"),
                                         QStringLiteral("Hours before the end at which the gap ends."),
                                         QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions(
        {out, days, seed, end, stopArea, stopHours, alarm, alert, gapArea, gapHours, gapEndHours});
    parser.process(app);

    bool ok = true;
    options.folder = parser.value(out);
    options.days = parser.value(days).toInt(&ok);
    // A missing --out is reported before a bad --days, so "--days x" without --out names --out.
    if (options.folder.isEmpty() || !ok) {
        error = options.folder.isEmpty() ? QStringLiteral("--out is required") : QStringLiteral("bad --days");
        return false;
    }
    // Upper-cased, so --stop-area b and B give the same letter; an absent option leaves it empty.
    options.stoppedArea = parser.value(stopArea).toUpper();
    options.stoppedHours = parser.value(stopHours).toInt(&ok);
    // Zero, the default, passes; a negative count or text such as 2h is rejected.
    if (!ok || options.stoppedHours < 0) {
        error = QStringLiteral("bad --stop-hours");
        return false;
    }
    options.gapArea = parser.value(gapArea).toUpper();
    options.gapHours = parser.value(gapHours).toInt(&ok);
    // ok is shared: --gap-end-hours is read only when --gap-hours parsed, and one message covers
    // both.
    if (ok)
        options.gapEndHours = parser.value(gapEndHours).toInt(&ok);
    if (!ok || options.gapHours < 0 || options.gapEndHours < 0) {
        error = QStringLiteral("bad --gap-hours or --gap-end-hours");
        return false;
    }
    // Codes are upper-cased and split on commas with empty parts dropped: "a1,,b2" gives A1 and
    // B2; spaces stay part of a code, and an absent option gives an empty list.
    options.alarmChannels = parser.value(alarm).toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts);
    options.alertChannels = parser.value(alert).toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // toUInt rejects a negative seed as well as non-numbers.
    options.seed = parser.value(seed).toUInt(&ok);
    if (!ok) {
        error = QStringLiteral("bad --seed");
        return false;
    }
    if (parser.isSet(end)) {
        // The format is exact: a value missing its seconds gives an invalid time and this error.
        options.end = QDateTime::fromString(parser.value(end), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!options.end.isValid()) {
            error = QStringLiteral("bad --end, expected \"yyyy-MM-dd HH:mm:ss\"");
            return false;
        }
    } else {
        options.end = QDateTime::currentDateTime(); // fixed once, so the summary names the same readings
    }
    return true;
}

} // namespace

// Exit status 2 means the command line was rejected, 1 that writing the site failed (error then
// holds why), 0 success.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    DemoSiteOptions options;
    QString error;
    if (!parse(app, options, error)) {
        std::fprintf(stderr, "geodemo: %s\n", qPrintable(error));
        return 2;
    }
    // The callback prints only when the tens digit of the percent differs from that of the last
    // one printed: after 23, a report of 29 is skipped and 30 is printed; it always returns true.
    int shown = -1;
    options.progress = [&shown](int percent) {
        if (percent / 10 != shown / 10) {
            shown = percent;
            std::printf("geodemo: %3d %%\n", percent);
            std::fflush(stdout);
        }
        return true;
    };
    // Timing starts after parsing, so the summary covers the writing only.
    QElapsedTimer timer;
    timer.start();
    if (!writeDemoSite(options, &error)) {
        std::fprintf(stderr, "geodemo: %s\n", qPrintable(error));
        return 1;
    }
    // Elapsed milliseconds become seconds with one decimal: 2340 ms prints as 2.3 s.
    std::printf("geodemo: %d days from %s written to %s in %.1f s\n", options.days,
                qPrintable(demoFirstReading(options).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                qPrintable(options.folder), static_cast<double>(timer.elapsed()) / 1000.0);
    return 0;
}
