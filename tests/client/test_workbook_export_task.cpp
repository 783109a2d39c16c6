#include "client/WorkbookExportTask.h"
#include "support/RecordingDialogs.h"
#include "work/TaskRunner.h"

#include <atomic>
#include <memory>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSaved = QStringLiteral("엑셀 파일로 저장했습니다.");

// Rows of numbers, enough for several progress reports. With a gate, the worker stops at one row in
// the middle of the export, says so, and goes on once the test has done what it holds it for.
class GatedRows : public WorkbookSource {
public:
    struct Gate {
        std::atomic_bool passed{false};
        QSemaphore reached;
        QSemaphore open;
    };
    explicit GatedRows(std::shared_ptr<Gate> gate = {}) : gate_(std::move(gate)) {}

    int columnCount() const override { return 2; }
    QString heading(int column) const override {
        return column ? QStringLiteral("A0511011") : QStringLiteral("번호");
    }
    CellKind kind(int) const override { return CellKind::Number; }
    qint64 rowCount() const override { return kRows; }
    double number(qint64 row, int column) const override {
        if (gate_ && row == kRows / 2 && !gate_->passed.exchange(true)) {
            gate_->reached.release();
            gate_->open.acquire();
        }
        return double(row * 2 + column);
    }

    static constexpr qint64 kRows = 30000;

private:
    std::shared_ptr<Gate> gate_;
};

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts the export of the rows into path the way a window does.
void startExport(TaskRunner& runner, const QString& path, RecordingDialogs& dialogs,
                 std::shared_ptr<GatedRows::Gate> gate = {}) {
    auto rows = std::make_shared<GatedRows>(std::move(gate));
    startWorkbookExport(runner, path, {{QStringLiteral("Data"), rows.get()}}, rows, dialogs, nullptr);
}

} // namespace

class WorkbookExportTaskTest : public QObject {
    Q_OBJECT
private slots:
    void formats_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << "Data.xlsx";
        QTest::newRow("xls") << "Data.XLS";
    }

    // "취소" while the rows are being written gives the window back at once; the worker then gives
    // up, its unfinished file goes, the workbook that was at the target stays as it was, and nothing is
    // said.
    void cancelWhileWritingKeepsTheOldWorkbook_data() { formats_data(); }
    void cancelWhileWritingKeepsTheOldWorkbook() {
        QFETCH(QString, name);
        QTemporaryDir out;
        const QString path = out.filePath(name);
        const QByteArray before("the workbook of yesterday");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        RecordingDialogs dialogs;
        TaskRunner runner(QStringLiteral("export"));
        QSignalSpy ended(&runner, &TaskRunner::workerEnded);
        auto gate = std::make_shared<GatedRows::Gate>();
        startExport(runner, path, dialogs, gate);
        QVERIFY(gate->reached.tryAcquire(1, 20000));
        runner.cancel();
        QVERIFY(!runner.isBusy());
        gate->open.release();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        QCOMPARE(ended.at(0).at(1).value<TaskOutcome>(), TaskOutcome::Cancelled);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QCOMPARE(contentOf(path), before);
        QCOMPARE(dialogs.messages, QStringList{});
        QCOMPARE(dialogs.errors, QStringList{});
    }

    // Left alone, the export replaces the target and says so; a target that cannot be written is
    // reported through the error report instead.
    void finishedOrFailedExportIsTold_data() { formats_data(); }
    void finishedOrFailedExportIsTold() {
        QFETCH(QString, name);
        QTemporaryDir out;
        RecordingDialogs dialogs;
        TaskRunner runner(QStringLiteral("export"));
        startExport(runner, out.filePath(name), dialogs);
        QTRY_VERIFY_WITH_TIMEOUT(!runner.isBusy(), 20000);
        QCOMPARE(dialogs.messages, QStringList{kSaved});
        QVERIFY(QFileInfo(out.filePath(name)).size() > 0);

        dialogs.clear();
        startExport(runner, out.filePath(QStringLiteral("missing/") + name), dialogs);
        QTRY_VERIFY_WITH_TIMEOUT(!runner.isBusy(), 20000);
        QCOMPARE(dialogs.messages, QStringList{});
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].startsWith(QStringLiteral("엑셀 파일을 저장하지 못했습니다.")),
                 qPrintable(dialogs.errors[0]));
    }
};

QTEST_MAIN(WorkbookExportTaskTest)
#include "test_workbook_export_task.moc"
