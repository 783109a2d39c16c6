// Workbook export: the site's last year of readings of area A's 70 inclinometer channels, as the search
// window holds them, through our writers and through a plain libxlsxwriter loop writing the same cells;
// then the memory of exports of one and five years of computed readings.

#include "BenchRunner.h"
#include "data/DatabaseError.h"
#include "data/SqlDialect.h"
#include "export/ColumnTableSource.h"
#include "export/ExcelDate.h"
#include "export/WorkbookExport.h"
#include "export/WorkbookStyle.h"
#include "search/DataSearch.h"
#include "search/ReadingExportSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#ifdef Q_OS_LINUX
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <vector>
#include <xlsxwriter.h>

namespace {

// With the date column, every table has channels + 1 = 71 columns.
constexpr int channels = 70;
constexpr qint64 rowsPerYear = 365 * 144; // 52,560 readings 10 minutes apart
// Wall-clock milliseconds, the program's unit for reading times (see core/DateTimeText.h).
const qint64 firstReading = qint64(wallClockMilliseconds(QDateTime(QDate(2023, 1, 1), QTime(0, 0))));

// Deterministic test values: NaN whenever row + 31 × channel is a multiple of 997 (row 0 channel
// 0, or row 966 channel 1), otherwise a slow sine offset by 0.37 per channel plus a small ramp
// that repeats every 50 rows.
double reading(qint64 row, int channel) {
    if ((row + channel * 31) % 997 == 0)
        return std::nan(""); // now and then a missed reading
    return 10.0 * std::sin(double(row) * 0.0007 + channel) + channel * 0.37 + double(row % 50) * 0.001;
}

// Two channels per number, X then Y: channel 0 gives 1-X, channel 1 gives 1-Y, channel 5 gives
// 3-Y.
QString channelName(int channel) {
    return QStringLiteral("경사계 %1-%2").arg(channel / 2 + 1).arg(channel % 2 ? 'Y' : 'X');
}

// The site's last year of area A's inclinometer readings, read as the search window reads them.
std::optional<ReadingColumns> siteYear(const QString& siteFolder) {
    // Each connection's name carries the bench_export_ prefix so the removeDatabase calls below
    // find it; a failed open is not checked here and shows up in the reads.
    const auto open = [&](const QString& name) {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_export_") + name);
        db.setDatabaseName(QDir(siteFolder).filePath(name + QStringLiteral(".sqlite")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
        return db;
    };
    // The braces destroy both QSqlDatabase handles before removeDatabase, which Qt requires for a
    // connection to be removed cleanly.
    std::optional<ReadingColumns> year;
    {
        const QSqlDatabase catalogueDb = open(QStringLiteral("Sensor_ID"));
        const QSqlDatabase readings = open(QStringLiteral("ST_Data"));
        try {
            const std::shared_ptr<const SiteCatalogue> catalogue = SiteCatalogue::read(catalogueDb);
            QSqlQuery area(catalogueDb);
            area.exec(QStringLiteral("SELECT 지역 FROM Area WHERE ID = 'A'"));
            QSqlQuery last(readings);
            last.exec(QStringLiteral("SELECT MAX(날짜) FROM Area_A"));
            SearchRequest request;
            request.areaName = area.next() ? area.value(0).toString() : QString();
            request.typeName = QStringLiteral("지중경사계");
            request.allTypes = false;
            // The first ten characters of the latest date text are read as an ISO date; with no
            // rows the date is invalid.
            request.end =
                last.next() ? QDate::fromString(last.value(0).toString().left(10), Qt::ISODate) : QDate();
            // Both ends count, so end minus 364 days spans 365 days.
            request.start = request.end.addDays(-364);
            const SqliteDialect dialect;
            year = DataSearch::run(DataSearch::plan(*catalogue, request, dialect), readings).readings;
        } catch (const DatabaseError& e) {
            printNote(QStringLiteral("export: the site's readings could not be read: ") + e.text);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_export_Sensor_ID"));
    QSqlDatabase::removeDatabase(QStringLiteral("bench_export_ST_Data"));
    return year;
}

// The same table computed on demand, so that measuring the writer's memory does not measure the data.
class ComputedResult : public WorkbookSource {
public:
    // Rows are computed when asked for, so the writer's memory is measured without a table held in
    // memory.
    explicit ComputedResult(qint64 rows) : rows_(rows) {}
    int columnCount() const override { return channels + 1; }
    QString heading(int column) const override {
        return column == 0 ? QStringLiteral("날짜") : channelName(column - 1);
    }
    CellKind kind(int column) const override { return column == 0 ? CellKind::Date : CellKind::Number; }
    qint64 rowCount() const override { return rows_; }
    double number(qint64 row, int column) const override { return reading(row, column - 1); }
    QDateTime date(qint64 row, int) const override {
        // Row r falls r × 600000 ms, ten minutes per row, after the first reading: row 6 is one
        // hour in.
        return fromWallClockMilliseconds(double(firstReading + row * 600000));
    }
    double wallClockDate(qint64 row, int) const override { return double(firstReading + row * 600000); }

private:
    qint64 rows_;
};

// What a hand-written export would do: the same cells and formats, straight into libxlsxwriter.
void plainLibxlsxwriterLoop(const QString& path, const WorkbookSource& source) {
    // In constant memory mode libxlsxwriter writes each row out as it goes, which needs rows
    // written in increasing order, as the loop below does.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    // Every format starts from the shared font of workbook_style, so the three formats match those
    // of our writer.
    const auto detail = [&] {
        lxw_format* format = workbook_add_format(workbook);
        format_set_font_name(format, workbook_style::fontName);
        format_set_font_size(format, workbook_style::fontPoints);
        return format;
    };
    lxw_format* heading = detail();
    format_set_bold(heading);
    format_set_pattern(heading, LXW_PATTERN_SOLID);
    format_set_bg_color(heading, workbook_style::headingFillRgb);
    lxw_format* number = detail();
    format_set_num_format(number, workbook_style::numberFormat);
    lxw_format* date = detail();
    format_set_num_format(date, workbook_style::dateFormat);

    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "A 경사계");
    const int columns = source.columnCount();
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), source.heading(c).toUtf8().constData(), heading);
    for (qint64 r = 0; r < source.rowCount(); ++r) {
        const auto row = lxw_row_t(r + 1);
        // A row whose time has no serial leaves its date cell empty.
        if (const auto serial = excelDateSerialOfWallClock(source.wallClockDate(r, 0)))
            worksheet_write_number(sheet, row, 0, *serial, date);
        for (int c = 1; c < columns; ++c) {
            const double value = source.number(r, c);
            // NaN and infinite readings are left as blank cells, as row 0 of channel 0 is.
            if (std::isfinite(value))
                worksheet_write_number(sheet, row, lxw_col_t(c), value, number);
        }
    }
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), c == 0 ? 20 : 12, nullptr);
    workbook_close(workbook);
}

