/*
 * Tests writeWorkbook end to end for both .xlsx and .xls. Each case builds a column source, writes
 * into a QTemporaryDir, and then reads the result back through readback::read or inspects which
 * files the folder holds. Most cases check the outcome around the write: cancels through the
 * progress, finishing, stillWanted and mayReplace callbacks, unwritable targets, stale .part
 * files, permissions and full disks, where the old target must keep its bytes and no temporary may
 * remain. Some cases rerun this test binary as a child process, steered by environment variables,
 * so that it can quit mid-export or write onto a tiny mounted file system. Further cases check
 * Excel date serials, and hand-built zips feed problemWithFinishedWorkbook.
 */
#include "core/DateTimeText.h"
#include "export/ColumnTableSource.h"
#include "export/ExcelDate.h"
#include "export/FinishedWorkbookCheck.h"
#include "export/ReplaceOrCancel.h"
#include "export/ReplacingFile.h"
#include "export/WorkbookExport.h"
#include "WorkbookReadBack.h"

#include <cmath>
#include <ctime>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <random>
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// NaN marks an empty reading in number and date columns, and such cells read back as empty
// strings.
const double empty = std::nan("");

// Parses wall-clock text into milliseconds. The value() call assumes the literal parses, so a
// malformed literal stops the test here instead of yielding a number.
double msecs(const char* wallClock) {
    return parseWallClockMilliseconds(QString::fromLatin1(wallClock)).value();
}

// Runs the rest of the test in a zone with daylight saving.
[[nodiscard]] auto inNewYork() {
    // Both the old value and whether TZ was set at all are kept, so an unset TZ is restored as
    // unset rather than as an empty value. tzset makes the C library reread the zone.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "America/New_York");
    tzset();
    // The guard restores the zone when the caller's variable leaves scope. This is why the result
    // is nodiscard: a discarded guard would restore at once.
    return qScopeGuard([zone, hadZone] {
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    });
}

// On failure, QVERIFY here returns only from this helper. The failure is recorded, but the calling
// test goes on.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Appends value as width little-endian bytes. Bytes past the eighth are written as zero, which
// keeps the shift below 64 bits; for example, width 12 with value 0 writes twelve zero bytes.
void putLittle(QByteArray& out, quint64 value, int width) {
    for (int i = 0; i < width; ++i)
        out.append(char(i < 8 ? (value >> (8 * i)) & 0xFF : 0));
}

// This is the bitwise CRC-32 that zip stores per entry: reflected polynomial, all-ones start and
// final inversion. The term 0 - (crc & 1) is all ones only when the low bit is set, so the
// polynomial is XORed in only then.
quint32 crc32Of(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A zip of stored entries, as small as the format allows.
QByteArray zipOf(const QList<QPair<QByteArray, QByteArray>>& entries) {
    QByteArray out;
    QByteArray directory;
    // Each entry gets a local header followed by its data, plus a matching central-directory
    // record that points back at its offset. Method 0 stores the data unpacked, so both size
    // fields are the data size.
    for (const auto& [name, data] : entries) {
        const quint64 offset = quint64(out.size());
        // Local header: signature, version 20, then flags, method, time and date, all zero.
        putLittle(out, 0x04034b50, 4);
        putLittle(out, 20, 2);
        putLittle(out, 0, 2 + 2 + 2 + 2);
        putLittle(out, crc32Of(data), 4);
        putLittle(out, quint64(data.size()), 4);
        putLittle(out, quint64(data.size()), 4);
        putLittle(out, quint64(name.size()), 2);
        putLittle(out, 0, 2);
        out.append(name).append(data);
        // Central-directory record: signature and the two version fields, the same zeroed fields,
        // CRC and sizes, name length, then zeroed extra, comment, disk and attribute fields before
        // the entry's offset.
        putLittle(directory, 0x02014b50, 4);
        putLittle(directory, 20, 2);
        putLittle(directory, 20, 2);
        putLittle(directory, 0, 2 + 2 + 2 + 2);
        putLittle(directory, crc32Of(data), 4);
        putLittle(directory, quint64(data.size()), 4);
        putLittle(directory, quint64(data.size()), 4);
        putLittle(directory, quint64(name.size()), 2);
        putLittle(directory, 0, 2 + 2 + 2 + 2 + 4);
        putLittle(directory, offset, 4);
        directory.append(name);
    }
    // The directory follows all entries, so its offset is the byte count written so far.
    const quint64 directoryAt = quint64(out.size());
    out.append(directory);
    // End record: zero disk numbers, the entry count twice, the directory's size and offset, and
    // no comment.
    putLittle(out, 0x06054b50, 4);
    putLittle(out, 0, 4);
    putLittle(out, quint64(entries.size()), 2);
    putLittle(out, quint64(entries.size()), 2);
    putLittle(out, quint64(directory.size()), 4);
    putLittle(out, directoryAt, 4);
    putLittle(out, 0, 2);
    return out;
}

// Three readings of a small site: a midnight date, an empty reading in each column, Korean headings.
ColumnTableSource smallResult() {
    ColumnTableSource source;
    source.addDateColumn(QStringLiteral("날짜"),
                         {msecs("2024-03-01T00:00:00"), msecs("2024-03-01T10:20:30"), empty});
    // The empty cells sit in a different row in each column, so an empty date, an empty number and
    // an empty text are each checked in their own place. The 0.0 shows that zero is written and
    // not taken as empty.
    source.addNumberColumn(QStringLiteral("경사계 1-X"), {1.25, -0.125, empty});
    source.addNumberColumn(QStringLiteral("수위계"), {empty, 12345.678, 0.0});
    // QString() is the empty text, and it reads back as an empty cell.
    source.addTextColumn(QStringLiteral("비고"), {QStringLiteral("정상"), QString(),
                                                  QStringLiteral("센서 교체 후 재측정한 값입니다")});
    return source;
}

// One column whose value is its row number, long enough for three sheets.
class CountingSource : public WorkbookSource {
public:
    // With zero rows the source gives a workbook that holds only headings.
    explicit CountingSource(qint64 rows, int columns = 1) : rows_(rows), columns_(columns) {}
    int columnCount() const override { return columns_; }
    QString heading(int column) const override { return QStringLiteral("번호 %1").arg(column); }
    CellKind kind(int) const override { return CellKind::Number; }
    qint64 rowCount() const override { return rows_; }
    // Cell (65535, 2) is 65535.2, so every read-back value shows both the source row and the
    // column it came from.
    double number(qint64 row, int column) const override { return double(row) + column / 10.0; }

private:
    qint64 rows_;
    int columns_;
};

// Hidden files are listed too, so a dot-named temporary file cannot slip past the checks that a
// folder holds nothing extra. Folders are not listed.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A missing or unreadable file gives an empty array, which never equals the non-empty contents
// compared against it.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each _data slot that calls this runs its test once per format.
void addFormatRows() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
    QTest::newRow("xls") << QStringLiteral("xls");
}

} // namespace

