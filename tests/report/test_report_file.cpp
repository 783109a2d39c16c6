#include "core/DateTimeText.h"
#include "data/SensorCode.h"
#include "demo/DemoSite.h"
#include "levels/AlarmLevels.h"
#include "reportui/ReportDialog.h"
#include "shell/MainWindow.h"
#include "support/HostProcess.h"
#include "support/RecordingDialogs.h"
#include "support/TdsTestServer.h"
#include "support/TestSite.h"
#include "work/TaskRunner.h"

#include <map>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

constexpr int kWaitMs = 120000;
const QDate kFirst(2026, 3, 22);
const QDate kLast(2026, 3, 31);

// Poppler's readers run on the host (under Wine: on the Linux side), given the host's name of the file.
QString run(const QString& program, const QStringList& arguments) {
    return QString::fromUtf8(HostProcess::runToEnd(program, arguments).value_or(QByteArray()));
}

// Without blanks: how many a reader puts between two cells of a row depends on the gap between them.
QString squeezed(QString text) {
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// The text as a reader copies it out of the file, in drawing order.
QString pdfRawText(const QString& path, int page = 0) {
    QStringList arguments{QStringLiteral("-raw")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    return run(QStringLiteral("pdftotext"), arguments << HostProcess::hostPath(path) << QStringLiteral("-"));
}

QString pdfText(const QString& path, int page = 0) {
    return squeezed(pdfRawText(path, page));
}

int pdfPages(const QString& path) {
    const QString info = run(QStringLiteral("pdfinfo"), {HostProcess::hostPath(path)});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the report must say, worked out here straight from the site's files with plain loops: the
// readings of the period, judged against the catalogue's Limit (alert at 80 %), inclinometers against
// their first reading.
struct Expected {
    struct Stretch {
        QString code;
        QString level;
        QString first;
        QString back; // "계속" while still over
    };
    std::vector<Stretch> stretches;
    std::map<QString, std::pair<qint64, qint64>> receivedExpected; // per channel
};

Expected expectedOf(const QString& siteFolder) {
    Expected expected;
    const QString name = QStringLiteral("independent");
    {
        QSqlDatabase ids = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name + QStringLiteral("ids"));
        ids.setDatabaseName(QDir(siteFolder).filePath(QStringLiteral("Sensor_ID.sqlite")));
        ids.open();
        std::map<int, double> limits;
        QSqlQuery all(QStringLiteral("SELECT * FROM Sensor_Type"), ids);
        while (all.next())
            limits[all.value(0).toInt()] =
                all.value(all.record().indexOf(QStringLiteral("Limit"))).toDouble();
        QSqlDatabase data = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        data.setDatabaseName(QDir(siteFolder).filePath(QStringLiteral("ST_Data.sqlite")));
        data.open();
        const QString start = kFirst.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        const QString end =
            kLast.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        for (const QString& letter : demoAreaIds()) {
            const QString table = QStringLiteral("Area_") + letter;
            QSqlQuery first(QStringLiteral("SELECT * FROM %1 ORDER BY 날짜 LIMIT 1").arg(table), data);
            first.next();
            QSqlQuery rows(QStringLiteral("SELECT * FROM %1 WHERE 날짜 >= '%2' AND 날짜 < '%3' ORDER BY 날짜")
                               .arg(table, start, end),
                           data);
            const QSqlRecord record = rows.record();
            struct Open {
                bool over = false;
                QString first;
            };
            std::map<std::pair<int, int>, Open> open; // (column, level 0 alert / 1 alarm)
            std::map<int, qint64> received;
            while (rows.next()) {
                const QString time = dateTimeText(parseDateTimeText(rows.value(0).toString()));
                for (int c = 1; c < record.count(); ++c) {
                    const QString code = record.fieldName(c);
                    if (rows.value(c).isNull())
                        continue;
                    ++received[c];
                    const int type = sensorTypeOf(code).value_or(0);
                    const double base = type == SensorType::Inclinometer ? first.value(c).toDouble() : 0.0;
                    const double distance = std::abs(rows.value(c).toDouble() - base);
                    const double alarm = limits[type];
                    for (int level = 0; level < 2; ++level) {
                        const bool over = alarm > 0 && distance >= (level == 1 ? alarm : 0.8 * alarm);
                        Open& state = open[{c, level}];
                        if (over && !state.over)
                            state = {true, time};
                        else if (!over && state.over) {
                            expected.stretches.push_back(
                                {code, level == 1 ? QStringLiteral("경보") : QStringLiteral("주의"),
                                 state.first, time});
                            state.over = false;
                        }
                    }
                }
            }
            for (const auto& [key, state] : open) {
                if (state.over)
                    expected.stretches.push_back(
                        {record.fieldName(key.first),
                         key.second == 1 ? QStringLiteral("경보") : QStringLiteral("주의"), state.first,
                         QStringLiteral("계속")});
            }
            for (int c = 1; c < record.count(); ++c) {
                // Every demo area reads every 10 minutes: the period expects 144 a day.
                expected.receivedExpected[record.fieldName(c)] = {received[c],
                                                                  qint64(kFirst.daysTo(kLast) + 1) * 144};
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    QSqlDatabase::removeDatabase(name + QStringLiteral("ids"));
    return expected;
}

// Sets the dialog to the test's period, every area and section, and the file.
void choose(ReportDialog& dialog, const QString& path) {
    dialog.findChild<QDateEdit*>(QStringLiteral("firstDayEdit"))->setDate(kFirst);
    dialog.findChild<QDateEdit*>(QStringLiteral("lastDayEdit"))->setDate(kLast);
    dialog.findChild<QLineEdit*>(QStringLiteral("fileEdit"))->setText(path);
}

bool idle(ReportDialog& dialog) {
    return QTest::qWaitFor([&dialog] { return !dialog.runner().isBusy(); }, kWaitMs);
}

#ifdef Q_OS_UNIX
// Writes beyond this many bytes fail in this process, as on a full disk; undone when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};
#endif

} // namespace

class ReportFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString site_;

    // Opens the dialog from the main window's toolbar button and hands it to `act` while it is open; a
    // report made meanwhile gets `openAnswer` to its question whether to open the file.
    void withDialog(TestMainWindow& window, const std::function<void(ReportDialog&)>& act,
                    std::optional<int> openAnswer = std::nullopt) {
        window.dialogs().dialogAnswers.push_back([act](QDialog& dialog) {
            act(static_cast<ReportDialog&>(dialog));
            return int(QDialog::Rejected);
        });
        if (openAnswer)
            window.dialogs().dialogAnswers.push_back([answer = *openAnswer](QDialog&) { return answer; });
        auto* button = window.main().findChild<QAction*>(QStringLiteral("reportButton"));
        QVERIFY(button);
        button->trigger();
    }

private slots:
    void initTestCase() {
        // poppler-utils (scripts/setup) reads the PDFs back.
        QVERIFY(HostProcess::canRun(QStringLiteral("pdftotext")));
        DemoSiteOptions options;
        site_ = dir_.filePath(QStringLiteral("site"));
        options.folder = site_;
        options.days = 12;
        options.end = QDateTime(kLast, QTime(23, 50));
        options.alarmChannels = {QStringLiteral("C0311011")};
        options.alertChannels = {QStringLiteral("C0311021")};
        options.stoppedArea = QStringLiteral("F");
        options.stoppedHours = 5;
        options.gapArea = QStringLiteral("C");
        options.gapHours = 3;
        options.gapEndHours = 48;
        QString error;
        QVERIFY2(writeDemoSite(options, &error), qPrintable(error));
    }

    // The report of a period made from the toolbar: its tables say what a plain reading of the site's
    // files says, its pages and table of contents agree, and it offers to open the file.
    void reportHoldsTheTablesOfThePeriod() {
        TestMainWindow window;
        window.connect(site_);
        const QString path = dir_.filePath(QStringLiteral("march.pdf"));
        bool made = false;
        ReportResult result;
        int requests = 0;
        withDialog(
            window,
            [&](ReportDialog& dialog) {
                choose(dialog, path);
                if (window.server())
                    window.server()->reset();
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("makeButton")),
                                  Qt::LeftButton);
                made = idle(dialog);
                result = dialog.lastResult();
                if (window.server())
                    requests = window.server()->requestCount();
            },
            QMessageBox::No);
        QVERIFY(made);
        // The field lists, then the readings of the areas and the inclinometers' base readings: through a
        // server as one batch, a request to prepare and run it and one to let go of it; on the embedded
        // site one statement after the other.
        QCOMPARE(result.requests, window.server() ? 2 : 1 + 7 + 4);
        if (window.server())
            QVERIFY2(requests <= 3, qPrintable(QString::number(requests)));
        QCOMPARE(window.dialogs().messages, QStringList());
        QCOMPARE(window.dialogs().errors, QStringList());
        QCOMPARE(result.path, path);
        QVERIFY(window.dialogs().dialogAnswers.empty()); // the open question was asked and answered

        const QString text = pdfText(path);
        QVERIFY(!text.isEmpty());
        // Copied text has its spaces: in a heading and between the cells of a table row.
        const QString raw = pdfRawText(path);
        QVERIFY(!raw.contains(QChar(1)));
        QVERIFY(raw.contains(QStringLiteral("\n1. 요약\n")));
        QVERIFY(raw.contains(QStringLiteral("\n2. 경보 · 주의 발생\n")));
        const QString period = QStringLiteral("2026-03-22 ~ 2026-03-31");
        for (const QString& heading :
             {QStringLiteral("1. 요약"), QStringLiteral("2. 경보 · 주의 발생"),
              QStringLiteral("3. 데이터 수신"), QStringLiteral("4. 차트"), QStringLiteral("5. 지중경사계")})
            QVERIFY2(text.contains(squeezed(heading)), qPrintable(heading));

        // Pages: the file's count, the footers and the period in every header agree.
        const int pages = pdfPages(path);
        QCOMPARE(pages, result.pageCount);
        QCOMPARE(int(text.count(squeezed(QStringLiteral("기간 ") + period))), pages);
        QVERIFY(text.contains(QStringLiteral("%1/%1").arg(pages)));
        // The table of contents names the page each section starts on.
        QCOMPARE(result.contents.size(), std::size_t(5));
        for (const auto& [title, page] : result.contents) {
            QVERIFY2(pdfText(path, page).contains(squeezed(title)), qPrintable(title));
            QVERIFY2(page == 2 || !pdfText(path, page - 1).contains(squeezed(title)), qPrintable(title));
            QVERIFY(pdfText(path, 1).contains(squeezed(title) + QString::number(page)));
        }

        // Level events: every stretch a plain reading finds, with its times, and no other.
        const Expected expected = expectedOf(site_);
        QVERIFY(std::any_of(expected.stretches.begin(), expected.stretches.end(), [](const auto& s) {
            return s.code == QStringLiteral("C0311011") && s.level == QStringLiteral("경보") &&
                   s.back == QStringLiteral("계속");
        }));
        QVERIFY(std::any_of(expected.stretches.begin(), expected.stretches.end(), [](const auto& s) {
            return s.code == QStringLiteral("C0311021") && s.level == QStringLiteral("주의");
        }));
        QVERIFY(text.contains(QStringLiteral("%1건").arg(expected.stretches.size())));
        for (const Expected::Stretch& s : expected.stretches) {
            QVERIFY2(text.contains(squeezed(s.code + s.level + s.first + s.back)),
                     qPrintable(s.code + QLatin1Char(' ') + s.first));
        }

        // Completeness: each channel's received and expected readings; the lost hours of area C and the
        // stop of area F as gaps.
        for (const auto& [code, counts] : expected.receivedExpected) {
            QVERIFY2(raw.contains(
                         QStringLiteral("\n%1 10분 %2 %3 ").arg(code).arg(counts.first).arg(counts.second)),
                     qPrintable(code));
        }
        QVERIFY(text.contains(squeezed(QStringLiteral("2026-03-29 20:50:00 ~ 2026-03-30 (3시간 10분)"))));
        QVERIFY(text.contains(squeezed(QStringLiteral("2026-03-31 18:50:00 ~ 2026-04-01 (5시간 10분)"))));
    }

    // "취소" while the report is written leaves the old file as it was, with no part file beside it.
    void cancelLeavesTheOldFile() {
        TestMainWindow window;
        window.connect(site_);
        const QString path = dir_.filePath(QStringLiteral("cancel.pdf"));
        const QByteArray before("the report of last week");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(before) == before.size());
        old.close();
        bool ended = false;
        withDialog(window, [&](ReportDialog& dialog) {
            choose(dialog, path);
            auto hold = std::make_shared<QSemaphore>();
            dialog.runner().setBeforeWork([hold] { hold->acquire(); });
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("makeButton")), Qt::LeftButton);
            QVERIFY(dialog.runner().isBusy());
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
            hold->release();
            ended = idle(dialog);
        });
        QVERIFY(ended);
        QTest::qWait(200); // the cancelled worker may still run: give it time to stop
        QCOMPARE(contentOf(path), before);
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    }