// Takes the vector by value and returns the upper middle element; the callers pass three rounds,
// so it is the middle one.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

#ifdef Q_OS_LINUX
// Reads a line such as "VmHWM:   1234 kB" and returns 1234; -1 when the file cannot be read or the
// field is absent.
long statusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Peak resident memory that one export adds, measured in a forked child so runs do not share a peak.
long peakGrowthKilobytes(const QString& path, qint64 rows) {
    // The pipe carries the one long the child measures back to the parent.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // Let the peak start from here (supported since Linux 4.0); else growth counts from the fork.
        if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
        const long before = statusKilobytes("VmHWM:");
        const bool written = writeWorkbook(path, QStringLiteral("A 경사계"), ComputedResult(rows)).written();
        // A failed write reports -1 rather than a growth.
        const long growth = written ? statusKilobytes("VmHWM:") - before : -1;
        [[maybe_unused]] const auto sent = write(pipeEnds[1], &growth, sizeof growth);
        // _exit ends the child without exit handlers or flushing the stdio buffers it copied from
        // the parent.
        _exit(0);
    }
    close(pipeEnds[1]);
    long growth = -1;
    // A short read, as when the child dies before writing, also gives -1.
    if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(pipeEnds[0]);
    // Reaping the child keeps the next fork's measurement from overlapping it.
    waitpid(child, nullptr, 0);
    return growth;
}
#endif