class WorkbookTest : public QObject {
    Q_OBJECT
private slots:
    void writesCellsAndLooks_data() { addFormatRows(); }
    void writesCellsAndLooks() {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("결과.") + suffix);
        QList<qint64> reported;
        const WorkbookResult result =
            writeWorkbook(path, QStringLiteral("단순 변위"), smallResult(), [&](qint64 done, qint64 total) {
                reported << done << total;
                return true;
            });
        QVERIFY2(result.written(), qPrintable(result.message));
        // The last pair must be 3 of 3, the three data rows, with the heading not counted.
        QCOMPARE(reported.mid(reported.size() - 2), (QList<qint64>{3, 3}));

        QString error;
        // With no row limit, every row comes back.
        const QList<readback::Sheet> sheets = readback::read(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        const readback::Sheet& sheet = sheets.first();
        QCOMPARE(sheet.name, QStringLiteral("단순 변위"));
        // The heading row comes first. The midnight date keeps its 00:00:00, and each NaN reading
        // and the empty text come back as an empty cell.
        const QList<QStringList> expected{
            {"s:날짜", "s:경사계 1-X", "s:수위계", "s:비고"},
            {"d:2024-03-01 00:00:00", "n:1.25", "", "s:정상"},
            {"d:2024-03-01 10:20:30", "n:-0.125", "n:12345.678", ""},
            {"", "", "n:0.0", "s:센서 교체 후 재측정한 값입니다"},
        };
        QCOMPARE(sheet.rows, expected);

        // Looks are font points|bold|fill|number format|border. Headings are bold with a fill and
        // General format; data cells are plain, with a date format or three decimals.
        const QString heading = QStringLiteral("Arial 10|b|BFCDDB|General|");
        QCOMPARE(sheet.looks.at(0), QStringList(4, heading));
        QCOMPARE(sheet.looks.at(1).at(0), QStringLiteral("Arial 10|||yyyy-mm-dd hh:mm:ss|"));
        QCOMPARE(sheet.looks.at(1).at(1), QStringLiteral("Arial 10|||0.000|"));

        // Fitted: a date needs its 19 characters, the long Korean remark more than a short reading.
        QCOMPARE(sheet.widths.size(), 4);
        QVERIFY(sheet.widths.at(0) >= 19);
        // Column 3 holds the long remark and column 2 only short numbers.
        QVERIFY(sheet.widths.at(3) > sheet.widths.at(2) + 10);
        QVERIFY(sheet.widths.at(2) < 15);
    }

    void splitsRowsOverSheets_data() { addFormatRows(); }
    void splitsRowsOverSheets() {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("split.") + suffix);
        // Three columns make the .xls big enough to need the container's extended allocation table.
        const WorkbookResult result =
            writeWorkbook(path, QStringLiteral("누적 변위"), CountingSource(2 * 65535 + 1, 3));
        QVERIFY2(result.written(), qPrintable(result.message));
        // rowCount includes the heading. The source's 131071 rows split as 65535, 65535 and 1 data
        // rows, so the sheets report 65536, 65536 and 2 in both formats.
        QCOMPARE(result.sheetCount, 3);

