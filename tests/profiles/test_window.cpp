#include "export/WorkbookReadBack.h"
#include "platform/IniFile.h"
#include "plot/ChartLayout.h"
#include "plot/PlotWidget.h"
#include "profiles/DisplacementProfileWindow.h"
#include "shell/MainWindow.h"
#include "support/HeldReads.h"
#include "support/RecordingDialogs.h"
#include "support/ScopedTimeZone.h"
#include "support/TdsTestServer.h"
#include "support/TestSite.h"
#include "work/TaskRunner.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Inclinometer A with two levels (X and Y each); names with blanks must still select their columns.
// Base reading on 03-01; the 03-04 midnight reading lies after a period ending on 03-03.
void addInclinometerSite(TestSite& site, bool withReadings = true) {
    site.addEmptyDatabases();
    site.exec("Sensor_ID", {"INSERT INTO Sensor_Info VALUES ('A201101', 'INC A00 X')",
                            "INSERT INTO Sensor_Info VALUES ('A201102', 'INC A00 Y')",
                            "INSERT INTO Sensor_Info VALUES ('A201103', 'INC A02 X')",
                            "INSERT INTO Sensor_Info VALUES ('A201104', 'INC A02 Y')",
                            "INSERT INTO Sensor_Info VALUES ('B201101', 'INC B00 X')"});
    QStringList data{
        "CREATE TABLE Area_A (날짜 TEXT, A201101 REAL, A201102 REAL, A201103 REAL, A201104 REAL)"};
    if (withReadings)
        data << "INSERT INTO Area_A VALUES ('2026-03-01 00:00:00', 10, 20, 30, 40)"
             << "INSERT INTO Area_A VALUES ('2026-03-02 00:00:00', 11, 20, 30.5, 40)"
             << "INSERT INTO Area_A VALUES ('2026-03-03 23:59:59', 12, 21, 31, NULL)"
             << "INSERT INTO Area_A VALUES ('2026-03-04 00:00:00', 99, 99, 99, 99)";
    site.exec("ST_Data", data);
}