#ifdef Q_OS_UNIX
    // A disk that fills while the file is written: a Korean message with the reason, the old file kept.
    void fullDiskLeavesTheOldFile() {
        TestMainWindow window;
        window.connect(site_);
        const QString path = dir_.filePath(QStringLiteral("full.pdf"));
        const QByteArray before("the report of last month");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(before) == before.size());
        old.close();
        withDialog(window, [&](ReportDialog& dialog) {
            choose(dialog, path);
            dialog.findChild<QCheckBox*>(QStringLiteral("chartsCheck"))->setChecked(false);
            FileSizeLimit limit(4096);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("makeButton")), Qt::LeftButton);
            QVERIFY(idle(dialog));
        });
        QCOMPARE(window.dialogs().messages.size(), 1);
        QVERIFY2(window.dialogs().messages.first().startsWith(
                     QStringLiteral("보고서 파일을 저장하지 못했습니다.\n")),
                 qPrintable(window.dialogs().messages.first()));
        QCOMPARE(contentOf(path), before);
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    }
#endif

    // A folder that is not there is named before anything is read, not after the whole report is made.
    void aMissingFolderIsToldBeforeTheWork() {
        TestMainWindow window;
        window.connect(site_);
        const QString folder = dir_.filePath(QStringLiteral("gone"));
        bool started = true;
        withDialog(window, [&](ReportDialog& dialog) {
            choose(dialog, QDir(folder).filePath(QStringLiteral("report.pdf")));
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("makeButton")), Qt::LeftButton);
            started = dialog.runner().isBusy();
        });
        QVERIFY(!started);
        QCOMPARE(window.dialogs().messages, QStringList{QStringLiteral("보고서를 저장할 폴더가 없습니다.\n") +
                                                        QDir::toNativeSeparators(folder)});
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The dialog comes back as the user left it: period, areas, sections and folder.
    void choicesAreRemembered() {
        TestMainWindow window;
        window.connect(site_);
        const QString path = dir_.filePath(QStringLiteral("remembered.pdf"));
        withDialog(
            window,
            [&](ReportDialog& dialog) {
                choose(dialog, path);
                dialog.findChild<QListWidget*>(QStringLiteral("areaList"))
                    ->item(1)
                    ->setCheckState(Qt::Unchecked);
                dialog.findChild<QCheckBox*>(QStringLiteral("chartsCheck"))->setChecked(false);
                dialog.findChild<QCheckBox*>(QStringLiteral("inclinometersCheck"))->setChecked(false);
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("makeButton")),
                                  Qt::LeftButton);
                QVERIFY(idle(dialog));
            },
            QMessageBox::No);
        QVERIFY(QFile::exists(path));
        const QString text = pdfText(path);
        QVERIFY(text.contains(squeezed(QStringLiteral("3. 데이터 수신"))));
        QVERIFY(!text.contains(squeezed(QStringLiteral("차트"))));
        QVERIFY(!text.contains(squeezed(QStringLiteral("최근 변위 속도"))));
        withDialog(window, [&](ReportDialog& dialog) {
            QCOMPARE(dialog.findChild<QDateEdit*>(QStringLiteral("firstDayEdit"))->date(), kFirst);
            QCOMPARE(dialog.findChild<QDateEdit*>(QStringLiteral("lastDayEdit"))->date(), kLast);
            const QListWidget* areas = dialog.findChild<QListWidget*>(QStringLiteral("areaList"));
            QCOMPARE(areas->item(0)->checkState(), Qt::Checked);
            QCOMPARE(areas->item(1)->checkState(), Qt::Unchecked);
            QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("chartsCheck"))->isChecked());
            QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("inclinometersCheck"))->isChecked());
            QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("eventsCheck"))->isChecked());
            QCOMPARE(
                QFileInfo(dialog.findChild<QLineEdit*>(QStringLiteral("fileEdit"))->text()).absolutePath(),
                QFileInfo(path).absolutePath());
        });
    }
};

QTEST_MAIN(ReportFileTest)
#include "test_report_file.moc"