        QString error;
        // A row limit of 2 keeps the heading and the first data row, plus the last row. On the
        // third sheet the first and last data rows are the same row.
        const QList<readback::Sheet> sheets = readback::read(path, &error, 2);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 3);
        const QStringList names{QStringLiteral("누적 변위"), QStringLiteral("누적 변위 (2)"),
                                QStringLiteral("누적 변위 (3)")};
        const QStringList headings{"s:번호 0", "s:번호 1", "s:번호 2"};
        const QList<int> rowCounts{65536, 65536, 2};
        const QList<QStringList> firstData{{"n:0.0", "n:0.1", "n:0.2"},
                                           {"n:65535.0", "n:65535.1", "n:65535.2"},
                                           {"n:131070.0", "n:131070.1", "n:131070.2"}};
        const QList<QStringList> lastData{{"n:65534.0", "n:65534.1", "n:65534.2"},
                                          {"n:131069.0", "n:131069.1", "n:131069.2"},
                                          {"n:131070.0", "n:131070.1", "n:131070.2"}};
        // For sheet s, the first data row is source row 65535*s and the last is one less than the
        // next sheet's first.
        for (int s = 0; s < 3; ++s) {
            QCOMPARE(sheets[s].name, names[s]);
            QCOMPARE(sheets[s].rowCount, rowCounts[s]);
            QCOMPARE(sheets[s].rows.first(), headings);
            QCOMPARE(sheets[s].rows.at(1), firstData[s]);
            QCOMPARE(sheets[s].rows.last(), lastData[s]);
        }
    }

    // Enough distinct texts, Latin and Korean, to fill several string-table records, and one text
    // longer than a record, so texts must break across records correctly.
    void keepsManyDistinctTexts_data() { addFormatRows(); }
    void keepsManyDistinctTexts() {
        QFETCH(QString, suffix);
        QStringList texts;
        // Odd indices give Latin notes and even ones Korean notes, of varying lengths. The index
        // inside every text keeps all 3000 texts distinct.
        for (int i = 0; i < 3000; ++i) {
            texts.append(i % 2 ? QStringLiteral("note %1 ").arg(i) + QString("abc").repeated(i % 9)
                               : QStringLiteral("측정 메모 %1 ").arg(i) +
                                     QStringLiteral("가나다").repeated(i % 7));
        }
        // This text is 10000 characters long.
        texts[1500] = QStringLiteral("긴 설명").repeated(2500);
        ColumnTableSource source;
        source.addTextColumn(QStringLiteral("메모"), texts);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("texts.") + suffix);
        // No progress callback is passed.
        QVERIFY(writeWorkbook(path, QStringLiteral("메모"), source).written());

        QString error;
        const QList<readback::Sheet> sheets = readback::read(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList column;
        // Row 0 is the heading, and mid(2) strips the s: tag, so the column compares as plain
        // texts in source order.
        for (const QStringList& row : sheets.value(0).rows.mid(1))
            column.append(row.value(0).mid(2));
        QCOMPARE(column, texts);
    }

    void emptyResultGetsHeadingRow_data() { addFormatRows(); }
    void emptyResultGetsHeadingRow() {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.") + suffix);
        // Zero rows with two columns must still give one sheet.
        QVERIFY(writeWorkbook(path, QStringLiteral("A All"), CountingSource(0, 2)).written());
        QString error;
        const QList<readback::Sheet> sheets = readback::read(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        // Only the heading row, with no data row after it.
        QCOMPARE(sheets[0].rows, (QList<QStringList>{{"s:번호 0", "s:번호 1"}}));
    }

    void cancelLeavesNothingBehind_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("existing");
        QTest::newRow("xlsx, new file") << QStringLiteral("xlsx") << false;
        QTest::newRow("xlsx, over an existing file") << QStringLiteral("xlsx") << true;
        QTest::newRow("xls, new file") << QStringLiteral("xls") << false;
        QTest::newRow("xls, over an existing file") << QStringLiteral("xls") << true;
    }
    void cancelLeavesNothingBehind() {
        QFETCH(QString, suffix);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.") + suffix);
        const QByteArray before("the workbook of yesterday");
        if (existing) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        // Progress returns false once done reaches 1000, which cancels the export part way through
        // 5000 rows.
        const WorkbookResult result = writeWorkbook(path, QStringLiteral("A All"), CountingSource(5000),
                                                    [](qint64 done, qint64) { return done < 1000; });
        QCOMPARE(result.outcome, WorkbookResult::Outcome::Cancelled);
        // Over an existing file, only that file may remain, with its old bytes. For a new file,
        // the folder must be empty.
        QCOMPARE(filesIn(dir.path()),
                 existing ? QStringList{QStringLiteral("Data.") + suffix} : QStringList{});
        if (existing)
            QCOMPARE(contentOf(path), before);
    }

    void writeFailureLeavesNothingBehind_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("failure");
        // Four setups per format: the target's folder is missing, a folder sits at the target
        // path, the folder is read-only with an old file in it, or the old file is read-only.
        for (const QString& suffix : {QStringLiteral("xlsx"), QStringLiteral("xls")}) {
            for (const char* failure :
                 {"missing folder", "target is a folder", "read-only folder", "read-only target"})
                QTest::addRow("%s, %s", qPrintable(suffix), failure)
                    << suffix << QString::fromLatin1(failure);
        }
    }
    void writeFailureLeavesNothingBehind() {
        QFETCH(QString, suffix);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        QString path = QDir(folder).filePath(QStringLiteral("Data.") + suffix);
        QByteArray before;
        if (failure == QLatin1String("missing folder")) {
            // The target's folder does not exist, so nothing may be created anywhere under dir.
            path = dir.filePath(QStringLiteral("nowhere/Data.") + suffix);
        } else if (failure == QLatin1String("target is a folder")) {
            // A directory takes the target's name. before stays empty, and filesIn skips
            // directories, so folder must still list no file.
            QVERIFY(QDir().mkpath(path));
        } else if (failure == QLatin1String("read-only target")) {
            // Refused, not replaced, whoever runs the export.
            before = "the workbook someone locked";
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
            file.close();
            // Only the read bits stay on the file and the folder stays writable, so the refusal
            // comes from the target itself. The message must then say read-only (읽기 전용).
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else {
#ifdef Q_OS_UNIX
            // The superuser is not stopped by permission bits, so a read-only folder would prove
            // nothing.
            if (geteuid() == 0)
                QSKIP("permissions do not stop the superuser");
#else
            QSKIP("a folder is made read-only by access lists here, not by permission bits");
#endif
            before = "the workbook of yesterday";
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
            file.close();
            // With read and search only, the old file can be read, but nothing can be created,
            // renamed or removed in the folder.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        const WorkbookResult result = writeWorkbook(path, QStringLiteral("A All"), smallResult());
        // Write permission is given back before any check can leave the slot early. This lets
        // QTemporaryDir remove the folder afterwards.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Every setup must fail, none may cancel, and each must give a reason.
        QCOMPARE(result.outcome, WorkbookResult::Outcome::Failed);
        QVERIFY(!result.message.isEmpty());
        if (failure == QLatin1String("read-only target"))
            QVERIFY2(result.message.contains(QStringLiteral("읽기 전용")), qPrintable(result.message));
        // The folder holds the old file when there was one and otherwise no file. dir itself holds
        // no file, so no temporary file was left one level up either.
        QCOMPARE(filesIn(folder), before.isEmpty() ? QStringList{} : QStringList{QFileInfo(path).fileName()});
        QCOMPARE(filesIn(dir.path()), QStringList{});
        if (!before.isEmpty())
            QCOMPARE(contentOf(path), before);
    }

    void replacesAnExistingFile_data() {
        addFormatRows();
    }
    void replacesAnExistingFile() {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.") + suffix);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A few bytes that are no workbook, so finding one sheet on read-back shows the file
            // was replaced.
            file.write("old");
        }
        QVERIFY(writeWorkbook(path, QStringLiteral("A All"), smallResult()).written());
        // Only the target remains, so the temporary file the workbook was written to is gone.
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("Data.") + suffix});
        QString error;
        QCOMPARE(readback::read(path, &error).size(), 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Leftovers of an export that never ended go at the next export into the folder; only names this
    // program makes, for the same kind of file, and only once no export can still be writing them: at
    // once when the process named in them has ended, otherwise when they are old.
    void removesOwnStaleTemporaries() {
        // name is the file to create, old sets its time back past the stale limit, and kept marks
        // it as expected to survive the export.
        struct Leftover {
            const char* name;
            bool old;
            bool kept;
        };
        // A process that has ended, one that runs (it waits for input that only ends with the test) and
        // this very process.
#ifdef Q_OS_WIN
        const QString shell = QStringLiteral("cmd");
        const QStringList endsAtOnce{QStringLiteral("/c"), QStringLiteral("exit")};
        const QStringList waitsForInput{QStringLiteral("/c"), QStringLiteral("more")};
#else
        const QString shell = QStringLiteral("sh");
        const QStringList endsAtOnce{QStringLiteral("-c"), QStringLiteral("exit 0")};
        const QStringList waitsForInput{QStringLiteral("-c"), QStringLiteral("cat")};
#endif
        // The id of the ended process is taken while the process still runs, and used after it has
        // exited.
        QProcess ended;
        ended.start(shell, endsAtOnce);
        QVERIFY(ended.waitForStarted());
        const QByteArray gone = QByteArray::number(ended.processId());
        QVERIFY(ended.waitForFinished());
        QProcess runner;
        runner.start(shell, waitsForInput);
        QVERIFY(runner.waitForStarted());
        // Closing standard input lets the reading process end. kill is the fallback if it has not
        // ended within five seconds, so the child does not outlive the test.
        const auto stopRunner = qScopeGuard([&runner] {
            runner.closeWriteChannel();
            if (!runner.waitForFinished(5000))
                runner.kill();
            runner.waitForFinished(5000);
        });
        const QByteArray running = QByteArray::number(runner.processId());
        const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
        // These names embed a process id between the target name and the six-character tag.
        const QByteArray names[] = {
            "결과.xlsx." + gone + ".q1W2e3.part", "결과.xlsx." + gone + ".r4T5y6.part",
            "결과.xlsx." + running + ".q1W2e3.part", "결과.xlsx." + self + ".q1W2e3.part",
            "결과.xls." + gone + ".q1W2e3.part"};
        // Without an id, a leftover for an .xlsx in this folder goes only when old, whatever its
        // base name and letter case. A .xls leftover stays because the export is an .xlsx. Other
        // kinds of file stay, as do names with no tag, a short tag, or more after .part.
        const Leftover leftovers[] = {
            {"결과.xlsx.a1B2c3.part", true, false},
            {"다른 결과.XLSX.Zz9Yy8.part", true, false},
            {"결과.xlsx.d4E5f6.part", false, true},
            {"결과.xls.a1B2c3.part", true, true},
            {"메모.txt.a1B2c3.part", true, true},
            {"결과.xlsx.part", true, true},
            {"결과.xlsx.abc.part", true, true},
            {"결과.xlsx.a1B2c3.part.bak", true, true},
            // Of a process that has ended: gone at once; of one that runs: kept until old.
            {names[0].constData(), false, false},
            {names[1].constData(), true, false},
            {names[2].constData(), false, true},
            {names[3].constData(), false, true},
            {names[4].constData(), false, true},
        };
        QTemporaryDir dir;
        // Twice the stale limit back, so old files are past it with room to spare.
        const QDateTime old = QDateTime::currentDateTime().addSecs(-2 * ReplacingFile::staleAfterSeconds);
        QStringList expected{QStringLiteral("결과.xlsx")};
        for (const Leftover& leftover : leftovers) {
            // The names are UTF-8 and hold Korean, so they are converted from UTF-8.
            QFile file(dir.filePath(QString::fromUtf8(leftover.name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half a workbook");
            file.flush(); // a later write would set the time again
            if (leftover.old)
                QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
            if (leftover.kept)
                expected << QString::fromUtf8(leftover.name);
        }
        // The export into this folder does the sweep, and the 결과.xlsx it writes is itself
        // expected.
        QVERIFY(
            writeWorkbook(dir.filePath(QStringLiteral("결과.xlsx")), QStringLiteral("A All"), smallResult())
                .written());
        // Both lists are sorted, so only the set of names is compared.
        expected.sort();
        QStringList present = filesIn(dir.path());
        present.sort();
        QCOMPARE(present, expected);
    }

    // Reading times are wall-clock times: the hour the clock skips in spring and the one it repeats in
    // autumn keep their readings, whatever the zone the program runs in.
    void datesWhereClocksJump_data() {
        addFormatRows();
    }
    void datesWhereClocksJump() {
        QFETCH(QString, suffix);
        // The guard keeps New York time until the slot ends.
        const auto zone = inNewYork();
        ColumnTableSource source;
        // 01:50 comes before the spring gap, 02:00 and 02:30 fall in the skipped hour, and 01:30
        // in November falls in the repeated hour. Each must read back with the same wall-clock
        // text.
        source.addDateColumn(QStringLiteral("날짜"),
                             {msecs("2026-03-08 01:50:00"), msecs("2026-03-08 02:00:00"),
                              msecs("2026-03-08 02:30:00"), msecs("2026-11-01 01:30:00")});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("jump.") + suffix);
        QVERIFY(writeWorkbook(path, QStringLiteral("A"), source).written());
        QString error;
        const QList<readback::Sheet> sheets = readback::read(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QList<QStringList> expected{{"s:날짜"},
                                          {"d:2026-03-08 01:50:00"},
                                          {"d:2026-03-08 02:00:00"},
                                          {"d:2026-03-08 02:30:00"},
                                          {"d:2026-11-01 01:30:00"}};
        // Only the first sheet is compared, and value(0) gives an empty sheet if none came back.
        QCOMPARE(sheets.value(0).rows, expected);
    }

    void excelSerials_data() {
        QTest::addColumn<QString>("wallClock");
        QTest::addColumn<double>("serial"); // NaN: no serial
        // Serials count days with fractions. 1900-03-01 is day 61, and noon adds 0.5, as in
        // 2024-03-01 12:00 giving 45352 + 0.5.
        QTest::newRow("first reliable day") << "1900-03-01" << 61.0;
        // One second before 1900-03-01 gives no serial.
        QTest::newRow("the day before") << "1900-02-28 23:59:59" << std::nan("");
        // Even in the hour New York skips, 02:30 maps to its wall-clock fraction: day 46089 plus
        // 2.5/24.
        QTest::newRow("skipped hour in New York") << "2026-03-08 02:30:00" << 46089.0 + 2.5 / 24;
        QTest::newRow("noon") << "2024-03-01 12:00:00" << 45352.5;
    }
    void excelSerials() {
        QFETCH(QString, wallClock);
        QFETCH(double, serial);
        const auto zone = inNewYork();
        const std::optional<double> got = excelDateSerialOfWallClock(msecs(qPrintable(wallClock)));
        // A NaN in the table means the call must return no value.
        if (std::isnan(serial)) {
            QVERIFY(!got);
        } else {
            QVERIFY(got);
            // 1e-9 days is about 86 microseconds.
            QVERIFY2(std::abs(*got - serial) < 1e-9, qPrintable(QString::number(*got, 'f', 9)));
        }
    }

    // A serial is the double nearest to the exact day count (milliseconds since day 0 over a day's
    // milliseconds), as a reader computing it exactly would have it: checked with integers against both
    // neighbours over reading times spread across decades, milliseconds included.
    void excelSerialsAreCorrectlyRounded() {
#ifndef __SIZEOF_INT128__
        QSKIP("needs 128-bit integers for the exact products");
#else
        // __extension__ keeps pedantic builds from warning about the non-standard 128-bit type.
        __extension__ typedef __int128 Wide;
        const qint64 day = 86400000;
        // By its name, toUnixEpoch moves milliseconds from 1970 onto the day count, so ms +
        // toUnixEpoch counts milliseconds since day 0.
        const qint64 toUnixEpoch = 25569 * day;
        // The fixed seed makes every run draw the same 20000 times.
        std::mt19937_64 random(20261217);
        std::uniform_int_distribution<qint64> times(msecs("1900-03-01"), msecs("2099-12-31 23:59:59"));
        int wrong = 0;
        QString firstWrong;
        for (int i = 0; i < 20000; ++i) {
            // Every other time on a whole minute, as most readings are.
            qint64 ms = times(random);
            if (i % 2 == 0)
                ms -= ms % 60000;
            const std::optional<double> serial = excelDateSerialOfWallClock(double(ms));
            QVERIFY(serial);
            int exponent = 0;
            // frexp gives serial = fraction * 2^exponent, with fraction in [0.5, 1). Scaling by
            // 2^53 gives the integer mantissa. For example, a serial near 45352.5 has exponent 16,
            // so shift is 37.
            const double fraction = std::frexp(*serial, &exponent);
            const Wide mantissa = Wide(std::ldexp(fraction, 53));
            const int shift = 53 - exponent; // serial = mantissa / 2^shift
            // Serials here run from 61 to about 73000, so shift stays between 36 and 47, and exact
            // stays far inside 128 bits.
            QVERIFY(shift > 0 && shift < 60);
            // Multiplying by day instead of dividing keeps everything in integers. m / 2^shift is
            // nearest to the day count when |m * day - exact| is smallest.
            const Wide exact = Wide(ms + toUnixEpoch) << shift; // the day count times day * 2^shift
            auto distance = [&](Wide m) {
                const Wide d = m * day - exact;
                return d < 0 ? -d : d;
            };
            // The mantissa must beat both neighbours strictly, or tie one of them and be even, as
            // round-to-nearest-even requires.
            const bool nearest =
                distance(mantissa) < distance(mantissa - 1) && distance(mantissa) < distance(mantissa + 1);
            const bool tieToEven = (distance(mantissa) == distance(mantissa - 1) ||
                                    distance(mantissa) == distance(mantissa + 1)) &&
                                   mantissa % 2 == 0;
            // Only the first miss is spelled out, while wrong counts them all.
            if (!nearest && !tieToEven && wrong++ == 0)
                firstWrong = QStringLiteral("%1 ms gives %2").arg(ms).arg(*serial, 0, 'g', 17);
        }
        QVERIFY2(wrong == 0,
                 qPrintable(QStringLiteral("%1 of 20000 off, e.g. %2").arg(wrong).arg(firstWrong)));
#endif
    }

    // The last step (libxlsxwriter completing the .xlsx) is announced, and a cancel that arrives during it
    // still leaves the old file as it was and no temporary file behind.
    void cancelWhileFinishingKeepsTheOldFile_data() {
        addFormatRows();
    }
    void cancelWhileFinishingKeepsTheOldFile() {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.") + suffix);
        const QByteArray before("the workbook of yesterday");
        // The old file this slot must find untouched after the cancel.
        writeFile(path, before);
        bool finishing = false;
        qint64 lastDoneBeforeFinishing = -1;
        WorkbookOptions options;
        // Before finishing starts, progress records the last done and says go on. Afterwards it
        // returns false, so the cancel lands inside the last step.
        options.progress = [&](qint64 done, qint64) {
            if (!finishing)
                lastDoneBeforeFinishing = done;
            return !finishing;
        };
        options.finishing = [&] {
            // The announcement must come only once. A second call records a failure here.
            QVERIFY(!finishing);
            finishing = true;
        };
        const WorkbookResult result =
            writeWorkbook(path, QStringLiteral("A All"), CountingSource(3000), options);
        QVERIFY(finishing);
        // All 3000 rows were reported before the last step was announced.
        QCOMPARE(lastDoneBeforeFinishing, 3000);
        QCOMPARE(result.outcome, WorkbookResult::Outcome::Cancelled);
        // The cancel during the last step leaves just the old file.
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("Data.") + suffix});
        QCOMPARE(contentOf(path), before);
    }

#ifdef Q_OS_UNIX
    // A full disk, as far as the export can tell: no file of the process may grow beyond 256 KiB, so the
    // rows libxlsxwriter keeps in its temporary file are cut off without the library noticing. The
    // export fails with the reason and the old workbook stays.
    void fullTemporaryFolderKeepsTheOldFile_data() {
        addFormatRows();
    }
    void fullTemporaryFolderKeepsTheOldFile() {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.") + suffix);
        const QByteArray before("the workbook of yesterday");
        writeFile(path, before);
        // The file-size limit drops to 256 KiB and SIGXFSZ is ignored, so writes past the limit
        // fail with an error instead of killing the process. Both are restored right after the
        // export, before any check can leave the slot.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        tiny.rlim_cur = 256 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        // 60000 rows by 3 columns must outgrow the limit.
        const WorkbookResult result = writeWorkbook(path, QStringLiteral("A All"), CountingSource(60000, 3));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(result.outcome, WorkbookResult::Outcome::Failed);
        // The message must open with the save-failed sentence and a newline, and must name the
        // temporary folder (임시 폴더).
        QVERIFY2(result.message.startsWith(QStringLiteral("엑셀 파일을 저장하지 못했습니다.\n")) &&
                     result.message.contains(QStringLiteral("임시 폴더")),
                 qPrintable(result.message));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("Data.") + suffix});
        QCOMPARE(contentOf(path), before);
    }