template <typename T> T* child(QWidget& view, const char* name) {
    T* widget = view.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Reads and drawing run behind the window: a test looks once the window waits for nothing.
bool waitIdle(const DisplacementProfileWindow& view) {
    return QTest::qWaitFor([&] { return view.isIdle(); }, 20000);
}

// A logged-on main window with the displacement window on a private INI file.
struct Fixture {
    explicit Fixture(bool withReadings = true) {
        addInclinometerSite(site, withReadings);
        window.connect(site.folder());
        window.dialogs().clear();
        open();
    }
    void open() {
        view = std::make_unique<DisplacementProfileWindow>(window.context());
        view->start();
        view->show();
        QVERIFY(waitIdle(*view));
    }
    QString ini() const { return window.chartSettingsPath(); }
    void setPeriod(QDate from, QDate to) {
        child<QDateEdit>(*view, "startDateEdit")->setDate(from);
        child<QDateEdit>(*view, "endDateEdit")->setDate(to);
    }
    void load(bool cumulative) {
        setPeriod(QDate(2026, 3, 2), QDate(2026, 3, 3));
        child<QRadioButton>(*view, cumulative ? "cumulativeModeRadio" : "simpleModeRadio")->click();
        QVERIFY(waitIdle(*view));
    }
    void showData() {
        child<QPushButton>(*view, "showDataButton")->click();
        QVERIFY(waitIdle(*view));
    }
    void chooseInclinometer(int index) {
        auto* box = child<QComboBox>(*view, "inclinometerCombo");
        box->setCurrentIndex(index);
        emit box->activated(index);
        QVERIFY(waitIdle(*view));
    }
    // Picks a day in the base date's calendar; its reading times then fill the box.
    void chooseBaseDay(QDate day) {
        child<QDateEdit>(*view, "baseDayEdit")->setDate(day);
        QVERIFY(waitIdle(*view));
    }
    QStringList baseDateItems() const {
        auto* box = child<QComboBox>(*view, "baseDateCombo");
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    void chooseBaseDate(int index) {
        auto* box = child<QComboBox>(*view, "baseDateCombo");
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    QString cell(int row, int column) const {
        const auto& model = view->resultModel();
        return model.data(model.index(row, column)).toString();
    }
    void selectRows(const QList<int>& rows) {
        auto* grid = child<QTableView>(*view, "resultGrid");
        for (int row : rows)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList legend() const {
        QStringList titles;
        for (PlotSeries* s : view->chartWidget().chart().series())
            if (s->inLegend())
                titles << s->title();
        return titles;
    }

    // Answers the save dialog with path and waits for the export to end.
    void saveWorkbook(const QString& path) {
        window.dialogs().saveAnswers.push_back(path);
        child<QPushButton>(*view, "saveWorkbookButton")->click();
        QVERIFY(waitIdle(*view));
    }

    int activeSeries() const {
        int count = 0;
        for (PlotSeries* s : view->chartWidget().chart().series())
            count += s->isActive() ? 1 : 0;
        return count;
    }

    TestSite site;
    TestMainWindow window;
    QTemporaryDir iniDir;
    std::unique_ptr<DisplacementProfileWindow> view;
};

} // namespace

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    // Opening the window reads the ends of the first inclinometer's readings and then the times of the
    // base date's day, each once: no read is sent only to be cancelled by a second one when the window
    // is shown.
    void openingSendsEachReadOnce() {
        TestSite site;
        addInclinometerSite(site, true);
        TestMainWindow window;
        window.connect(site.folder());
        auto view = std::make_unique<DisplacementProfileWindow>(window.context());
        QStringList ended;
        for (TaskRunner* runner : view->findChildren<TaskRunner*>())
            connect(runner, &TaskRunner::workerEnded, runner, [&ended, runner](quint64, TaskOutcome outcome) {
                ended << runner->name() +
                             (outcome == TaskOutcome::Succeeded ? QString() : QStringLiteral(" (not done)"));
            });
        view->start();
        view->show();
        QVERIFY(waitIdle(*view));
        QTest::qWait(50); // a worker superseded meanwhile would end by now
        const QStringList once{QStringLiteral("기준날짜 읽기"), QStringLiteral("기준날짜 시각 읽기")};
        QVERIFY2(ended == once, qPrintable(ended.join(", ")));
    }

    void freshIniStoresTheOldestDateAndReselectsIt() {
        Fixture f;
        QCOMPARE(f.view->baseDate(), QStringLiteral("2026-03-01")); // midnight: the date alone
        IniFile ini(f.ini());
        QCOMPARE(ini.value("BaseDATE", "DATE0"), QStringLiteral("2026-03-01"));
        QCOMPARE(child<QDateEdit>(*f.view, "baseDayEdit")->date(), QDate(2026, 3, 1));
        QCOMPARE(f.baseDateItems(), QStringList{"2026-03-01"});

        // A day lists its own reading times only; choosing one stores it and the next window shows it.
        f.site.exec("ST_Data", {"INSERT INTO Area_A VALUES ('2026-03-03 08:30:00', 1, 2, 3, 4)"});
        f.chooseBaseDay(QDate(2026, 3, 3));
        QCOMPARE(f.baseDateItems(), (QStringList{"2026-03-03 08:30:00", "2026-03-03 23:59:59"}));
        QCOMPARE(f.view->baseDate(), QStringLiteral("2026-03-01")); // a day alone changes nothing
        f.chooseBaseDate(1);
        QCOMPARE(IniFile(f.ini()).value("BaseDATE", "DATE0"), QStringLiteral("2026-03-03 23:59:59"));
        f.chooseBaseDay(QDate(2026, 3, 5));
        QCOMPARE(f.baseDateItems(), QStringList());
        f.open();
        QCOMPARE(f.view->baseDate(), QStringLiteral("2026-03-03 23:59:59"));
        QCOMPARE(child<QDateEdit>(*f.view, "baseDayEdit")->date(), QDate(2026, 3, 3));
        QCOMPARE(child<QComboBox>(*f.view, "baseDateCombo")->currentText(),
                 QStringLiteral("2026-03-03 23:59:59"));
        QVERIFY(f.window.dialogs().messages.isEmpty());
        QVERIFY(f.window.dialogs().errors.isEmpty());
    }

    void loadsThePeriodInBothModes_data() {
        QTest::addColumn<bool>("cumulative");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("firstRow");
        QTest::addColumn<QStringList>("lastRow");
        QTest::newRow("simple") << false << "단순 변위" << QStringList{"2026-03-02", "1", "0", "0.5", "0"}
                                << QStringList{"2026-03-03 23:59:59", "2", "1", "1", "-40"};
        QTest::newRow("cumulative") << true << "누적 변위"
                                    << QStringList{"2026-03-02", "1.5", "0", "0.5", "0"}
                                    << QStringList{"2026-03-03 23:59:59", "3", "-39", "1", "-40"};
    }
    void loadsThePeriodInBothModes() {
        QFETCH(bool, cumulative);
        QFETCH(QString, title);
        QFETCH(QStringList, firstRow);
        QFETCH(QStringList, lastRow);
        Fixture f;
        f.load(cumulative);
        QCOMPARE(f.view->chartWidget().chart().title(), title);
        const auto& model = f.view->resultModel();
        QCOMPARE(model.rowCount(), 2); // the start midnight and 23:59:59 in, the next midnight out
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("날짜"));
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("INC A02 Y"));
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(f.cell(0, c), firstRow[c]);
            QCOMPARE(f.cell(1, c), lastRow[c]);
        }
        // The empty reading (A02 Y on the 3rd) counts as 0 but is marked, with its date and, summed up,
        // under the chart; so is every cell that rests on it (the whole level, and above it when cumulative).
        const auto marked = [&](int row, int column) {
            return model.index(row, column).data(Qt::BackgroundRole).isValid();
        };
        QCOMPARE(model.index(1, 4).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("빈 측정값: 0으로 계산했습니다."));
        QVERIFY(marked(1, 0) && marked(1, 3) && marked(1, 4));
        QCOMPARE(model.index(1, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("빈 측정값 1개 (0으로 계산)"));
        QCOMPARE(marked(1, 1), cumulative);
        for (int c = 0; c < 5; ++c)
            QVERIFY(!marked(0, c));
        auto* note = child<QLabel>(*f.view, "emptyValuesNoteLabel");
        QVERIFY(!note->isHidden());
        QCOMPARE(
            note->text(),
            QStringLiteral("빈 측정값 1개(1개 날짜)는 0으로 계산했습니다. 표에 색으로 표시한 칸입니다."));
        QVERIFY(f.view->chartWidget().chart().series().empty()); // nothing made before it is shown
        QVERIFY(f.window.dialogs().messages.isEmpty());
    }

    // The date column holds a whole date and time even when the rows in sight are dates alone: the
    // row focused further down is not cut.
    void gridDatesAreNeverCut() {
        Fixture f;
        auto* grid = child<QTableView>(*f.view, "resultGrid");
        grid->setFixedHeight(grid->horizontalHeader()->height() +
                             grid->verticalHeader()->defaultSectionSize() + 4);
        f.load(false);
        grid->setFocus();
        grid->setCurrentIndex(f.view->resultModel().index(1, 0));
        const QString date = f.view->resultModel().dateText(1);
        QCOMPARE(date, QStringLiteral("2026-03-03 23:59:59"));
        QVERIFY2(grid->columnWidth(0) >= QFontMetrics(grid->font()).horizontalAdvance(date) + 8,
                 qPrintable(QString::number(grid->columnWidth(0))));
    }

    void baseDateAfterEveryReadingLeavesTheReadings() {
        Fixture f;
        IniFile ini(f.ini());
        ini.setValue("BaseDATE", "DATE0", "2027-01-01");
        QVERIFY(ini.save(QStringLiteral("기준 날짜 설정")));
        f.open();
        QCOMPARE(f.view->baseDate(), QStringLiteral("2027-01-01"));
        QCOMPARE(child<QComboBox>(*f.view, "baseDateCombo")->currentIndex(), -1);
        f.load(false);
        QCOMPARE(f.cell(0, 1), QStringLiteral("11"));
        QCOMPARE(f.cell(0, 3), QStringLiteral("30.5"));
    }

    // A stored base date that is no reading date is still shown (in the reading colour, not dimmed as a
    // hint), and the window says when no reading lies at or after it: the displacements are then the raw
    // readings. Between two readings the next one is the base.
    void storedBaseDateIsShownEvenWhenNotListed_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("noReading");
        QTest::addColumn<QString>("firstX");
        QTest::addColumn<QString>("firstY");
        QTest::newRow("after every reading") << "2027-01-01" << QDate(2027, 1, 1) << 0 << -1 << true << "11"
                                             << "20";
        QTest::newRow("before the first reading")
            << "2026-02-15" << QDate(2026, 2, 15) << 0 << -1 << false << "1"
            << "0";
        QTest::newRow("between two readings")
            << "2026-03-01 12:00:00" << QDate(2026, 3, 1) << 1 << -1 << false << "0"
            << "0";
        QTest::newRow("a listed date") << "2026-03-02" << QDate(2026, 3, 2) << 1 << 0 << false << "0"
                                       << "0";
    }
    void storedBaseDateIsShownEvenWhenNotListed() {
        QFETCH(QString, stored);
        QFETCH(QDate, day);
        QFETCH(int, listed);
        QFETCH(int, index);
        QFETCH(bool, noReading);
        QFETCH(QString, firstX);
        QFETCH(QString, firstY);
        Fixture f;
        IniFile ini(f.ini());
        ini.setValue("BaseDATE", "DATE0", stored);
        QVERIFY(ini.save(QStringLiteral("기준 날짜 설정")));
        f.open();
        QCOMPARE(f.view->baseDate(), stored);
        auto* dates = child<QComboBox>(*f.view, "baseDateCombo");
        QCOMPARE(child<QDateEdit>(*f.view, "baseDayEdit")->date(), day);
        QCOMPARE(dates->count(), listed);
        QCOMPARE(dates->currentIndex(), index);
        if (index < 0) {
            QCOMPARE(dates->placeholderText(), stored);
            QCOMPARE(dates->palette().color(QPalette::PlaceholderText),
                     dates->palette().color(QPalette::ButtonText));
        } else {
            QCOMPARE(dates->currentText(), stored);
        }
        auto* note = child<QLabel>(*f.view, "baseDateNoteLabel");
        QCOMPARE(note->isVisible(), noReading);
        QCOMPARE(note->text(), QStringLiteral("기준날짜 이후의 자료가 없습니다."));
        f.load(false);
        QCOMPARE(f.cell(0, 1), firstX);
        QCOMPARE(f.cell(0, 2), firstY);
        QCOMPARE(IniFile(f.ini()).value("BaseDATE", "DATE0"), stored);

        f.chooseBaseDay(QDate(2026, 3, 2)); // picking a listed date ends the note
        QVERIFY(note->isVisible() == noReading);
        f.chooseBaseDate(0);
        QVERIFY(!note->isVisible());
        QCOMPARE(IniFile(f.ini()).value("BaseDATE", "DATE0"), QStringLiteral("2026-03-02"));
    }

    void emptyPeriodAndEmptyTable() {
        Fixture f;
        f.setPeriod(QDate(2025, 1, 1), QDate(2025, 1, 2));
        f.showData();
        QCOMPARE(f.view->resultModel().rowCount(), 0);
        QCOMPARE(f.view->resultModel().columnCount(), 5);
        QVERIFY(f.window.dialogs().messages.isEmpty());
        child<QPushButton>(*f.view, "saveWorkbookButton")->click();
        QCOMPARE(f.window.dialogs().messages, QStringList{"선택된 항목이 없습니다."});

        Fixture none(false);
        QCOMPARE(none.view->baseDate(), QString());
        QVERIFY(!IniFile(none.ini()).contains("BaseDATE", "DATE0"));
        none.showData();
        QCOMPARE(none.window.dialogs().messages, QStringList{"데이터가 없습니다."});
        QCOMPARE(none.view->resultModel().columnCount(), 5);
    }

    void selectedRowsAreDrawnFromTheBottomPoint() {
        Fixture f;
        f.load(true);
        f.selectRows({0, 1});
        PlotSeries* x0 = f.view->xSeries(0);
        QVERIFY(x0 && x0->isActive());
        QVERIFY(!f.view->ySeries(0)->isActive()); // axis choice "X"
        QCOMPARE(x0->verticalAt(0), -70.0);
        QCOMPARE(x0->horizontalAt(0), 0.0);
        QCOMPARE(x0->verticalAt(2), -66.0); // two levels: the top one 2 m above the lower one
        QCOMPARE(x0->horizontalAt(2), 1.5);
        QCOMPARE(x0->color(), QColor(130, 155, 254));
        QCOMPARE(f.view->xSeries(1)->color(), QColor(252, 209, 36));
        QCOMPARE(f.legend(), (QStringList{"2026-03-02", "2026-03-03 23:59:59 (빈 값 1)"}));
        // The legend sits beside the plot areas and covers none of them.
        const PlotLayout layout = layoutChart(f.view->chartWidget().chart(), QRect(0, 0, 800, 600));
        QVERIFY(!layout.legendRect.isEmpty());
        for (const QRect& area : layout.areaRects)
            QVERIFY(!area.intersects(layout.legendRect));

        child<QTableView>(*f.view, "resultGrid")
            ->selectionModel()
            ->select(f.view->resultModel().index(0, 0),
                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        QVERIFY(!x0->isActive());
        QCOMPARE(f.legend(), QStringList{"2026-03-03 23:59:59 (빈 값 1)"});
    }

    // A profile shown before a load without data must not stay on the chart after it.
    void theChartShowsOnlyTheSelectionOfTheCurrentResult() {
        Fixture f;
        f.site.exec("ST_Data", {"CREATE TABLE Area_B (날짜 TEXT, B201101 REAL)"});
        f.load(false);
        f.selectRows({1});
        QCOMPARE(f.legend(), QStringList{"2026-03-03 23:59:59 (빈 값 1)"});

        f.chooseInclinometer(1);
        f.showData();
        QCOMPARE(f.window.dialogs().messages, QStringList{"데이터가 없습니다."});
        QCOMPARE(f.legend(), QStringList());
        QCOMPARE(f.activeSeries(), 0);

        f.chooseInclinometer(0);
        f.load(false);
        QCOMPARE(f.legend(), QStringList());
        QCOMPARE(f.activeSeries(), 0);
        f.selectRows({0});
        QCOMPARE(f.legend(), QStringList{"2026-03-02"});
        QCOMPARE(f.activeSeries(), 1);
    }

    // "맞춤": a profile of a few millimetres fills its axis instead of lying on the ±50 mm line of the
    // opening range; with "X,Y" each axis fits its own profiles, and the range fields follow.
    void fitToDataSpansTheDrawnProfiles() {
        Fixture f;
        PlotChart& chart = f.view->chartWidget().chart();
        auto* fit = child<QPushButton>(*f.view, "fitDisplacementButton");
        QCOMPARE(fit->text(), QStringLiteral("맞춤"));
        fit->click(); // nothing drawn yet: the range stays
        QCOMPARE(chart.horizontalAxis(0)->minimum(), -50.0);
        QCOMPARE(chart.horizontalAxis(0)->maximum(), 50.0);

        f.load(true);
        f.selectRows({0, 1});
        fit->click(); // X: 0 .. 3 mm
        // However narrow the area beside the legend, the fitted axis is labelled at four places at least.
        const PlotLayout layout = layoutChart(chart, f.view->chartWidget().rect());
        QVERIFY2(layout.horizontalMarks[0].labels.size() >= 4,
                 qPrintable(QStringList(layout.horizontalMarks[0].labels.begin(),
                                        layout.horizontalMarks[0].labels.end())
                                .join(QLatin1Char(' '))));
        QVERIFY(qFuzzyCompare(chart.horizontalAxis(0)->minimum(), -0.3));
        QVERIFY(qFuzzyCompare(chart.horizontalAxis(0)->maximum(), 3.3));
        QCOMPARE(chart.horizontalAxis(1)->minimum(), -50.0);
        QCOMPARE(child<QDoubleSpinBox>(*f.view, "displacementMaxSpin")->text(), QStringLiteral("3.3"));
        QCOMPARE(child<QDoubleSpinBox>(*f.view, "displacementMinSpin")->text(), QStringLiteral("-0.3"));

        child<QRadioButton>(*f.view, "xyAxesRadio")->click();
        fit->click(); // Y: -40 .. 0 mm
        QVERIFY(qFuzzyCompare(chart.horizontalAxis(1)->minimum(), -44.0));
        QVERIFY(qFuzzyCompare(chart.horizontalAxis(1)->maximum(), 4.0));
        QVERIFY(qFuzzyCompare(chart.horizontalAxis(0)->maximum(), 3.3));
        QVERIFY(f.window.dialogs().errors.isEmpty());
    }

    void axisChoiceSwitchesAxesBandsAndLegend() {
        Fixture f;
        f.load(false);
        f.selectRows({1});
        PlotChart& chart = f.view->chartWidget().chart();
        child<QRadioButton>(*f.view, "xyAxesRadio")->click(); // "X,Y"
        QVERIFY(f.view->xSeries(1)->isActive() && f.view->ySeries(1)->isActive());
        QCOMPARE(f.legend(), QStringList{"2026-03-03 23:59:59 (빈 값 1)"});
        QVERIFY(f.view->xBand()->isActive() && f.view->yBand()->isActive());
        QCOMPARE(chart.horizontalAxis(0)->endFraction(), 0.47);
        QCOMPARE(chart.horizontalAxis(1)->startFraction(), 0.53);

        child<QRadioButton>(*f.view, "yAxisRadio")->click(); // "Y"
        QVERIFY(!chart.horizontalAxis(0)->isVisible());
        QVERIFY(!f.view->xBand()->isActive());
        QVERIFY(!f.view->xSeries(1)->isActive());
        QVERIFY(!child<QDoubleSpinBox>(*f.view, "xLimitSpin")->isEnabled());
        QVERIFY(child<QRadioButton>(*f.view, "displacementYRadio")->isChecked());
        QCOMPARE(chart.horizontalAxis(1)->startFraction(), 0.0);
        QCOMPARE(chart.horizontalAxis(1)->endFraction(), 1.0);
        QCOMPARE(f.legend(), QStringList{"2026-03-03 23:59:59 (빈 값 1)"});

        // Printing hides the bands and gives back what the axis choice shows.
        child<QPushButton>(*f.view, "printChartButton")->click();
        QCOMPARE(f.window.dialogs().previewTitles, QStringList{"그래프 출력"});
        QVERIFY(!f.view->xBand()->isActive() && f.view->yBand()->isActive());
    }

    void exportDialogRunsWithoutTheBands() {
        Fixture f;
        child<QRadioButton>(*f.view, "xyAxesRadio")->click();
        bool bandsShownDuringDialog = true;
        ColorBand* x = f.view->xBand();
        ColorBand* y = f.view->yBand();
        f.window.dialogs().dialogAnswers.push_back([&](QDialog&) {
            bandsShownDuringDialog = x->isActive() || y->isActive();
            return int(QDialog::Rejected);
        });
        child<QPushButton>(*f.view, "exportChartButton")->click();
        QVERIFY(f.window.dialogs().dialogAnswers.empty());
        QVERIFY(!bandsShownDuringDialog);
        QVERIFY(x->isActive() && y->isActive());
    }

    void bandDragsAndLimits_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("limit");
        QTest::newRow("start 5 -> 7.5") << 7.5 << -5.0 << 7.5;
        QTest::newRow("end -5 -> -3") << 5.0 << -3.0 << 3.0;
    }
    void bandDragsAndLimits() {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, limit);
        Fixture f;
        child<QDoubleSpinBox>(*f.view, "xLimitSpin")->setValue(5);
        child<QPushButton>(*f.view, "applyLimitsButton")->click();
        QCOMPARE(f.window.main().settings().vLimitX, 5.0);
        f.view->xBand()->setRange(start, end);
        emit f.view->xBand()->resized();
        QCOMPARE(f.window.main().settings().vLimitX, limit);
        QCOMPARE(child<QDoubleSpinBox>(*f.view, "xLimitSpin")->value(), limit);
        QCOMPARE(f.view->xBand()->start(), limit);
        QCOMPARE(f.view->xBand()->end(), -limit);
    }

    void depthZoom() {
        Fixture f;
        PlotAxis* depth = f.view->chartWidget().chart().verticalAxis();
        QCOMPARE(depth->minimum(), -71.0);
        QCOMPARE(depth->maximum(), 0.0);
        child<QPushButton>(*f.view, "zoomOutDepthButton")->click();
        QVERIFY(qFuzzyCompare(depth->minimum(), -72.775) && qFuzzyCompare(depth->maximum(), 1.775));
        f.chooseInclinometer(1);
        QCOMPARE(depth->minimum(), -71.0);
        child<QPushButton>(*f.view, "zoomInDepthButton")->click();
        QVERIFY(qFuzzyCompare(depth->minimum(), -69.225) && qFuzzyCompare(depth->maximum(), -1.775));
    }

    void withoutLoginTheDepthAxisIsStillReset() {
        TestMainWindow window;
        QTemporaryDir iniDir;
        DisplacementProfileWindow view(window.context());
        view.start();
        QCOMPARE(window.dialogs().messages, QStringList{"시스템 데이터 베이스에 연결 되어 있지 않습니다."});
        PlotAxis* depth = view.chartWidget().chart().verticalAxis();
        depth->setRange(-10, -5);
        emit child<QComboBox>(view, "inclinometerCombo")->activated(2);
        QCOMPARE(depth->minimum(), -71.0);
        QCOMPARE(depth->maximum(), 0.0);
        QCOMPARE(window.dialogs().messages.last(), QStringLiteral("로그인 되어 있지 않습니다."));
        child<QPushButton>(view, "showDataButton")->click();
        QCOMPARE(window.dialogs().messages.size(), 3);
        QVERIFY(!QFile::exists(iniDir.filePath("test.INI")));
    }

    // "닫기" closes the window's MDI frame with it: no empty frame stays behind in the main window.
    void closeButtonClosesTheFrame() {
        TestMainWindow window;
        window.main().show();
        auto* area = window.main().findChild<QMdiArea*>();
        QVERIFY(area);
        QWidget* view = window.main().openDisplacementProfile();
        QVERIFY(view);
        QCOMPARE(area->subWindowList().size(), 1);
        child<QPushButton>(*view, "closeButton")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(area->subWindowList().isEmpty());
        QCOMPARE(window.main().findView("displacementProfileWindow"), nullptr);
    }

    // The window opens at its design size (its outer size, frame included), kept inside the MDI area of
    // a smaller main window with every button in sight. From a screen of 1080 lines (a main window
    // less the task bar and its title) the controls fit their panel whole; lower ones scroll.
    void opensInsideTheMdiArea_data() {
        QTest::addColumn<QSize>("mainSize");
        QTest::addColumn<bool>("designSize");
        QTest::addColumn<bool>("controlsScroll");
        QTest::newRow("1366 x 768") << QSize(1366, 738) << false << true;
        QTest::newRow("1920 x 1080") << QSize(1920, 1010) << true << false;
        QTest::newRow("1600 x 1200") << QSize(1600, 1130) << true << false;
    }
    void opensInsideTheMdiArea() {
        QFETCH(QSize, mainSize);
        QFETCH(bool, designSize);
        QFETCH(bool, controlsScroll);
        TestSite site;
        addInclinometerSite(site);
        TestMainWindow window;
        window.main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.main()));
        window.main().resize(mainSize);
        QCoreApplication::processEvents();
        window.connect(site.folder());
        auto* area = window.main().findChild<QMdiArea*>();
        QWidget* view = window.main().openDisplacementProfile();
        QVERIFY(view);
        QCoreApplication::processEvents();
        QWidget* frame = view->parentWidget();
        QVERIFY2(area->rect().contains(frame->geometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 in %5x%6")
                                .arg(frame->x())
                                .arg(frame->y())
                                .arg(frame->width())
                                .arg(frame->height())
                                .arg(area->width())
                                .arg(area->height())));
        if (designSize)
            QCOMPARE(frame->size(), QSize(1000, 800));
        // Every button at its full height and in sight, the controls' own after scrolling to them.
        auto* controls = child<QScrollArea>(*view, "controlScrollArea");
        QCOMPARE(controls->verticalScrollBar()->isVisible(), controlsScroll);
        for (const char* name :
             {"printChartButton", "exportChartButton", "saveWorkbookButton", "closeButton"}) {
            auto* button = child<QPushButton>(*view, name);
            controls->ensureWidgetVisible(button);
            QCoreApplication::processEvents();
            const QRect shown(button->mapTo(area, QPoint(0, 0)), button->size());
            QVERIFY2(button->isVisible() && area->rect().contains(shown) &&
                         button->height() >= button->minimumSizeHint().height(),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                    .arg(name)
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())));
            if (controls->isAncestorOf(button)) {
                const QRect inView(button->mapTo(controls->viewport(), QPoint(0, 0)), button->size());
                QVERIFY2(controls->viewport()->rect().contains(inView), name);
            }
        }
    }

    // Closing the window while its load waits on the database: the load is given up and nothing of it
    // reaches the closed window or the user afterwards.
    void closingCancelsTheLoad() {
        Fixture f;
        f.setPeriod(QDate(2026, 3, 2), QDate(2026, 3, 3));
        {
            HeldReads held(f.window, f.site.folder(), QStringLiteral("Area_A"), 1.0);
            child<QPushButton>(*f.view, "showDataButton")->click();
            QVERIFY(f.view->loadRunner().isBusy());
            QCOMPARE(f.view->cursor().shape(), Qt::BusyCursor);
            f.view.reset();
        }
        QTest::qWait(1500); // longer than the held reads
        QVERIFY(f.window.dialogs().messages.isEmpty());
        QVERIFY(f.window.dialogs().errors.isEmpty());
    }

    // A second "데이터 보기" while the first load runs replaces it: only the second result is shown.
    void aNewLoadReplacesTheRunningOne() {
        Fixture f;
        QList<quint64> ended;
        connect(&f.view->loadRunner(), &TaskRunner::workerEnded,
                [&](quint64 generation, TaskOutcome) { ended << generation; });
        {
            HeldReads held(f.window, f.site.folder(), QStringLiteral("Area_A"), 1.0);
            f.setPeriod(QDate(2026, 3, 2), QDate(2026, 3, 3));
            child<QRadioButton>(*f.view, "simpleModeRadio")->click();
            const quint64 first = f.view->loadRunner().generation();
            f.setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 1));
            child<QRadioButton>(*f.view, "cumulativeModeRadio")->click();
            QCOMPARE(f.view->loadRunner().generation(), first + 1);
            QVERIFY(f.view->loadRunner().isBusy());
            QCOMPARE(f.view->resultModel().rowCount(), 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 20000);
        QVERIFY(waitIdle(*f.view));
        QCOMPARE(f.view->resultModel().rowCount(), 1);
        QCOMPARE(f.cell(0, 0), QStringLiteral("2026-03-01"));
        QCOMPARE(f.view->chartWidget().chart().title(), QStringLiteral("누적 변위"));
        QVERIFY(f.window.dialogs().messages.isEmpty());
        QVERIFY(f.window.dialogs().errors.isEmpty());
    }

    // A load that a newer one replaces is cancelled where it waits: the server holds its statement until
    // the client cancels it, so it can only end through the cancel. Nothing is reported for it.
    void aReplacedLoadIsCancelledWhereItWaits() {
        Fixture f;
        QList<QPair<quint64, TaskOutcome>> endings;
        connect(&f.view->loadRunner(), &TaskRunner::workerEnded,
                [&](quint64 generation, TaskOutcome outcome) {
                    endings.append({generation, outcome});
                });
        quint64 replaced = 0;
        {
            HeldReads held(f.window, f.site.folder(), QStringLiteral("Area_A"));
            const int requestsBefore =
                TestMainWindow::throughSqlServer() ? f.window.server()->requestCount() : 0;
            f.setPeriod(QDate(2026, 3, 2), QDate(2026, 3, 3));
            child<QRadioButton>(*f.view, "simpleModeRadio")->click();
            replaced = f.view->loadRunner().generation();
            QVERIFY(f.view->loadRunner().isBusy());
            if (TestMainWindow::throughSqlServer())
                QTRY_VERIFY(f.window.server()->requestCount() > requestsBefore);
            else
                QTest::qWait(200);
        }
        f.setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 1));
        child<QRadioButton>(*f.view, "cumulativeModeRadio")->click();
        QTRY_VERIFY_WITH_TIMEOUT(endings.contains({replaced, TaskOutcome::Cancelled}), 20000);
        QVERIFY(waitIdle(*f.view));
        QCOMPARE(f.view->resultModel().rowCount(), 1);
        QCOMPARE(f.cell(0, 0), QStringLiteral("2026-03-01"));
        QVERIFY(f.window.dialogs().messages.isEmpty());
        QVERIFY(f.window.dialogs().errors.isEmpty());
    }

    // A read that fails in the background reaches the user as an error; the shown result stays.
    void aFailedLoadIsReported() {
        Fixture f;
        f.load(false);
        QCOMPARE(f.view->resultModel().rowCount(), 2);
        f.site.exec("ST_Data", {"DROP TABLE Area_A"});
        f.showData();
        QCOMPARE(f.window.dialogs().errors.size(), 1);
        QVERIFY2(f.window.dialogs().errors[0].contains(QStringLiteral("Area_A")),
                 qPrintable(f.window.dialogs().errors[0]));
        QVERIFY(f.window.dialogs().messages.isEmpty());
        QCOMPARE(f.view->resultModel().rowCount(), 2);

        // Choosing a day for the base date fails the same way.
        f.chooseBaseDay(QDate(2026, 3, 2));
        QCOMPARE(f.window.dialogs().errors.size(), 2);
    }

    // Ctrl+A over thousands of rows draws them a slice per event-loop turn; beyond the limit every k-th
    // row with the first and the last, and the window says so.
    void selectingAllOfManyRowsKeepsTheWindowTurning_data() {
        QTest::addColumn<int>("extraRows");
        QTest::addColumn<int>("step");
        QTest::newRow("under the limit") << 400 << 1;
        QTest::newRow("over the limit") << 2498 << 5;
    }
    void selectingAllOfManyRowsKeepsTheWindowTurning() {
        QFETCH(int, extraRows);
        QFETCH(int, step);
        Fixture f;
        // A reading every minute of 03-02 after its midnight one.
        f.site.exec("ST_Data",
                    {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                    "WHERE i < %1) INSERT INTO Area_A SELECT datetime('2026-03-02 "
                                    "00:00:00', '+' || i || ' minutes'), i, i, i, i FROM n")
                         .arg(extraRows)});
        f.load(false);
        const int rows = f.view->resultModel().rowCount();
        QCOMPARE(rows, extraRows + 2);
        auto* grid = child<QTableView>(*f.view, "resultGrid");
        int turnsWhileDrawing = 0;
        QTimer turns;
        connect(&turns, &QTimer::timeout, [&] { turnsWhileDrawing += f.view->isDrawing() ? 1 : 0; });
        turns.start(0);
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(f.view->isDrawing());
        QVERIFY(waitIdle(*f.view));
        QVERIFY(turnsWhileDrawing > 0);

        const int expected = step == 1 ? rows : (rows + step - 1) / step + ((rows - 1) % step != 0 ? 1 : 0);
        QCOMPARE(f.view->drawnRowCount(), expected);
        QCOMPARE(f.activeSeries(), expected);
        for (int row : {0, step, rows - 1})
            QVERIFY2(f.view->xSeries(row) && f.view->xSeries(row)->isActive(),
                     qPrintable(QString::number(row)));
        if (step > 1)
            QVERIFY(!f.view->xSeries(1) || !f.view->xSeries(1)->isActive());
        auto* note = child<QLabel>(*f.view, "drawnRowsNoteLabel");
        QCOMPARE(note->isVisible(), step > 1);
        if (step > 1)
            QVERIFY2(note->text().contains(QString::number(rows)) &&
                         note->text().contains(QString::number(expected)),
                     qPrintable(note->text()));

        // Back to a few rows: the rest leave the chart at once and the note goes.
        grid->clearSelection();
        f.selectRows({1, 2});
        QVERIFY(waitIdle(*f.view));
        QCOMPARE(f.activeSeries(), 2);
        QCOMPARE(f.view->drawnRowCount(), 2);
        QVERIFY(!note->isVisible());
    }

    // A shorter result is shown from its first date: reset while scrolled further down than it reaches,
    // the row header's next frame would start past its end and draw every row of the result. The other
    // mode's result, as long as the shown one, keeps the rows in sight.
    void aShorterResultIsShownFromItsFirstRow() {
        Fixture f;
        // A reading every minute: 1,400 on 03-02, 700 on 03-03.
        for (const auto& [day, count] : {std::pair{"2026-03-02", 1400}, {"2026-03-03", 700}})
            f.site.exec("ST_Data",
                        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                        "FROM n WHERE i < %1) INSERT INTO Area_A SELECT "
                                        "datetime('%2 00:00:00', '+' || i || ' minutes'), i, i, i, "
                                        "i FROM n")
                             .arg(count)
                             .arg(QLatin1String(day))});
        f.load(false);
        auto* grid = child<QTableView>(*f.view, "resultGrid");
        grid->scrollToBottom();
        const int bottom = grid->verticalScrollBar()->value();
        QVERIFY(bottom > 0);
        child<QRadioButton>(*f.view, "cumulativeModeRadio")->click();
        QVERIFY(waitIdle(*f.view));
        QCOMPARE(grid->verticalScrollBar()->value(), bottom);

        f.setPeriod(QDate(2026, 3, 3), QDate(2026, 3, 3));
        f.showData();
        QVERIFY(f.view->resultModel().rowCount() < 1000);
        QVERIFY(grid->verticalScrollBar()->maximum() > 0);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QCOMPARE(grid->verticalHeader()->offset(), 0);
    }

    void exportNamesTheSheetByMode() {
        Fixture f;
        f.load(true);
        QTemporaryDir out;
        const QString path = out.filePath("profiles.XLS");
        f.saveWorkbook(path);
        QCOMPARE(f.window.dialogs().messages, QStringList{"엑셀 파일로 저장했습니다."});
        QString error;
        const QList<readback::Sheet> sheets = readback::read(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].name, QStringLiteral("누적 변위"));
        QCOMPARE(sheets[0].rows[0],
                 (QStringList{"s:날짜", "s:INC A00 X", "s:INC A00 Y", "s:INC A02 X", "s:INC A02 Y"}));
        QCOMPARE(sheets[0].rows[1].value(0), QStringLiteral("d:2026-03-02 00:00:00"));
        QCOMPARE(sheets[0].rows[1].value(1), QStringLiteral("n:1.5"));
    }

    // The export runs behind the window: its "취소" cancels the export and gives the window back at once.
    // What a cancelled export leaves on disk is the export task's own contract (tests/work).
    void exportCancelGivesTheWindowBack() {
        Fixture f;
        f.load(false);
        QTemporaryDir out;
        const QString path = out.filePath("profiles.XLS");
        f.window.dialogs().saveAnswers.push_back(path);
        // The worker waits until "취소" has been clicked, however fast it would write.
        auto clicked = std::make_shared<QSemaphore>();
        f.view->exportRunner().setBeforeWork([clicked] { clicked->acquire(); });
        QSignalSpy ended(&f.view->exportRunner(), &TaskRunner::workerEnded);
        auto* save = child<QPushButton>(*f.view, "saveWorkbookButton");
        auto* cancel = child<QPushButton>(*f.view, "cancelExportButton");
        save->click();
        QVERIFY(f.view->exportRunner().isBusy());
        QVERIFY(!save->isEnabled());
        QVERIFY(cancel->isVisible() && cancel->isEnabled());
        QVERIFY(child<QLabel>(*f.view, "exportPhaseLabel")->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        clicked->release();
        QVERIFY(!f.view->exportRunner().isBusy());
        QVERIFY(save->isEnabled());
        QVERIFY(!cancel->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        QCOMPARE(ended.at(0).at(1).value<TaskOutcome>(), TaskOutcome::Cancelled);
        QCOMPARE(f.window.dialogs().messages, QStringList{});
        QCOMPARE(f.window.dialogs().errors, QStringList{});
    }

    // A file that cannot be written is reported through the error seam, with no confirmation.
    void exportFailureIsReported() {
        Fixture f;
        f.load(false);
        QTemporaryDir out;
        f.saveWorkbook(out.filePath("missing/profiles.XLS"));
        QCOMPARE(f.window.dialogs().errors.size(), 1);
        QVERIFY2(f.window.dialogs().errors[0].startsWith(QStringLiteral("엑셀 파일을 저장하지 못했습니다.")),
                 qPrintable(f.window.dialogs().errors[0]));
        QVERIFY(f.window.dialogs().messages.isEmpty());
    }

    // Reading times are wall-clock times: a reading in the hour that the local clock skips in spring keeps
    // its date in the grid and in the workbook.
    void readingInASkippedHourKeepsItsDate() {
        const ScopedTimeZone newYork("America/New_York");
        Fixture f;
        f.site.exec("ST_Data", {"INSERT INTO Area_A VALUES ('2026-03-08 02:30:00', 1, 2, 3, 4)"});
        f.setPeriod(QDate(2026, 3, 8), QDate(2026, 3, 8));
        f.showData();
        QCOMPARE(f.window.dialogs().errors, QStringList{});
        QCOMPARE(f.view->resultModel().rowCount(), 1);
        QCOMPARE(f.cell(0, 0), QStringLiteral("2026-03-08 02:30:00"));
        QTemporaryDir out;
        const QString path = out.filePath("profiles.XLS");
        f.saveWorkbook(path);
        QString error;
        const QList<readback::Sheet> sheets = readback::read(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.value(0).rows.value(1).value(0), QStringLiteral("d:2026-03-08 02:30:00"));
    }
};

QTEST_MAIN(WindowTest)
#include "test_window.moc"