void benchExport(const BenchContext& context) {
    QTemporaryDir dir;
    const std::optional<ReadingColumns> readings = siteYear(context.siteFolder);
    if (!readings)
        return;
    const ReadingExportSource year(*readings);
    printNote(QStringLiteral("export: the site's last year of area A's inclinometers, %1 rows x %2 channels")
                  .arg(year.rowCount())
                  .arg(year.columnCount() - 1));
    const QString xlsx = dir.filePath(QStringLiteral("year.xlsx"));
    const QString plain = dir.filePath(QStringLiteral("plain.xlsx"));
    const QString xls = dir.filePath(QStringLiteral("year.xls"));

    // Interleaved rounds, so that drift in the machine's load hits both sides alike.
    std::vector<double> ours, baseline, legacy;
    // Each round times one run of each writer, and the medians of the three rounds are compared.
    for (int round = 0; round < 3; ++round) {
        baseline.push_back(medianMilliseconds(1, [&] { plainLibxlsxwriterLoop(plain, year); }));
        ours.push_back(medianMilliseconds(1, [&] { writeWorkbook(xlsx, QStringLiteral("A 경사계"), year); }));
        legacy.push_back(
            medianMilliseconds(1, [&] { writeWorkbook(xls, QStringLiteral("A 경사계"), year); }));
    }
    const QString plainName = QStringLiteral("plain libxlsxwriter loop, same cells");
    // The .xlsx export is held to 1.3 times the plain loop, printed as OVER when it exceeds that.
    printFigure(QStringLiteral("export 1 year x 70 channels to .xlsx"), median(ours), plainName,
                median(baseline), 1.3);
    // No other writer of the older format exists to compare with: the line only says how the .xls
    // writer stands against the .xlsx limit on the same cells.
    printFigure(QStringLiteral("export 1 year x 70 channels to .xls (BIFF8)"), median(legacy),
                QStringLiteral("the .xlsx loop above (another format)"), median(baseline));
    printNote(QStringLiteral("file sizes: .xlsx %1 MB, .xls %2 MB")
                  .arg(QFileInfo(xlsx).size() / 1e6, 0, 'f', 1)
                  .arg(QFileInfo(xls).size() / 1e6, 0, 'f', 1));

#ifndef Q_OS_LINUX
    printNote(QStringLiteral("peak memory of an export: measured on Linux only"));
#else
    for (const char* suffix : {"xlsx", "xls"}) {
        const QString path = dir.filePath(QStringLiteral("memory.") + QLatin1String(suffix));
        // Both sizes write to the same path, the second overwriting the first; each runs in its
        // own child, so neither shares the other's peak.
        const long one = peakGrowthKilobytes(path, rowsPerYear);
        const long five = peakGrowthKilobytes(path, 5 * rowsPerYear);
        // Kilobytes divided by 1024 give megabytes.
        printNote(QStringLiteral(
                      "peak RSS growth of an export to .%1 of computed readings: 1 year %2 MB, 5 years %3 MB")
                      .arg(QLatin1String(suffix))
                      .arg(one / 1024.0, 0, 'f', 1)
                      .arg(five / 1024.0, 0, 'f', 1));
    }
#endif
}

// The file-scope object adds this group under the name export.
BenchRegistration reg("export", benchExport);

} // namespace