#endif

#ifdef Q_OS_UNIX
    // A new workbook gets the permissions any new file of the user gets (the umask), an existing one keeps
    // its own.
    void permissionsFollowTheUmaskOrTheOldFile_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("umaskBits");
        QTest::addColumn<int>("oldMode"); // 0: no old file
        QTest::addColumn<int>("expected");
        for (const QString& suffix : {QStringLiteral("xlsx"), QStringLiteral("xls")}) {
            // A new file gets 0666 with the umask bits cleared: 077 gives 0600, 022 gives 0644 and
            // 002 gives 0664. The old 0640 file keeps 0640, even under 077.
            QTest::addRow("%s, umask 077", qPrintable(suffix)) << suffix << 077 << 0 << 0600;
            QTest::addRow("%s, umask 022", qPrintable(suffix)) << suffix << 022 << 0 << 0644;
            QTest::addRow("%s, umask 002", qPrintable(suffix)) << suffix << 002 << 0 << 0664;
            QTest::addRow("%s, old file 0640", qPrintable(suffix)) << suffix << 077 << 0640 << 0640;
        }
    }
    void permissionsFollowTheUmaskOrTheOldFile() {
        QFETCH(QString, suffix);
        QFETCH(int, umaskBits);
        QFETCH(int, oldMode);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.") + suffix);
        if (oldMode != 0) {
            writeFile(path, "old");
            // chmod sets the mode exactly, unaffected by the umask.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
        }
        // umask returns the previous mask, which is put back right after the export and before any
        // check.
        const mode_t saved = ::umask(mode_t(umaskBits));
        const bool written = writeWorkbook(path, QStringLiteral("A All"), smallResult()).written();
        ::umask(saved);
        QVERIFY(written);
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        // Only the permission bits are compared, with the file-type bits masked off.
        QCOMPARE(int(status.st_mode & 0777), expected);
    }
