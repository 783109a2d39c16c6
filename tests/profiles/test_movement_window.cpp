#include "core/DateTimeText.h"
#include "demo/DemoSite.h"
#include "export/WorkbookReadBack.h"
#include "plot/PlotExport.h"
#include "plot/PlotWidget.h"
#include "profiles/DisplacementProfileWindow.h"
#include "profiles/MovementPage.h"
#include "profiles/MovementTables.h"
#include "shell/MainWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TestSite.h"
#include "work/TaskRunner.h"

#include <algorithm>
#include <cmath>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The demo site's inclinometers creep steadily at 1 mm a day at the top, most of it in a shear zone
// centred 20 m below the top level.
constexpr double kShearDepth = 20.0;
constexpr double kTopMmPerDay = 1.0;
constexpr int kDays = 30;

template <typename T> T* child(QWidget& view, const char* name) {
    T* widget = view.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

bool waitIdle(const DisplacementProfileWindow& view) {
    return QTest::qWaitFor([&] { return view.isIdle(); }, 60000);
}

} // namespace

class MovementWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        DemoSiteOptions options;
        options.folder = siteDir_.path();
        options.days = kDays;
        options.end = QDateTime(QDate(2024, 5, 10), QTime(12, 0));
        options.creep.shearDepth = kShearDepth;
        options.creep.shearWidth = 2.0;
        options.creep.mmPerYear = kTopMmPerDay * 365.2425;
        QString error;
        QVERIFY2(writeDemoSite(options, &error), qPrintable(error));
        first_ = demoFirstReading(options).date();
        last_ = options.end.date();
    }

    void init() {
        main_ = std::make_unique<TestMainWindow>();
        main_->connect(siteDir_.path());
        main_->dialogs().clear();
        view_ = std::make_unique<DisplacementProfileWindow>(main_->context());
        view_->start();
        view_->resize(1400, 900);
        view_->show();
        QVERIFY(waitIdle(*view_));
        child<QDateEdit>(*view_, "startDateEdit")->setDate(first_);
        child<QDateEdit>(*view_, "endDateEdit")->setDate(last_);
        child<QTabWidget>(*view_, "pageTabs")->setCurrentIndex(1);
    }

    void cleanup() {
        view_.reset();
        main_.reset();
    }

    // From the readings alone the page finds the shear zone's depth and the casing top's rate, in both
    // modes: in simple mode the zone is the level that moves fastest and the top moves by the sum of the
    // levels; in cumulative mode the top carries the whole movement and the rate drops most below the
    // zone. The level that moved most and the top are picked, and their rates are drawn.
    void findsTheShearZoneAndItsRate_data() {
        QTest::addColumn<bool>("cumulative");
        QTest::addColumn<QString>("windowCaption");
        QTest::newRow("simple, 7 days") << false << "7일";
        QTest::newRow("cumulative, 7 days") << true << "7일";
        QTest::newRow("cumulative, 1 day") << true << "1일";
        QTest::newRow("simple, 30 days") << false << "30일";
    }
    void findsTheShearZoneAndItsRate() {
        QFETCH(bool, cumulative);
        QFETCH(QString, windowCaption);
        MovementPage& page = view_->movementPage();
        auto* window = child<QComboBox>(page, "rateWindowCombo");
        window->setCurrentIndex(window->findText(windowCaption));
        emit window->activated(window->currentIndex());
        child<QRadioButton>(*view_, cumulative ? "cumulativeModeRadio" : "simpleModeRadio")->click();
        QVERIFY(waitIdle(*view_));
        QCOMPARE(main_->dialogs().errors, QStringList{});
        QVERIFY(view_->resultModel().rowCount() > kDays * 144 - 200);

        const std::vector<MovementSeries::LatestRate>& rates = page.latestRates().rates();
        QCOMPARE(int(rates.size()), 35);
        int zone = 0;
        double topX = 0, topY = 0;
        for (int level = 0; level < 35; ++level) {
            const auto& rate = rates[std::size_t(level)];
            QVERIFY2(std::isfinite(rate.x) && std::isfinite(rate.y), qPrintable(QString::number(level)));
            if (cumulative) {
                const double below = level + 1 < 35 ? rates[std::size_t(level + 1)].resultant : 0.0;
                const double zoneBelow = zone + 1 < 35 ? rates[std::size_t(zone + 1)].resultant : 0.0;
                if (rate.resultant - below > rates[std::size_t(zone)].resultant - zoneBelow)
                    zone = level;
            } else {
                topX += rate.x;
                topY += rate.y;
                if (rate.resultant > rates[std::size_t(zone)].resultant)
                    zone = level;
            }
        }
        if (cumulative) {
            topX = rates[0].x;
            topY = rates[0].y;
            QVERIFY(std::fabs(rates[0].resultant - kTopMmPerDay) < 0.03 * kTopMmPerDay);
        }
        QCOMPARE(rates[std::size_t(zone)].depth, -kShearDepth);
        const double topRate = std::hypot(topX, topY);
        QVERIFY2(std::fabs(topRate - kTopMmPerDay) < 0.03 * kTopMmPerDay,
                 qPrintable(QString::number(topRate)));

        // The top and the level that moved most are picked (the top moved most in cumulative mode).
        const std::vector<int> expectedPicks = cumulative ? std::vector<int>{0} : std::vector<int>{0, zone};
        QCOMPARE(page.pickedLevels(), expectedPicks);
        const MovementSeries* series = page.series();
        QVERIFY(series);
        QCOMPARE(int(series->picked.size()), int(expectedPicks.size()));
        // The rate chart holds X, Y and the resultant of each pick; the latest rate is the table's.
        QCOMPARE(int(page.ratePlot().chart().series().size()), 3 * int(expectedPicks.size()));
        const Movement::Latest latest = Movement::latestFinite(series->picked.back().rate.resultant);
        QVERIFY(std::fabs(latest.value - rates[std::size_t(expectedPicks.back())].resultant) < 1e-9);

        // The plan marks the casing top's real first and last readings, and names its path of means.
        const Movement::LevelHistory top = Movement::topHistory(view_->resultModel().result().table);
        const Movement::Latest last = Movement::latestFinite(top.x);
        const auto first =
            std::size_t(std::find_if(top.x.begin(), top.x.end(), [](double v) { return std::isfinite(v); }) -
                        top.x.begin());
        const auto& times = view_->resultModel().result().table.times;
        QMap<QString, const PlotSeries*> plan;
        for (const PlotSeries* s : page.planPlot().chart().series())
            if (s->inLegend())
                plan[s->title()] = s;
        QCOMPARE(plan.keys(),
                 (QStringList{QStringLiteral("궤적 (구간 평균)"),
                              QStringLiteral("마지막 ") + wallClockText(times[std::size_t(last.index)]),
                              QStringLiteral("처음 ") + wallClockText(times[first])}));
        const PlotSeries* end =
            plan.value(QStringLiteral("마지막 ") + wallClockText(times[std::size_t(last.index)]));
        QCOMPARE(end->horizontalAt(0), top.x[std::size_t(last.index)]);
        QCOMPARE(end->verticalAt(0), top.y[std::size_t(last.index)]);
        const PlotSeries* start = plan.value(QStringLiteral("처음 ") + wallClockText(times[first]));
        QCOMPARE(start->horizontalAt(0), top.x[first]);
    }

    // A hidden page does no work: a result that arrives meanwhile is worked out when the page is shown.
    void aHiddenPageWaitsUntilShown() {
        auto* pages = child<QTabWidget>(*view_, "pageTabs");
        pages->setCurrentIndex(0);
        child<QRadioButton>(*view_, "cumulativeModeRadio")->click();
        QVERIFY(waitIdle(*view_));
        MovementPage& page = view_->movementPage();
        QCOMPARE(page.computeRunner().generation(), quint64(0));
        QVERIFY(!page.series());
        pages->setCurrentIndex(1);
        QVERIFY(page.computeRunner().isBusy());
        // While it works, the time axes already span the loaded period rather than an empty default.
        const auto wallMs = [](QDate day) {
            return double(QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
        };
        for (PlotWidget* plot : {&page.historyPlot(), &page.ratePlot()}) {
            const PlotAxis* time = plot->chart().horizontalAxis(0);
            QVERIFY(time->minimum() >= wallMs(first_));
            QVERIFY(time->maximum() <= wallMs(last_.addDays(1)));
            QVERIFY(time->maximum() > time->minimum());
        }
        QVERIFY(waitIdle(*view_));
        QVERIFY(page.series());
        QCOMPARE(page.latestRates().rowCount(), 35);
        // The drawing data came with the computation: drawing builds nothing on the window thread.
        for (PlotWidget* plot : {&page.historyPlot(), &page.ratePlot()}) {
            plot->grab();
            for (const PlotSeries* s : plot->chart().series())
                QCOMPARE(s->ownBuilds(), 0);
        }
    }

    // Picking a level recomputes from the held result without a new read; "합성" shows the resultant
    // over the whole width in place of X and Y side by side.
    void pickingLevelsAndTheResultant() {
        child<QRadioButton>(*view_, "simpleModeRadio")->click();
        QVERIFY(waitIdle(*view_));
        const quint64 reads = view_->loadRunner().generation();
        MovementPage& page = view_->movementPage();
        auto* levels = child<QListWidget>(page, "levelList");
        levels->item(34)->setCheckState(Qt::Checked);
        QVERIFY(waitIdle(*view_));
        QCOMPARE(view_->loadRunner().generation(), reads);
        QCOMPARE(int(page.series()->picked.size()), 3);
        QCOMPARE(page.series()->picked.back().depth, -68.0);
        PlotChart& history = page.historyPlot().chart();
        QCOMPARE(int(history.series().size()), 9);
        auto active = [&](int area) {
            int count = 0;
            for (const PlotSeries* s : history.series())
                count += s->isActive() && s->area() == area ? 1 : 0;
            return count;
        };
        QCOMPARE(active(0), 3);
        QCOMPARE(active(1), 3);
        QVERIFY(history.horizontalAxis(1)->isVisible());
        child<QRadioButton>(page, "resultantRadio")->click();
        QCOMPARE(active(0), 3);
        QCOMPARE(active(1), 0);
        QVERIFY(!history.horizontalAxis(1)->isVisible());
        QCOMPARE(history.horizontalAxis(0)->endFraction(), 1.0);
    }

    // The selected dates' resultant profiles follow the grid's selection; their azimuth is that of the
    // casing's movement, the same at every level of the shear zone.
    // Selected while the page is hidden, the profiles are drawn when it is shown, not before.
    void resultantProfilesFollowTheSelection_data() {
        QTest::addColumn<bool>("hiddenWhileSelecting");
        QTest::newRow("page shown") << false;
        QTest::newRow("page hidden while selecting") << true;
    }
    void resultantProfilesFollowTheSelection() {
        QFETCH(bool, hiddenWhileSelecting);
        child<QRadioButton>(*view_, "cumulativeModeRadio")->click();
        QVERIFY(waitIdle(*view_));
        auto* pages = child<QTabWidget>(*view_, "pageTabs");
        if (hiddenWhileSelecting)
            pages->setCurrentIndex(0);
        auto* grid = child<QTableView>(*view_, "resultGrid");
        const int rows = view_->resultModel().rowCount();
        // Until a date is picked the page says where to pick one.
        auto* hint = child<QLabel>(view_->movementPage(), "resultantHintLabel");
        QVERIFY(!hint->isHidden());
        QVERIFY(hint->text().contains(QStringLiteral("날짜를 선택")));
        for (int row : {rows / 2, rows - 1})
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(waitIdle(*view_));
        PlotChart& chart = view_->movementPage().resultantPlot().chart();
        if (hiddenWhileSelecting) {
            QVERIFY(chart.series().empty());
            pages->setCurrentIndex(1);
            QVERIFY(waitIdle(*view_));
        }
        QStringList legend;
        const PlotSeries* azimuth = nullptr;
        for (const PlotSeries* s : chart.series()) {
            if (s->inLegend())
                legend << s->title();
            if (s->isActive() && s->area() == 1)
                azimuth = s;
        }
        QCOMPARE(legend.size(), 2);
        QVERIFY(azimuth);
        QVERIFY(hint->isHidden());
        // Points from the bottom up: the bottom point has no direction; the top levels all point one way.
        const double top = azimuth->horizontalAt(azimuth->size() - 1);
        QVERIFY(top >= 0 && top < 360);
        for (std::size_t i = azimuth->size() - 5; i < azimuth->size(); ++i)
            QVERIFY(std::fabs(azimuth->horizontalAt(i) - top) < 1.0);
        grid->clearSelection();
        QVERIFY(waitIdle(*view_));
        for (const PlotSeries* s : chart.series())
            QVERIFY(!s->isActive());
        QVERIFY(!hint->isHidden());
    }

    // The picked levels' series and the resultant profiles of the selected dates go to a workbook behind
    // the window; the charts go to pictures (also behind the window) and to the printer.
    void exportsPicturesAndPrinting() {
        child<QRadioButton>(*view_, "simpleModeRadio")->click();
        QVERIFY(waitIdle(*view_));
        auto* grid = child<QTableView>(*view_, "resultGrid");
        const int selected[] = {view_->resultModel().rowCount() / 2, view_->resultModel().rowCount() - 1};
        for (int row : selected)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(waitIdle(*view_));
        MovementPage& page = view_->movementPage();
        QTemporaryDir out;
        const QString book = out.filePath("movement.xlsx");
        main_->dialogs().saveAnswers.push_back(book);
        child<QPushButton>(page, "saveMovementButton")->click();
        QVERIFY(view_->movementPage().exportRunner().isBusy());
        QVERIFY(child<QPushButton>(page, "cancelMovementExportButton")->isVisible());
        QVERIFY(waitIdle(*view_));
        QCOMPARE(main_->dialogs().messages, QStringList{"엑셀 파일로 저장했습니다."});
        QString error;
        const QList<readback::Sheet> sheets = readback::read(book, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The history of the picks, the latest rate of every level, the casing top's path and the
        // resultant profiles of the selected dates.
        QCOMPARE(sheets.size(), 4);
        QCOMPARE(sheets[1].name, QStringLiteral("최근 속도"));
        QCOMPARE(sheets[1].rows.size(), 1 + 35);
        QCOMPARE(sheets[1].rows[0],
                 (QStringList{"s:심도(m)", "s:X(mm/일)", "s:Y(mm/일)", "s:속도 √(X²+Y²)(mm/일)"}));
        QCOMPARE(sheets[1].rows[11].value(0), QStringLiteral("n:-20.0"));
        QCOMPARE(sheets[2].name, QStringLiteral("평면 궤적"));
        QCOMPARE(sheets[2].rows.size(), 1 + int(page.series()->topPath.x.size()));
        QVERIFY(sheets[2].rows.size() > 100);
        QCOMPARE(sheets[2].rows[0], (QStringList{"s:날짜 (구간 평균)", "s:A-B(X) 변위(mm) (구간 평균)",
                                                 "s:C-D(Y) 변위(mm) (구간 평균)"}));
        QCOMPARE(sheets[0].name, QStringLiteral("변위 이력"));
        const QStringList heading = sheets[0].rows.value(0);
        QCOMPARE(heading.size(), 1 + 2 * MovementWorkbookSource::kColumnsPerLevel);
        QCOMPARE(heading[0], QStringLiteral("s:날짜"));
        QCOMPARE(heading[1], QStringLiteral("s:0.0 m X(mm)"));
        QCOMPARE(heading[7], QStringLiteral("s:-20.0 m X(mm)"));
        QCOMPARE(heading[12], QStringLiteral("s:-20.0 m 속도 √(X²+Y²)(mm/일)"));
        QCOMPARE(sheets[0].rows.size(), view_->resultModel().rowCount() + 1);
        // The first reading is the base: no displacement and, with no window behind it, no rate.
        QCOMPARE(sheets[0].rows[1].value(3), QStringLiteral("n:0.0"));
        QCOMPARE(sheets[0].rows[1].value(6), QString());
        QVERIFY(sheets[0].rows.last().value(12).startsWith(QStringLiteral("n:0.")));
        // Rates show the page's four decimals, displacements three.
        auto format = [](const QString& look) { return look.section(QLatin1Char('|'), 3, 3); };
        QCOMPARE(format(sheets[0].looks.value(1).value(1)), QStringLiteral("0.000"));
        QCOMPARE(format(sheets[1].looks.value(1).value(0)), QStringLiteral("0.000"));
        for (int column : {1, 2, 3})
            QCOMPARE(format(sheets[1].looks.value(1).value(column)), QStringLiteral("0.0000"));
        QCOMPARE(format(sheets[0].looks.value(0).value(0)), format(sheets[0].looks.value(0).value(1)));
        // The profiles one date below the other, from the top down, as the page draws them.
        QCOMPARE(sheets[3].name, QStringLiteral("합성 변위"));
        QCOMPARE(sheets[3].rows.value(0), (QStringList{"s:날짜", "s:심도(m)", "s:합성 변위 √(X²+Y²)(mm)",
                                                       "s:방위각(°, X축에서 반시계 방향)"}));
        const int points = 35 + 1;
        QCOMPARE(sheets[3].rows.size(), 1 + 2 * points);
        const PlotChart& resultant = page.resultantPlot().chart();
        std::vector<const PlotSeries*> shown;
        for (const PlotSeries* s : resultant.series()) {
            if (s->isActive())
                shown.push_back(s);
        }
        QCOMPARE(int(shown.size()), 4); // magnitude and azimuth of each date
        for (int date = 0; date < 2; ++date) {
            const QString when =
                QStringLiteral("d:") + view_->resultModel().index(selected[date], 0).data().toString();
            for (const PlotSeries* s : shown) {
                if (s->title() != when.mid(2) || s->area() != 0)
                    continue;
                for (int point = 0; point < points; ++point) {
                    const QStringList row = sheets[3].rows.value(1 + date * points + point);
                    const std::size_t drawn = s->size() - 1 - std::size_t(point);
                    QCOMPARE(row.value(0).left(18), when.left(18));
                    QCOMPARE(row.value(1).mid(2).toDouble(), s->verticalAt(drawn));
                    QVERIFY(std::fabs(row.value(2).mid(2).toDouble() - s->horizontalAt(drawn)) < 1e-12);
                }
            }
        }

        auto* tabs = child<QTabWidget>(page, "movementChartTabs");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            const QString picture = out.filePath(QStringLiteral("chart%1.png").arg(tab));
            main_->dialogs().dialogAnswers.push_back([](QDialog& dialog) {
                static_cast<ChartExportDialog&>(dialog).setFormat(ChartFileFormat::Png);
                return int(QDialog::Accepted);
            });
            main_->dialogs().saveAnswers.push_back(picture);
            child<QPushButton>(page, "exportMovementButton")->click();
            QVERIFY(page.exportRunner().isBusy());
            QVERIFY(waitIdle(*view_));
            QVERIFY2(QImage(picture).width() > 100, qPrintable(picture));
            child<QPushButton>(page, "printMovementButton")->click();
        }
        QCOMPARE(main_->dialogs().previewPages, tabs->count());
        QCOMPARE(main_->dialogs().errors, QStringList{});
    }

    // A chart's file is written behind the window like a workbook: its data titled by the part they
    // belong to, a cancel keeps the old file and leaves nothing else, a read-only file is refused in words
    // for the user, with the file.
    void chartFilesAreWrittenBehindTheWindow() {
        child<QRadioButton>(*view_, "simpleModeRadio")->click();
        QVERIFY(waitIdle(*view_));
        MovementPage& page = view_->movementPage();
        child<QTabWidget>(page, "movementChartTabs")->setCurrentWidget(&page.historyPlot());
        QTemporaryDir out;
        const QString csv = out.filePath("history.csv");
        auto exportAs = [&](ChartFileFormat format, const QString& path) {
            main_->dialogs().dialogAnswers.push_back([format](QDialog& dialog) {
                static_cast<ChartExportDialog&>(dialog).setFormat(format);
                return int(QDialog::Accepted);
            });
            main_->dialogs().saveAnswers.push_back(path);
            child<QPushButton>(page, "exportMovementButton")->click();
        };
        exportAs(ChartFileFormat::Csv, csv);
        QVERIFY(page.exportRunner().isBusy());
        QVERIFY(!child<QPushButton>(page, "exportMovementButton")->isEnabled());
        QVERIFY(waitIdle(*view_));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList titles;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith('"'))
                titles << QString::fromUtf8(line);
        }
        file.close();
        QCOMPARE(titles, (QStringList{"\"A-B(X): 0.0 m\"", "\"C-D(Y): 0.0 m Y\"", "\"A-B(X): -20.0 m\"",
                                      "\"C-D(Y): -20.0 m Y\""}));
        child<QRadioButton>(page, "resultantRadio")->click();
        QVERIFY(waitIdle(*view_));
        exportAs(ChartFileFormat::Csv, csv);
        QVERIFY(waitIdle(*view_));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray resultant = file.readAll();
        QVERIFY2(resultant.startsWith("\"합성 √(X²+Y²): 0.0 m\"\nX,Y\n"), resultant.left(200).constData());
        QVERIFY(resultant.contains("\n\"합성 √(X²+Y²): -20.0 m\"\n"));
        QVERIFY(!resultant.contains("A-B(X)"));
        file.close();

        // "취소" while the worker has not begun: the old file stays, nothing is said.
        const QByteArray before("the picture of yesterday");
        const QString picture = out.filePath("history.png");
        {
            QFile old(picture);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(before);
        }
        auto clicked = std::make_shared<QSemaphore>();
        page.exportRunner().setBeforeWork([clicked] { clicked->acquire(); });
        QSignalSpy ended(&page.exportRunner(), &TaskRunner::workerEnded);
        exportAs(ChartFileFormat::Png, picture);
        child<QPushButton>(page, "cancelMovementExportButton")->click();
        clicked->release();
        QVERIFY(!page.exportRunner().isBusy());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        page.exportRunner().setBeforeWork({});
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), (QStringList{"history.csv", "history.png"}));
        QFile old(picture);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
        old.close();

        // A read-only picture is refused, whoever runs the program.
        QVERIFY(QFile::setPermissions(picture, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        exportAs(ChartFileFormat::Png, picture);
        QVERIFY(waitIdle(*view_));
        QCOMPARE(main_->dialogs().errors.size(), 1);
        const QString refused = main_->dialogs().errors.value(0);
        QVERIFY2(refused.startsWith(QStringLiteral("그림 파일을 저장하지 못했습니다.\n읽기 전용 파일이라")) &&
                     refused.contains(QDir::toNativeSeparators(picture)),
                 qPrintable(refused));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
        QCOMPARE(main_->dialogs().messages, QStringList{});
    }

private:
    QTemporaryDir siteDir_;
    QDate first_;
    QDate last_;
    std::unique_ptr<TestMainWindow> main_;
    std::unique_ptr<DisplacementProfileWindow> view_;
};

QTEST_MAIN(MovementWindowTest)
#include "test_movement_window.moc"