#endif

    // A cancel while the file is completed, checked or about to replace the target keeps the old file
    // and leaves nothing else, at whichever of its steps it comes. Once the replacing has begun the file is
    // written whatever follows.
    void cancelInTheLastStepsKeepsTheOldFile_data() {
        // The rows set where the cancel lands. completing says no at the first question. checking
        // says no only once the .part is complete and passes the check. before replacing refuses
        // at mayReplace. The .xls has no checking row.
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("when");
        QTest::newRow("xlsx, while completing") << "xlsx"
                                                << "completing";
        QTest::newRow("xlsx, while checking") << "xlsx"
                                              << "checking";
        QTest::newRow("xlsx, before replacing") << "xlsx"
                                                << "before replacing";
        QTest::newRow("xls, while completing") << "xls"
                                               << "completing";
        QTest::newRow("xls, before replacing") << "xls"
                                               << "before replacing";
    }
    void cancelInTheLastStepsKeepsTheOldFile() {
        QFETCH(QString, suffix);
        QFETCH(QString, when);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.") + suffix);
        const QByteArray before("the workbook of yesterday");
        writeFile(path, before);
        const WorkbookFormat format = workbookFormatForPath(path);
        bool saidNo = false;
        int askedAfterNo = 0;
        bool replaceAsked = false;
        WorkbookOptions options;
        // After the first no, any further call is counted, because the export must stop asking.
        options.stillWanted = [&] {
            if (saidNo) {
                ++askedAfterNo;
                return false;
            }
            if (when == QLatin1String("completing")) {
                saidNo = true;
            } else if (when == QLatin1String("checking")) {
                // Once the file is complete the check reads it back.
                const QStringList parts = QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files);
                // Says no only when exactly one .part exists and problemWithFinishedWorkbook finds
                // nothing wrong with it, that is, once the file is complete.
                saidNo = parts.size() == 1 && !problemWithFinishedWorkbook(dir.filePath(parts[0]), format);
            }
            return !saidNo;
        };
        // Refusing here cancels the export. In the other rows it answers yes, but it must not be
        // reached.
        options.mayReplace = [&] {
            replaceAsked = true;
            return when != QLatin1String("before replacing");
        };
        const WorkbookResult result =
            writeWorkbook(path, QStringLiteral("A"), CountingSource(40000, 2), options);
        QCOMPARE(result.outcome, WorkbookResult::Outcome::Cancelled);
        // The first no ends the export, so stillWanted is never asked again.
        QCOMPARE(askedAfterNo, 0);
        // mayReplace is reached only in the row that refuses there, because in the other rows the
        // cancel comes earlier.
        QCOMPARE(replaceAsked, when == QLatin1String("before replacing"));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("Data.") + suffix});
        QCOMPARE(contentOf(path), before);

        // Once the replacing has begun, nothing stops it.
        options.stillWanted = [] { return true; };
        options.mayReplace = [] { return true; };
        // With every question answered yes, a second export over the same old file succeeds.
        QVERIFY(writeWorkbook(path, QStringLiteral("A"), CountingSource(10, 2), options).written());
    }

    // Completing a large .xlsx takes the library minutes in one call: a cancel is heard while it works,
    // not after it (the file is not complete when the first question comes).
    void cancelIsHeardWhileTheWorkbookIsCompleted() {
#ifdef Q_OS_WIN
        QSKIP("Windows makes no copy of a running process: the library's last step ends before a cancel "
              "is heard");
#endif
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.xlsx"));
        bool completeWhenAsked = true;
        WorkbookOptions options;
        // Every question is answered no, and each call notes whether the .part is already
        // complete. The first no ends the export, so the note comes from that call.
        options.stillWanted = [&] {
            const QStringList parts = QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files);
            completeWhenAsked = parts.size() == 1 &&
                                !problemWithFinishedWorkbook(dir.filePath(parts[0]), WorkbookFormat::Xlsx);
            return false;
        };
        const WorkbookResult result =
            writeWorkbook(path, QStringLiteral("A"), CountingSource(100000, 3), options);
        QCOMPARE(result.outcome, WorkbookResult::Outcome::Cancelled);
        // The answer came while the library was still completing the file.
        QVERIFY(!completeWhenAsked);
        // A cancelled new file leaves no file in the folder at all.
        QCOMPARE(filesIn(dir.path()), QStringList{});
    }

    // The race of a cancel with the replacing of the target is settled once, whoever comes first.
    void cancelAndReplaceSettleOnce() {
        // cancel and replace each report whether their own side has won. After a cancel, replace
        // loses and a repeated cancel still reports true. After a replace, cancel loses and
        // replaced() stays true.
        ReplaceOrCancel cancelFirst;
        QVERIFY(cancelFirst.cancel());
        QVERIFY(!cancelFirst.replace());
        QVERIFY(cancelFirst.cancel());
        QVERIFY(!cancelFirst.replaced());
        ReplaceOrCancel replaceFirst;
        QVERIFY(replaceFirst.replace());
        QVERIFY(!replaceFirst.cancel());
        QVERIFY(replaceFirst.replaced());
    }

#ifdef Q_OS_LINUX
    // A full disk is named as such, with the file, and the old workbook stays. The disk is a tiny file
    // system of a namespace of its own, made by a copy of this test (the part below that runs there).
    void fullDiskIsNamed_data() {
        addFormatRows();
    }
    void fullDiskIsNamed() {
        QFETCH(QString, suffix);
        // The child sees GEO_FULL_DISK, skips this slot and runs only onTheFullDisk.
        if (!qEnvironmentVariableIsEmpty("GEO_FULL_DISK"))
            QSKIP("the copy runs only its own part");
        // A trial run of unshare -rm true checks that unprivileged user and mount namespaces can
        // be made here.
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) !=
            0)
            QSKIP("no mount namespace to make a small disk in");
        QTemporaryDir mountPoint;
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GEO_FULL_DISK"), mountPoint.path());
        environment.insert(QStringLiteral("GEO_FULL_DISK_SUFFIX"), suffix);
        copy.setProcessEnvironment(environment);
        // In its own namespaces the shell mounts a 256 KiB tmpfs over the temporary folder ($1),
        // then replaces itself with this test binary ($2), which runs only onTheFullDisk. The
        // parent sees the folder as it was.
        copy.start(QStringLiteral("unshare"),
                   {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("mount -t tmpfs -o size=256k none \"$1\" && exec \"$2\" onTheFullDisk"),
                    QStringLiteral("sh"), mountPoint.path(), QCoreApplication::applicationFilePath()});
        // The child's results arrive as text on its standard output, not as QtTest results.
        QVERIFY(copy.waitForFinished(120000));
        const QString said = QString::fromUtf8(copy.readAllStandardOutput());
        QVERIFY2(copy.exitCode() == 0, qPrintable(said + QString::fromUtf8(copy.readAllStandardError())));
        const QString path = QDir(mountPoint.path()).filePath(QStringLiteral("Data.") + suffix);
        // The message must report the lack of disk space and name the target's path.
        QVERIFY2(said.contains(QStringLiteral(
                     "message: 엑셀 파일을 저장하지 못했습니다.\n디스크 공간이 부족합니다.")) &&
                     said.contains(path),
                 qPrintable(said));
        // The folder in the child must hold only Data.<suffix>, still holding old.
        QVERIFY2(said.contains(QStringLiteral("left: Data.") + suffix + QStringLiteral("|old")),
                 qPrintable(said));
    }
    void onTheFullDisk() {
        const QString folder = qEnvironmentVariable("GEO_FULL_DISK");
        if (folder.isEmpty())
            QSKIP("runs in the copy made by fullDiskIsNamed");
        const QString path =
            QDir(folder).filePath(QStringLiteral("Data.") + qEnvironmentVariable("GEO_FULL_DISK_SUFFIX"));
        // A three-byte old file that the export must leave as it is once the tiny disk fills.
        writeFile(path, "old");
        const WorkbookResult result = writeWorkbook(path, QStringLiteral("A"), CountingSource(60000, 3));
        QTextStream out(stdout);
        out << "message: " << result.message << "\n";
        // One line lists the file names in the folder, and after | the target's content.
        out << "left: " << filesIn(folder).join(QLatin1Char(',')) << "|" << contentOf(path) << "\n";
    }
#endif

#ifdef Q_OS_UNIX
    // The program ending while an export runs (its windows gone, the worker still at it) leaves the old
    // workbook and nothing else, whether the rows are being written or the file completed. A copy of this
    // test does the export and quits half way (the part below that runs there).
    void quittingDuringAnExportLeavesNothing_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("when");
        QTest::newRow("xlsx, writing rows") << "xlsx"
                                            << "rows";
        QTest::newRow("xlsx, completing") << "xlsx"
                                          << "completing";
        QTest::newRow("xls, writing rows") << "xls"
                                           << "rows";
        QTest::newRow("xls, completing") << "xls"
                                         << "completing";
    }
    void quittingDuringAnExportLeavesNothing() {
        QFETCH(QString, suffix);
        QFETCH(QString, when);
        if (!qEnvironmentVariableIsEmpty("GEO_QUIT_EXPORT"))
            QSKIP("the copy runs only its own part");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.") + suffix);
        writeFile(path, "old");
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child runs only quitHalfWay, which reads the target and the moment to quit from
        // these variables.
        environment.insert(QStringLiteral("GEO_QUIT_EXPORT"), path);
        environment.insert(QStringLiteral("GEO_QUIT_WHEN"), when);
        copy.setProcessEnvironment(environment);
        copy.start(QCoreApplication::applicationFilePath(), {QStringLiteral("quitHalfWay")});
        QVERIFY(copy.waitForFinished(120000));
        // Exit code 3 is what quitHalfWay's std::exit calls give.
        QCOMPARE(copy.exitCode(), 3); // it quit where it was meant to
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("Data.") + suffix});
        // Whatever the moment of the quit, the old bytes and no other file remain.
        QCOMPARE(contentOf(path), QByteArray("old"));
    }
    void quitHalfWay() {
        const QString path = qEnvironmentVariable("GEO_QUIT_EXPORT");
        if (path.isEmpty())
            QSKIP("runs in the copy made by quittingDuringAnExportLeavesNothing");
        const bool whileRows = qEnvironmentVariable("GEO_QUIT_WHEN") == QLatin1String("rows");
        WorkbookOptions options;
        options.progress = [&](qint64 done, qint64) {
            // In the rows case the process exits once 20000 of 100000 rows are written.
            if (whileRows && done >= 20000)
                std::exit(3);
            return true;
        };
        // Any stillWanted call exits as well, which in the completing case is where the quit
        // comes. std::exit does not unwind this stack, so no local of writeWorkbook is destroyed.
        options.stillWanted = [&]() -> bool { std::exit(3); };
        writeWorkbook(path, QStringLiteral("A"), CountingSource(100000, 3), options);
    }
#endif

    // A finished file is checked before it replaces anything: what a writer that silently lost data
    // leaves is refused with the reason.
    void finishedFileCheck_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("problem"); // a part of the reason; empty: sound
        for (const QString& suffix : {QStringLiteral("xlsx"), QStringLiteral("xls")}) {
            QTest::addRow("%s, as written", qPrintable(suffix)) << suffix << "none"
                                                                << "";
            // Each row damages or replaces the freshly written workbook and expects the reason to
            // contain the given fragment. For example, 빈 파일 marks an empty file, and the part's
            // name marks a missing, empty or cut part.
            QTest::addRow("%s, empty file", qPrintable(suffix)) << suffix << "empty"
                                                                << "빈 파일";
        }
        QTest::newRow("xlsx, cut short") << "xlsx"
                                         << "cut"
                                         << "목록";
        QTest::newRow("xlsx, empty content types") << "xlsx"
                                                   << "empty content types"
                                                   << "[Content_Types].xml";
        QTest::newRow("xlsx, no content types") << "xlsx"
                                                << "no content types"
                                                << "[Content_Types].xml";
        QTest::newRow("xlsx, empty sheet part") << "xlsx"
                                                << "empty part"
                                                << "xl/worksheets/sheet1.xml";
        QTest::newRow("xlsx, sheet part cut short") << "xlsx"
                                                    << "part cut"
                                                    << "xl/worksheets/sheet1.xml 부분이 중간에 끊겼습니다";
        QTest::newRow("xlsx, checksum wrong") << "xlsx"
                                              << "checksum"
                                              << "xl/worksheets/sheet1.xml 부분을 풀 수";
        // 512 bytes of x hold no compound-file header, so the reason must mention the header (머리).
        QTest::newRow("xls, not a compound file") << "xls"
                                                  << "garbage"
                                                  << "머리";
    }
    void finishedFileCheck() {
        QFETCH(QString, suffix);
        QFETCH(QString, damage);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.") + suffix);
        // A sound workbook is written first, and its bytes are the starting point for the cut
        // case.
        QVERIFY(writeWorkbook(path, QStringLiteral("A All"), smallResult()).written());
        const QByteArray written = contentOf(path);
        // A minimal content-types document, present and non-empty.
        const QByteArray types("<Types/>");
        // cut drops the last 30 bytes of the written zip, reaching into its closing records.
        if (damage == QLatin1String("empty"))
            writeFile(path, {});
        else if (damage == QLatin1String("cut"))
            writeFile(path, written.left(written.size() - 30));
        else if (damage == QLatin1String("empty content types"))
            writeFile(path, zipOf({{"[Content_Types].xml", {}}, {"xl/workbook.xml", "<workbook/>"}}));
        else if (damage == QLatin1String("no content types"))
            writeFile(path, zipOf({{"xl/workbook.xml", "<workbook/>"}}));
        else if (damage == QLatin1String("empty part"))
            writeFile(path, zipOf({{"[Content_Types].xml", types}, {"xl/worksheets/sheet1.xml", {}}}));
        else if (damage == QLatin1String("part cut"))
            writeFile(path, zipOf({{"[Content_Types].xml", types},
                                   {"xl/worksheets/sheet1.xml",
                                    "<?xml version=\"1.0\"?>\n<worksheet><sheetData><row>"}}));
        else if (damage == QLatin1String("checksum")) {
            // The stored entry's bytes are changed after its CRC was taken, so the checksum no
            // longer matches. The first <worksheet/> is the entry's data, since the central
            // directory holds only names, and the change keeps its length.
            QByteArray zip =
                zipOf({{"[Content_Types].xml", types}, {"xl/worksheets/sheet1.xml", "<worksheet/>"}});
            zip[zip.indexOf("<worksheet/>") + 3] = 'X';
            writeFile(path, zip);
        } else if (damage == QLatin1String("garbage"))
            writeFile(path, QByteArray(512, 'x'));
        // The format comes from the row, not from the file name.
        const WorkbookFormat format =
            suffix == QLatin1String("xlsx") ? WorkbookFormat::Xlsx : WorkbookFormat::Xls;
        const std::optional<QString> found = problemWithFinishedWorkbook(path, format);
        if (problem.isEmpty()) {
            // For the sound file, any problem found is printed as the failure message.
            QVERIFY2(!found, qPrintable(found.value_or(QString())));
        } else {
            QVERIFY(found);
            QVERIFY2(found->contains(problem), qPrintable(*found));
        }
    }
};

QTEST_GUILESS_MAIN(WorkbookTest)
#include "test_workbooks.moc"
