/*
 * Drives a whole SensorChartWindow against a demo site that initTestCase writes once into a
 * temporary folder. init() connects a fresh TestMainWindow and deletes the chart settings file, so
 * each test starts as a first run; it then opens the window and waits for its opening reads.
 * cleanup() deletes the window before the main window. Tests tick tree nodes, press buttons and
 * set fields found by object name, then check series, axes, INI contents, the dialogs the main
 * window recorded and the read runner's signals. HeldReads stalls or delays reads of a table so a
 * test can act while a read runs.
 */
#include "charts/ChannelReadings.h"
#include "charts/ChannelTable.h"
#include "charts/ChartLogic.h"
#include "charts/SensorChartWindow.h"
#include "client/ServerSession.h"
#include "data/SensorCode.h"
#include "data/SqlDialect.h"
#include "demo/DemoSite.h"
#include "platform/IniFile.h"
#include "plot/PlotTime.h"
#include "plot/PlotWidget.h"
#include "shell/MainWindow.h"
#include "support/HeldReads.h"
#include "support/HostProcess.h"
#include "support/RecordingDialogs.h"
#include "support/TdsTestServer.h"
#include "support/TestSite.h"
#include "work/TaskRunner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Node indexes of the fixed tree used below.
constexpr int kInclinometerLeafA = 3;
constexpr int kStrainC01 = 11;
constexpr int kWaterC01 = 18;
// The load-cell type node of area C. Its leaves run from kLoadC01 to kLoadC01 + 3, each with four
// channels, which gives the 16 series seen when the type is ticked.
constexpr int kLoadCellTypeC = 21;
constexpr int kLoadC01 = 22;
constexpr int kRootC = 8;

// Records the regions a widget repaints.
class PaintRecorder : public QObject {
public:
    // Only observes: eventFilter returns false, so every paint still reaches the widget, and the
    // painted region is merely added up.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Colour measures of their own here, so the test does not lean on what the code under test computes:
// WCAG contrast ratio and the CIE 1976 colour difference (about 2.3 is just noticeable).
double linear(int channel) {
    // Converts an sRGB channel to linear light. At 0.04045 the curve switches from its straight
    // segment to the 2.4 power law.
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrastRatio(const QColor& a, const QColor& b) {
    // Following WCAG, 0.05 is added to each luminance. The ratio then runs from 1 for equal
    // colours to 21 for black on white.
    const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

std::array<double, 3> lab(const QColor& c) {
    const double r = linear(c.red()), g = linear(c.green()), b = linear(c.blue());
    // Converts linear sRGB to XYZ. X and Z are divided by the D65 white point so that white maps
    // to 1 on every axis.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // CIE Lab's cube root, with a linear segment below 0.008856 that avoids the cube root's
    // infinite slope at zero.
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double colourDifference(const QColor& a, const QColor& b) {
    const auto la = lab(a), lb = lab(b);
    return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

int activeSeries(const SensorChartWindow& view) {
    int count = 0;
    // Counts over every area and skips null slots, which belong to channels drawn without a
    // series.
    for (int a = 0; a < kAreaCount; ++a)
        for (PlotSeries* s : view.areaSeries(a))
            count += (s && s->isActive()) ? 1 : 0;
    return count;
}

// Waits until every ticked series has its readings (or their read failed).
[[nodiscard]] bool settled(const SensorChartWindow& view) {
    // qWaitFor returns false after 20 seconds, and callers wrap it in QVERIFY, so a stalled read
    // fails the test instead of hanging it.
    return QTest::qWaitFor([&] { return !view.isReading(); }, 20000);
}

// The rows of a reading table, counted straight from the site's file.
int rowsOfTable(const QString& siteFolder, const QString& table) {
    // Stays -1 when the file cannot be opened or the count query fails.
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(siteFolder + QStringLiteral("/ST_Data.sqlite"));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && query.next())
            rows = query.value(0).toInt();
    }
    // Called only after db and query have left the block. Removing a connection that is still
    // referenced makes Qt warn that it is in use.
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return rows;
}

} // namespace

class ChartViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void seriesPerDataColumn();
    void channelRowsPerLeaf_data();
    void channelRowsPerLeaf();
    void iniFirstRunHoldsRangeAndColours();
    void tickingTypeNodeShowsItsChannels();
    void typeFilterUnchecksAndExpands();
    void typeSettingsLoadLimitAndAxis();
    void valueAxisButtonsAndClamping();
    void mouseZoomKeepsFieldsInStep();
    void bandDragStoresUnroundedLimit();
    void pointOptionsReachOnlyTheChosenType();
    void colourPickRecoloursAndIsKept();
    void periodBoundsInclusive();
    void legendTextWithoutCatalogueRow();
    void notConnectedMessage();
    void wrongConnectionMessage();
    void printPreviewPaintsTheChart();
    void editedColourAppliesAtNextCreation();
    void opensAtItsDesignSize();
    void openingReadsLeaveTheWindowFree();
    void periodButtonsRepaintTheTicks();
    void newColoursDistinctAndLegible();
    void markTipNamesTimeValueAndUnit();
    void statusBarShowsLatestReadingOfTicked();
    void stalledReadKeepsWindowUsableAndPeriodCancels_data();
    void stalledReadKeepsWindowUsableAndPeriodCancels();
    void tickDuringReadIsReadAfterIt();
    void readOfForgottenAreaIsDropped();
    void readErrorReachesErrorReport();
    void droppedLinkIsMadeAgainOrSaidInKorean();

private:
    // Written once in initTestCase and shared by every test. Tests that need other tables build a
    // TestSite of their own.
    QTemporaryDir siteDir_;
    QTemporaryDir iniDir_;
    std::unique_ptr<TestMainWindow> main_;
    // A QPointer, so cleanup's delete does nothing harmful when a test has already deleted the
    // window or replaced it.
    QPointer<SensorChartWindow> view_;
};

void ChartViewTest::initTestCase() {
    QString error;
    DemoSiteOptions options;
    options.folder = siteDir_.path();
    // Three days ending 2024-05-10 12:00 with a reading every ten minutes give the 3 · 144 points
    // per channel checked below.
    options.days = 3;
    options.end = QDateTime(QDate(2024, 5, 10), QTime(12, 0));
    QVERIFY2(writeDemoSite(options, &error), qPrintable(error));
}

void ChartViewTest::init() {
    main_ = std::make_unique<TestMainWindow>();
    main_->connect(siteDir_.path());
    QVERIFY(main_->main().session().connected());
    // Removed after connecting so that every window opens as on a first run, with the default
    // range and freshly picked colours.
    QFile::remove(main_->chartSettingsPath());
    view_ = new SensorChartWindow(main_->context());
    main_->main().addView(view_);
    QVERIFY(view_->start());
    QVERIFY(settled(*view_)); // the opening reads are in
    // The opening must raise neither a message nor an error. Tests that expect one set up their
    // own window.
    QCOMPARE(main_->dialogs().messages, QStringList{});
    QCOMPARE(main_->dialogs().errors, QStringList{});
}

void ChartViewTest::cleanup() {
    // The window goes first, while the main window hosting it is still alive.
    delete view_;
    main_.reset();
}

void ChartViewTest::seriesPerDataColumn() {
    for (int a = 0; a < kAreaCount; ++a) {
        const QStringList codes = demoChannelCodes(areaLetter(a));
        // One slot per channel code of the area, so a series index matches the demo's column
        // order.
        QCOMPARE(view_->areaSeriesCount(a), int(codes.size()));
        // Inclinometers (type 20) are drawn as profiles only; the demo's strain gauges, water levels and
        // load cells each get a series, hidden until ticked.
        for (int j = 0; j < codes.size(); ++j) {
            // Characters 1 and 2 of a code hold the type number, and type 20 gets a null slot.
            const bool inclinometer = codes[j].mid(1, 2) == QLatin1String("20");
            const PlotSeries* series = view_->areaSeries(a)[std::size_t(j)];
            QCOMPARE(series == nullptr, inclinometer);
            if (series)
                QVERIFY(!series->isActive());
        }
    }
    // Every channel row with a series points at the slot whose column carries its code.
    for (const ChannelRow& row : view_->channelTable().rows()) {
        if (row.seriesIndex < 0)
            continue;
        // The first character of the code gives the area index; for example 'C' - 'A' is 2.
        const int a = row.sensorCode[0].unicode() - u'A';
        QCOMPARE(demoChannelCodes(areaLetter(a))[row.seriesIndex], row.sensorCode);
    }
}

void ChartViewTest::channelRowsPerLeaf_data() {
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastDigits");
    // An inclinometer leaf has no channel rows. A load-cell leaf has four, ending 0 to 3, and all
    // of them share the first seven characters.
    QTest::newRow("inclinometer leaf") << kInclinometerLeafA << 0 << "";
    QTest::newRow("strain gauge") << kStrainC01 << 1 << "1";
    QTest::newRow("water level") << kWaterC01 << 1 << "1";
    QTest::newRow("load cell") << kLoadC01 << 4 << "0123";
}

void ChartViewTest::channelRowsPerLeaf() {
    QFETCH(int, node);
    QString digits;
    QString prefix;
    for (const ChannelRow& row : view_->channelTable().rows()) {
        if (row.nodeIndex != node)
            continue;
        // Collects the last digits in row order and checks that every row of the leaf shares the
        // prefix of the first row.
        digits += row.sensorCode.right(1);
        if (prefix.isEmpty())
            prefix = row.sensorCode.left(7);
        QCOMPARE(row.sensorCode.left(7), prefix);
        QVERIFY(row.seriesIndex >= 0);
    }
    QTEST(int(digits.size()), "rows");
    QTEST(digits, "lastDigits");
}

void ChartViewTest::iniFirstRunHoldsRangeAndColours() {
    IniFile ini(main_->chartSettingsPath());
    // A first run writes the default range of ±24 and 60 minutes. The colour keys must equal the
    // non-null slots, so a channel without a series gets no colour.
    QCOMPARE(ini.value(QStringLiteral("ChartRange"), QStringLiteral("VMax")), QStringLiteral("24"));
    QCOMPARE(ini.value(QStringLiteral("ChartRange"), QStringLiteral("VMin")), QStringLiteral("-24"));
    QCOMPARE(ini.value(QStringLiteral("ChartRange"), QStringLiteral("MTime")), QStringLiteral("60"));
    for (int a = 0; a < kAreaCount; ++a) {
        const QStringList keys = ini.keys(areaLetter(a) + QStringLiteral("Series Color"));
        int withSeries = 0;
        for (PlotSeries* s : view_->areaSeries(a)) {
            if (!s)
                continue;
            ++withSeries;
            const QString value = ini.value(areaLetter(a) + QStringLiteral("Series Color"), s->title());
            QCOMPARE(ChartLogic::colorFromNumber(value.toLongLong()), s->color());
        }
        QCOMPARE(int(keys.size()), withSeries);
    }
}

void ChartViewTest::tickingTypeNodeShowsItsChannels() {
    // Ticking the type node ticks its four load-cell leaves of four channels each, giving 16
    // series, and leaves the area root partly checked.
    view_->node(kLoadCellTypeC)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    QCOMPARE(activeSeries(*view_), 16);
    QCOMPARE(view_->node(kRootC)->checkState(0), Qt::PartiallyChecked);
    const int area = 2;
    for (const ChannelRow& row : view_->channelTable().rows()) {
        if (row.nodeIndex < kLoadC01 || row.nodeIndex > kLoadC01 + 3)
            continue;
        PlotSeries* s = view_->areaSeries(area)[std::size_t(row.seriesIndex)];
        QVERIFY(s->isActive() && s->inLegend());
        // Three days of a reading every ten minutes: 144 points per day.
        QCOMPARE(int(s->size()), 3 * 144);
        QVERIFY(s->title().startsWith(QStringLiteral("출입구1 ")));
    }
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    QCOMPARE(activeSeries(*view_), 17);
    // Unticking the type node hides its 16 series at once, with no wait for a read, and leaves the
    // strain gauge shown.
    view_->node(kLoadCellTypeC)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(activeSeries(*view_), 1);
    view_->node(kStrainC01)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(activeSeries(*view_), 0);
    QCOMPARE(view_->node(kRootC)->checkState(0), Qt::Unchecked);
}

void ChartViewTest::typeFilterUnchecksAndExpands() {
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    QCOMPARE(activeSeries(*view_), 1);
    auto* filter = view_->findChild<QComboBox*>(QStringLiteral("typeFilterCombo"));
    const int loadCells = filter->findText(QStringLiteral("하중계"));
    QVERIFY(loadCells >= 0);
    filter->setCurrentIndex(loadCells);
    // filterByType is called directly after moving the combo. Filtering to load cells unticks the
    // strain gauge, moves the type-settings combo to the same index, and expands only the
    // load-cell type node and its root.
    view_->filterByType(loadCells);
    QCOMPARE(view_->findChild<QComboBox*>(QStringLiteral("typeSettingsCombo"))->currentIndex(), loadCells);
    QCOMPARE(activeSeries(*view_), 0);
    QCOMPARE(view_->node(kStrainC01)->checkState(0), Qt::Unchecked);
    QVERIFY(view_->node(kLoadCellTypeC)->isExpanded());
    QVERIFY(view_->node(kRootC)->isExpanded());
    QVERIFY(!view_->node(10)->isExpanded()); // strain gauge type node of area C
}

void ChartViewTest::typeSettingsLoadLimitAndAxis() {
    auto* types = view_->findChild<QComboBox*>(QStringLiteral("typeSettingsCombo"));
    QVERIFY(types->count() > 0);
    // The limit band runs from +limit down to -limit, the same value that the main window's
    // settings and the alarm field hold.
    const double limit = main_->main().settings().limit;
    QCOMPARE(view_->findChild<QDoubleSpinBox*>(QStringLiteral("alarmLimitSpin"))->value(), limit);
    QCOMPARE(view_->limitBand()->start(), limit);
    QCOMPARE(view_->limitBand()->end(), -limit);
}

void ChartViewTest::valueAxisButtonsAndClamping() {
    auto* minSpin = view_->findChild<QDoubleSpinBox*>(QStringLiteral("valueMinSpin"));
    auto* maxSpin = view_->findChild<QDoubleSpinBox*>(QStringLiteral("valueMaxSpin"));
    minSpin->setValue(-20);
    maxSpin->setValue(20);
    // Zooming out moves each bound one unit outward, from -20/20 to -21/21. Zooming in from the
    // reset -20/20 moves each bound inward, to -19/19.
    view_->zoomOutValueAxis();
    QCOMPARE(minSpin->value(), -21.0);
    QCOMPARE(maxSpin->value(), 21.0);
    PlotAxis* left = view_->findChild<PlotWidget*>(QStringLiteral("chart"))->chart().verticalAxis();
    QCOMPARE(left->minimum(), -21.0);
    QCOMPARE(left->maximum(), 21.0);
    minSpin->setValue(-20);
    maxSpin->setValue(20);
    view_->zoomInValueAxis();
    QCOMPARE(left->minimum(), -19.0);
    QCOMPARE(left->maximum(), 19.0);
    minSpin->setValue(30); // above the maximum
    // A minimum above the maximum is clamped to the maximum, 19, and the axis follows. The maximum
    // set below the minimum likewise ends at 19.
    QCOMPARE(minSpin->value(), 19.0);
    QCOMPARE(left->minimum(), 19.0);
    maxSpin->setValue(-40); // below the minimum
    QCOMPARE(maxSpin->value(), 19.0);
    QCOMPARE(left->maximum(), 19.0);
    minSpin->setValue(-30); // in order again: taken as it is
    QCOMPARE(left->minimum(), -30.0);
    QVERIFY(main_->dialogs().errors.isEmpty());
}

void ChartViewTest::mouseZoomKeepsFieldsInStep() {
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    auto* chart = view_->findChild<PlotWidget*>(QStringLiteral("chart"));
    auto* minutes = view_->findChild<QSpinBox*>(QStringLiteral("timeSpanSpin"));
    minutes->setValue(60);
    const double t0 = plotTime(QDateTime(QDate(2024, 5, 9), QTime(6, 0)));
    // Zooming over 90.4 minutes and -5.03 to 7.26 rounds the span field to 90 whole minutes and
    // cuts the axis to match. The value bounds are rounded to one decimal, giving -5.0 and 7.3.
    chart->zoomTo(0, t0, t0 + 90.4 * kMsPerMinute, -5.03, 7.26);
    QCOMPARE(minutes->value(), 90);
    PlotAxis* bottom = chart->chart().horizontalAxis(0);
    QCOMPARE(bottom->minimum(), t0);
    QCOMPARE(bottom->maximum(), t0 + 90 * kMsPerMinute);
    QCOMPARE(view_->findChild<QDoubleSpinBox*>(QStringLiteral("valueMinSpin"))->value(), -5.0);
    QCOMPARE(view_->findChild<QDoubleSpinBox*>(QStringLiteral("valueMaxSpin"))->value(), 7.3);
    QCOMPARE(chart->chart().verticalAxis()->minimum(), -5.0);
    QCOMPARE(chart->chart().verticalAxis()->maximum(), 7.3);
    // A zoom far above the old range keeps its own range rather than being clamped by the old maximum.
    chart->zoomTo(0, t0, t0 + 30 * kMsPerMinute, 100, 200);
    QCOMPARE(chart->chart().verticalAxis()->minimum(), 100.0);
    QCOMPARE(chart->chart().verticalAxis()->maximum(), 200.0);

    // Zoomed in below a minute the view keeps its seconds, and the field says how many.
    auto* unit = view_->findChild<QLabel*>(QStringLiteral("timeSpanUnitLabel"));
    QCOMPARE(unit->text(), QStringLiteral("분"));
    for (const double seconds : {40.0, 12.5, 0.25}) {
        // Below a minute the minutes field reads 0 and the unit label gives the exact seconds. The
        // axis keeps the exact span, for example 250 ms for 0.25 s.
        chart->zoomTo(0, t0, t0 + seconds * 1000, 100, 200);
        QCOMPARE(bottom->maximum() - bottom->minimum(), seconds * 1000);
        QCOMPARE(minutes->value(), 0);
        QCOMPARE(unit->text(), QStringLiteral("분 (%1초)").arg(seconds));
    }
    // Zooming in on a 250 ms span still narrows it and never turns the axis around.
    view_->zoomInTimeAxis();
    QVERIFY(bottom->maximum() - bottom->minimum() < 250);
    QVERIFY(bottom->maximum() > bottom->minimum());
    // Back above a minute, the field shows whole minutes and the plain unit label again.
    chart->zoomTo(0, t0, t0 + 5 * kMsPerMinute, 100, 200);
    QCOMPARE(minutes->value(), 5);
    QCOMPARE(unit->text(), QStringLiteral("분"));
}

void ChartViewTest::bandDragStoresUnroundedLimit() {
    auto* field = view_->findChild<QDoubleSpinBox*>(QStringLiteral("alarmLimitSpin"));
    // Applying 2.5 first makes the drag below a real change.
    field->setValue(2.5);
    view_->applyAlarmLimit();
    ColorBand* band = view_->limitBand();
    // Dragging the lower edge to -3.276 and emitting resized, as the band would, stores exactly
    // 3.276 in the settings. The field and both band edges show it rounded to two decimals, 3.28.
    band->setEnd(-3.276);
    emit band->resized();
    QCOMPARE(main_->main().settings().limit, 3.276);
    QCOMPARE(field->value(), 3.28);
    QCOMPARE(field->text(), QStringLiteral("3.28"));
    QCOMPARE(band->start(), 3.28);
    QCOMPARE(band->end(), -3.28);
}

void ChartViewTest::pointOptionsReachOnlyTheChosenType() {
    auto* types = view_->findChild<QComboBox*>(QStringLiteral("typeSettingsCombo"));
    const int loadCells = types->findText(QStringLiteral("하중계"));
    types->setCurrentIndex(loadCells);
    // applyTypeSettings loads the chosen type into the point fields. applyPointOptions then
    // changes only the series of that type.
    view_->applyTypeSettings(loadCells);
    view_->findChild<QCheckBox*>(QStringLiteral("showPointsCheck"))->setChecked(true);
    view_->findChild<QDoubleSpinBox*>(QStringLiteral("pointSizeSpin"))->setValue(9.7);
    view_->applyPointOptions();
    const int area = 2;
    for (const ChannelRow& row : view_->channelTable().rows()) {
        if (row.sensorCode[0] != u'C' || row.seriesIndex < 0)
            continue;
        PlotSeries* s = view_->areaSeries(area)[std::size_t(row.seriesIndex)];
        if (sensorTypeOf(row.sensorCode) == SensorType::LoadCell) {
            // The size 9.7 ends up as a 9 by 9 marker.
            QCOMPARE(s->markerSize(), QSize(9, 9));
            QVERIFY(s->markersVisible());
        } else {
            // The other types in area C must keep a different marker size, so a change leaking
            // into them would show here.
            QVERIFY(s->markerSize() != QSize(9, 9));
        }
    }
}

void ChartViewTest::colourPickRecoloursAndIsKept() {
    auto* tree = view_->findChild<QTreeWidget*>(QStringLiteral("sensorTree"));
    // Making the strain gauge the current item and showing its info makes it the channel that
    // applySeriesColor recolours.
    tree->setCurrentItem(view_->node(kStrainC01));
    view_->showNodeInfo(view_->node(kStrainC01));
    const QString code = view_->currentSensorCode();
    QVERIFY(code.startsWith(QStringLiteral("C03")));
    QCOMPARE(view_->findChild<QLabel*>(QStringLiteral("sensorCodeLabel"))->text(), code);
    // The colour reaches the series at once and is stored in the INI as 10 + 20·256 + 30·65536.
    view_->applySeriesColor(QColor(10, 20, 30));
    const ChannelRow& row = view_->channelTable().rows()[std::size_t(view_->channelTable().findCode(code))];
    QCOMPARE(view_->areaSeries(2)[std::size_t(row.seriesIndex)]->color(), QColor(10, 20, 30));
    IniFile ini(main_->chartSettingsPath());
    QCOMPARE(ini.value(QStringLiteral("CSeries Color"), code), QString::number(10 + 20 * 256 + 30 * 65536));
    QCOMPARE(main_->main().statusPanelText(3), view_->node(kStrainC01)->text(0) + QStringLiteral("  11"));
}

void ChartViewTest::periodBoundsInclusive() {
    TestSite site;
    site.exec(QStringLiteral("ST_Data"),
              {QStringLiteral("CREATE TABLE Area_C (날짜 TEXT, C0301011 REAL)"),
               QStringLiteral(
                   // Written out of time order: the whole history still comes back in time order.
                   "INSERT INTO Area_C VALUES ('2024-01-02 23:50:00', 3), ('2024-01-01 23:59:59', 1), "
                   "('2024-01-03 00:00:01', 5), ('2024-01-02 00:00:00', 2), ('2024-01-03 00:00:00', 4)")});
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("period"));
    db.setDatabaseName(site.folder() + QStringLiteral("/ST_Data.sqlite"));
    QVERIFY(db.open());
    {
        SqliteDialect dialect;
        ChannelReadings readings;
        // The rows sit at both ends of the day and one second either side of it. A one-day period
        // of 2024-01-02 keeps everything from that midnight up to and including the next midnight,
        // so 2, 3 and 4 come back but not 1 or 5.
        readings.setPeriod(std::make_pair(QDate(2024, 1, 2), QDate(2024, 1, 2)));
        const auto day = readings.columns(db, dialect, QStringLiteral("C"), {QStringLiteral("C0301011")});
        QCOMPARE(*day[0].values, (std::vector<double>{2, 3, 4}));
        readings.setPeriod(std::nullopt);
        const auto all = readings.columns(db, dialect, QStringLiteral("C"), {QStringLiteral("C0301011")});
        QCOMPARE(*all[0].values, (std::vector<double>{1, 2, 3, 4, 5}));
        // values and times are pointers to the column vectors, hence the dereference.
        QVERIFY(std::is_sorted(all[0].times->begin(), all[0].times->end()));
    }
    // The QSqlDatabase copy is closed and cleared before removeDatabase, or Qt reports the
    // connection as still in use.
    db.close();
    db = {};
    QSqlDatabase::removeDatabase(QStringLiteral("period"));
}

void ChartViewTest::legendTextWithoutCatalogueRow() {
    // A code with no catalogue row gets a single space rather than an empty text.
    QCOMPARE(channelLegendText(main_->main().session().catalogue(), QStringLiteral("C9999991")),
             QStringLiteral(" "));
    const ChannelRow& row = view_->channelTable().rows().front();
    QVERIFY(channelLegendText(main_->main().session().catalogue(), row.sensorCode).size() > 2);
}

void ChartViewTest::notConnectedMessage() {
    // With the session dropped, the window shows the fixed not-connected message and builds no
    // channel rows. start()'s result is not checked here.
    main_->main().session().disconnectServer();
    main_->dialogs().messages.clear();
    auto* view = new SensorChartWindow(main_->context());
    main_->main().addView(view);
    view->start();
    QVERIFY(settled(*view));
    QVERIFY(main_->dialogs().messages.contains(
        QStringLiteral("시스템 데이터 베이스에 연결 되어 있지 않습니다.")));
    QCOMPARE(view->channelTable().rows().size(), std::size_t(0));
    delete view;
}

void ChartViewTest::wrongConnectionMessage() {
    // A site whose catalogue is readable but whose reading tables are missing.
    TestSite site;
    // Empty databases plus a single area row for C: the catalogue is readable, but the reading
    // tables are not there.
    site.addEmptyDatabases();
    site.exec(QStringLiteral("Sensor_ID"), {QStringLiteral("INSERT INTO Area VALUES ('C', '출입구1')")});
    // The window is deleted before its main window, the same order cleanup keeps. A new main
    // window then connects to the broken site.
    delete view_;
    main_.reset();
    main_ = std::make_unique<TestMainWindow>();
    main_->connect(site.folder());
    QVERIFY(main_->main().session().connected());
    main_->dialogs().clear();
    view_ = new SensorChartWindow(main_->context());
    main_->main().addView(view_);
    QVERIFY(view_->start());
    QVERIFY(settled(*view_)); // the opening reads are in
    // The fixed message first, what went wrong below it.
    QCOMPARE(main_->dialogs().messages.size(), 1);
    // Only the first line is compared exactly. The database's reason follows after a blank line.
    QCOMPARE(main_->dialogs().messages[0].section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("데이터 베이스연결이 잘못 되었습니다."));
    QVERIFY2(main_->dialogs().messages[0].contains(QStringLiteral("\n\n읽을 표가 데이터 베이스에 없습니다.")),
             qPrintable(main_->dialogs().messages[0]));
    QCOMPARE(main_->dialogs().errors, QStringList{});
    // Creation went on after the failure: area names, period and limit are set, nothing else was built.
    QCOMPARE(view_->node(kRootC)->text(0), QStringLiteral("출입구1"));
    // Even after the failure, the period defaults to the seven days ending today.
    QCOMPARE(view_->findChild<QDateEdit*>(QStringLiteral("endDateEdit"))->date(), QDate::currentDate());
    QCOMPARE(view_->findChild<QDateEdit*>(QStringLiteral("startDateEdit"))->date(),
             QDate::currentDate().addDays(-7));
    QCOMPARE(view_->limitBand()->start(), main_->main().settings().limit);
    QCOMPARE(view_->channelTable().rows().size(), std::size_t(0));
    QCOMPARE(view_->findChild<QComboBox*>(QStringLiteral("typeFilterCombo"))->count(), 0);
    // The window stays usable: ticking a sensor shows nothing and reports nothing.
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    // With no tables, the tick neither reads anything nor adds a second message.
    QCOMPARE(activeSeries(*view_), 0);
    QCOMPARE(main_->dialogs().messages.size(), 1);
    QCOMPARE(main_->dialogs().errors, QStringList{});
}

void ChartViewTest::printPreviewPaintsTheChart() {
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    QTemporaryDir pages;
    // The page that the button's preview prints is read back from this file below.
    main_->dialogs().previewPdf = pages.filePath(QStringLiteral("page.pdf"));
    view_->findChild<QPushButton*>(QStringLiteral("printChartButton"))->click();
    main_->dialogs().previewPdf.clear();
    // The page as a person sees it, at screen scale: landscape, the chart filling the page within its
    // margins (15 % left and right, 8 % top and bottom of the printable area), the series line as thin
    // as on screen.
    QCOMPARE(main_->dialogs().previewOrientations, QList{QPageLayout::Landscape});
    const QString pdftoppm = QStringLiteral("pdftoppm");
    QVERIFY2(HostProcess::canRun(pdftoppm), "pdftoppm (poppler-utils) is needed to look at printed pages");
    // pdftoppm renders the page at 96 dpi, screen scale, into page.png; -singlefile drops its
    // page-number suffix.
    QVERIFY(
        HostProcess::runToEnd(pdftoppm, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"),
                                         HostProcess::hostPath(pages.filePath(QStringLiteral("page.pdf"))),
                                         HostProcess::hostPath(pages.filePath(QStringLiteral("page")))}));
    const QImage page(pages.filePath(QStringLiteral("page.png")));
    QVERIFY(page.width() > page.height());
    const QColor background =
        view_->findChild<PlotWidget*>(QStringLiteral("chart"))->chart().backgroundColor();
    // The chart box is the bounding rectangle of every pixel that exactly matches the chart's
    // background colour.
    QRect chartBox;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y) == background)
                chartBox |= QRect(x, y, 1, 1);
    // The chart fills 70 % of the printable width and 84 % of its height. Measured against the
    // whole page, 62 % and 76 % leave room for margins outside the printable area.
    QVERIFY2(chartBox.width() > page.width() * 0.62 && chartBox.height() > page.height() * 0.76,
             qPrintable(QStringLiteral("chart %1 x %2 on a page of %3 x %4")
                            .arg(chartBox.width())
                            .arg(chartBox.height())
                            .arg(page.width())
                            .arg(page.height())));
    // Only the strain gauge is ticked, so this is its series colour.
    QColor line;
    for (const PlotSeries* s : view_->findChild<PlotWidget*>(QStringLiteral("chart"))->chart().series())
        if (s->isActive())
            line = s->color();
    std::vector<int> runs; // the line's thickness down each column of the middle of the chart
    // Across the middle sixth of the chart, each column counts the pixels within a summed RGB
    // distance of 90 from the line colour. The median count is taken as the thickness, so axis
    // labels or gridlines in a few columns do not sway it.
    for (int x = chartBox.left() + chartBox.width() / 3; x < chartBox.left() + chartBox.width() / 2; ++x) {
        int run = 0;
        for (int y = chartBox.top(); y <= chartBox.bottom(); ++y) {
            const QColor c = page.pixelColor(x, y);
            if (std::abs(c.red() - line.red()) + std::abs(c.green() - line.green()) +
                    std::abs(c.blue() - line.blue()) <
                90)
                ++run;
        }
        runs.push_back(run);
    }
    std::sort(runs.begin(), runs.end());
    const int thickness = runs[runs.size() / 2];
    QVERIFY2(thickness >= 1 && thickness <= 4, qPrintable(QString::number(thickness)));
    QCOMPARE(main_->dialogs().previewTitles, QStringList{QStringLiteral("챠트 프린트 미리보기")});
    QCOMPARE(main_->dialogs().previewPages, 1);
    // The print button needs no connection: it previews whatever the chart holds.
    main_->main().session().disconnectServer();
    // With the server disconnected, printChart still previews what the chart holds, and the
    // recorded page count rises to 2.
    view_->printChart();
    QCOMPARE(main_->dialogs().previewPages, 2);
    QCOMPARE(main_->dialogs().errors, QStringList{});
}

void ChartViewTest::editedColourAppliesAtNextCreation() {
    const QString path = main_->chartSettingsPath();
    // The code and slot are copied out because the window and its table are deleted before the
    // reopen.
    const ChannelRow& row =
        view_->channelTable().rows()[std::size_t(view_->channelTable().findNode(kStrainC01))];
    const QString code = row.sensorCode;
    const int slot = row.seriesIndex;
    delete view_;
    {
        IniFile ini(path);
        const QColor before =
            ChartLogic::colorFromNumber(ini.value(QStringLiteral("CSeries Color"), code).toLongLong());
        // Makes sure the edit below really changes the stored colour.
        QVERIFY(before != QColor(0x12, 0x34, 0x56));
        ini.setValue(QStringLiteral("CSeries Color"), code,
                     QString::number(0x12 + 0x34 * 256 + 0x56 * 65536));
        QVERIFY(ini.save(QStringLiteral("설정")));
    }
    view_ = new SensorChartWindow(main_->context());
    main_->main().addView(view_);
    QVERIFY(view_->start());
    QVERIFY(settled(*view_)); // the opening reads are in
    // The new window takes the hand-edited number instead of picking a colour, and does not
    // rewrite it.
    QCOMPARE(view_->areaSeries(2)[std::size_t(slot)]->color(), QColor(0x12, 0x34, 0x56));
    // The edited number stays as written.
    QCOMPARE(IniFile(path).value(QStringLiteral("CSeries Color"), code),
             QString::number(0x12 + 0x34 * 256 + 0x56 * 65536));
}

// The window opens without waiting for the server: its runner reads the field lists (the catalogue is
// the session's snapshot, read when logging in) while the window thread goes on, and the series are made
// once they are in. A window closed while they are read reports nothing.
void ChartViewTest::openingReadsLeaveTheWindowFree() {
    // The catalogue was read at login, so all four of its tables are present before the window
    // opens.
    const SiteCatalogue::Tables known = main_->main().session().catalogue().tables();
    QVERIFY(known.areas && known.types && known.positions && known.names);
    {
        // The first block holds Area_C's reads and releases them by hand. The second never
        // releases them and closes the window while the read runs.
        HeldReads stall(*main_, siteDir_.path(), QStringLiteral("Area_C"), 3.0);
        auto* view = new SensorChartWindow(main_->context());
        main_->main().addView(view);
        QVERIFY(view->start());
        bool windowTurned = false;
        // A zero-delay timer firing proves the window thread's loop turns while the runner is
        // still busy and area C has no series yet.
        QTimer::singleShot(0, [&] { windowTurned = true; });
        QTRY_VERIFY(windowTurned);
        QVERIFY(view->readRunner()->isBusy());
        QCOMPARE(view->areaSeriesCount(2), 0);
        stall.release();
        QVERIFY(settled(*view));
        QCOMPARE(view->areaSeriesCount(2), int(demoChannelCodes(QStringLiteral("C")).size()));
        delete view;
    }
    {
        HeldReads stall(*main_, siteDir_.path(), QStringLiteral("Area_C"));
        QPointer<SensorChartWindow> view = new SensorChartWindow(main_->context());
        main_->main().addView(view);
        QVERIFY(view->start());
        QVERIFY(view->readRunner()->isBusy());
        // Closing the MDI frame deletes the window, which the QPointer sees go null. The wait that
        // follows gives the late read time to report, and it must report nothing.
        qobject_cast<QMdiSubWindow*>(view->parentWidget())->close();
        QTRY_VERIFY(!view);
    }
    QTest::qWait(100);
    QCOMPARE(main_->dialogs().messages, QStringList{});
    QCOMPARE(main_->dialogs().errors, QStringList{});
}

void ChartViewTest::opensAtItsDesignSize() {
    // The frame keeps its 960 by 650 size even after the main window grows.
    main_->main().resize(1600, 1000);
    auto* frame = qobject_cast<QMdiSubWindow*>(view_->parentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->size(), QSize(960, 650));
}

void ChartViewTest::periodButtonsRepaintTheTicks() {
    main_->main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_->main()));
    auto* tree = view_->findChild<QTreeWidget*>(QStringLiteral("sensorTree"));
    // Expanding every parent puts both rows on screen, so their rectangles are real and get
    // painted.
    for (QTreeWidgetItem* item = view_->node(kStrainC01)->parent(); item; item = item->parent())
        item->setExpanded(true);
    const char* buttons[] = {"showPeriodButton", "showAllButton"};
    for (const char* name : buttons) {
        view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
        QVERIFY(settled(*view_));
        QCOMPARE(view_->node(kRootC)->checkState(0), Qt::PartiallyChecked);
        // Paints still pending are flushed before the recorder starts, so only paints caused by
        // the click are counted.
        QCoreApplication::processEvents();
        PaintRecorder recorder(tree->viewport());
        view_->findChild<QPushButton*>(QLatin1String(name))->click();
        QCOMPARE(view_->node(kRootC)->checkState(0), Qt::Unchecked);
        QCOMPARE(view_->node(kStrainC01)->checkState(0), Qt::Unchecked);
        // The user sees the cleared box only when the rows whose marks changed are painted again.
        const QRect rootRow = tree->visualItemRect(view_->node(kRootC));
        const QRect leafRow = tree->visualItemRect(view_->node(kStrainC01));
        // Both rows' whole rectangles, root and leaf, must be repainted, since both marks changed.
        QTRY_VERIFY2(recorder.painted.contains(rootRow) && recorder.painted.contains(leafRow), name);
    }
}

void ChartViewTest::newColoursDistinctAndLegible() {
    // init() started from an INI without colours: every series got a new one.
    const QColor background =
        view_->findChild<PlotWidget*>(QStringLiteral("chart"))->chart().backgroundColor();
    // Each new colour must reach a contrast of 3 against the background and a Lab distance of at
    // least 20 from every earlier series of its own area. Areas are not compared with one another.
    for (int a = 0; a < kAreaCount; ++a) {
        std::vector<PlotSeries*> series;
        for (PlotSeries* s : view_->areaSeries(a))
            if (s)
                series.push_back(s);
        for (std::size_t i = 0; i < series.size(); ++i) {
            const QColor c = series[i]->color();
            QVERIFY2(contrastRatio(c, background) >= 3.0, qPrintable(series[i]->title() + c.name()));
            for (std::size_t j = 0; j < i; ++j)
                QVERIFY2(colourDifference(c, series[j]->color()) >= 20.0,
                         qPrintable(series[i]->title() + c.name() + series[j]->title() +
                                    series[j]->color().name()));
        }
    }
}

void ChartViewTest::markTipNamesTimeValueAndUnit() {
    main_->main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_->main()));
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    const ChannelRow& row =
        view_->channelTable().rows()[std::size_t(view_->channelTable().findNode(kStrainC01))];
    const PlotSeries* series = view_->areaSeries(2)[std::size_t(row.seriesIndex)];
    // The middle point is the target. The one-hour window and the ±10 value range keep it alone
    // under the mouse.
    const std::size_t i = series->size() / 2;
    const double time = series->keys()[i];
    const double value = series->values()[i];
    // An hour around the point, so that it stands alone under the mouse.
    auto* chart = view_->findChild<PlotWidget*>(QStringLiteral("chart"));
    chart->zoomTo(0, time - 30 * kMsPerMinute, time + 30 * kMsPerMinute, value - 10, value + 10);
    // The plot finds the point under the mouse in the layout it painted last: paint the zoomed chart.
    chart->repaint();
    const PlotLayout layout = layoutChart(chart->chart(), chart->rect());
    const QPoint point(horizontalMapping(chart->chart(), layout, 0).toPixel(time),
                       verticalMapping(chart->chart(), layout).toPixel(value));
    // The move lands 2 px right of the point and 1 px below it, so the plot must find the point
    // near the mouse, not only exactly under it.
    QMouseEvent move(QEvent::MouseMove, point + QPoint(2, 1), chart->mapToGlobal(point + QPoint(2, 1)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &move);

    const auto type = main_->main().session().catalogue().sensorTypeById(SensorType::StrainGauge);
    QVERIFY(type && !type->unit.isEmpty());
    // The tip gives the legend text, the wall-clock time, and the value to three decimals with the
    // type's unit, followed by the latest reading. The age in parentheses depends on the current
    // clock, so only its ending is checked.
    const QString expected = channelLegendText(main_->main().session().catalogue(), row.sensorCode) +
                             QStringLiteral("\n") + dateTimeText(wallClockOf(time)) + QStringLiteral("\n") +
                             QString::number(value, 'f', 3) + QStringLiteral(" ") + type->unit;
    // The plot's own tip tells it, in the window's words, and then the series' latest reading and its age.
    QTRY_COMPARE(chart->tipText().section(QStringLiteral(" ("), 0, 0),
                 expected + QStringLiteral("\n최근 데이터: 2024-05-10 12:00:00"));
    QVERIFY(chart->tipText().endsWith(QStringLiteral(" 전)")));
}

void ChartViewTest::statusBarShowsLatestReadingOfTicked() {
    main_->main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_->main()));
    auto* panel = main_->main().findChild<QLabel*>(QStringLiteral("StatusPanel1"));
    QVERIFY(panel);
    // The demo site's readings end at 2024-05-10 12:00, every ten minutes.
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    QCOMPARE(panel->text(), QStringLiteral("2024-05-10 12:00:00"));
    // The whole text is on screen.
    QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width());
    view_->node(kStrainC01)->setCheckState(0, Qt::Unchecked);
    // Unticking the only ticked channel clears the panel at once.
    QCOMPARE(panel->text(), QString());

    // A period takes its last day up to the next midnight (written as the date alone); leaving it clears
    // the panel with the ticks.
    view_->findChild<QDateEdit*>(QStringLiteral("startDateEdit"))->setDate(QDate(2024, 5, 8));
    view_->findChild<QDateEdit*>(QStringLiteral("endDateEdit"))->setDate(QDate(2024, 5, 8));
    view_->findChild<QPushButton*>(QStringLiteral("showPeriodButton"))->click();
    view_->node(kLoadC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    QCOMPARE(panel->text(), QStringLiteral("2024-05-09"));
    view_->findChild<QPushButton*>(QStringLiteral("showAllButton"))->click();
    QCOMPARE(panel->text(), QString());
}

void ChartViewTest::stalledReadKeepsWindowUsableAndPeriodCancels_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("기간별 보기") << QStringLiteral("showPeriodButton");
    QTest::newRow("전체 보기") << QStringLiteral("showAllButton");
}

void ChartViewTest::stalledReadKeepsWindowUsableAndPeriodCancels() {
    QFETCH(QString, button);
    // Area_C's reads are held with no time given and released only at the end, so the read cannot
    // finish on its own.
    HeldReads stall(*main_, siteDir_.path(), QStringLiteral("Area_C"));
    TaskRunner* runner = view_->readRunner();
    QSignalSpy cancelled(runner, &TaskRunner::cancelled);
    QSignalSpy ended(runner, &TaskRunner::workerEnded);
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QTRY_VERIFY(runner->isBusy());
    // The window thread turns while the read waits: timers fire, the window says it is busy.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    QTRY_VERIFY(turned);
    QVERIFY(runner->isBusy());
    // The window shows a busy cursor while the read waits, and nothing is drawn yet.
    QCOMPARE(view_->cursor().shape(), Qt::BusyCursor);
    QCOMPARE(activeSeries(*view_), 0);

    // Either period button cancels the read at once: isReading turns false, one cancelled signal
    // arrives, the cursor is normal again and the tick is undone.
    view_->findChild<QPushButton*>(button)->click();
    QVERIFY(!view_->isReading());
    QCOMPARE(cancelled.size(), 1);
    QVERIFY(view_->cursor().shape() != Qt::BusyCursor);
    QCOMPARE(view_->node(kStrainC01)->checkState(0), Qt::Unchecked);
    // The abandoned read ends on its worker without showing anything or reporting an error.
    QTRY_COMPARE(ended.size(), 1);
    // workerEnded carries the generation as argument 0 and the outcome as argument 1. The
    // abandoned worker ends as Cancelled.
    QCOMPARE(ended[0][1].value<TaskOutcome>(), TaskOutcome::Cancelled);
    // Releasing the held read afterwards must not bring the series back or raise an error.
    stall.release();
    QCoreApplication::processEvents();
    QCOMPARE(activeSeries(*view_), 0);
    QCOMPARE(main_->dialogs().errors, QStringList{});
}

void ChartViewTest::tickDuringReadIsReadAfterIt() {
    // The first read waits a moment; the ticks made meanwhile are read together once it is in.
    HeldReads stall(*main_, siteDir_.path(), QStringLiteral("Area_C"), 1.0);
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QTRY_VERIFY(view_->readRunner()->isBusy());
    view_->node(kWaterC01)->setCheckState(0, Qt::Checked);
    view_->node(kLoadC01)->setCheckState(0, Qt::Checked);
    view_->node(kLoadC01)->setCheckState(0, Qt::Unchecked); // unticked at once, never shown
    QCOMPARE(activeSeries(*view_), 0);
    stall.release();
    QVERIFY(settled(*view_));
    // Both ticks made during the held read are read after it. The load cell ticked and unticked
    // meanwhile adds nothing.
    QCOMPARE(activeSeries(*view_), 2);
    std::vector<const PlotSeries*> shown;
    for (int node : {kStrainC01, kWaterC01}) {
        const ChannelRow& row =
            view_->channelTable().rows()[std::size_t(view_->channelTable().findNode(node))];
        const PlotSeries* s = view_->areaSeries(2)[std::size_t(row.seriesIndex)];
        QVERIFY(s->isActive() && s->inLegend());
        QCOMPARE(int(s->size()), 3 * 144);
        shown.push_back(s);
    }
    // The read built what drawing needs: the window thread's frames build nothing, and the channels of
    // one area share their time column.
    auto* chart = view_->findChild<PlotWidget*>(QStringLiteral("chart"));
    // grab() paints the chart off screen. The two area-C series share one keys vector, which
    // comparing addresses proves.
    chart->grab();
    QCOMPARE(&shown[0]->keys(), &shown[1]->keys());
    // Held readings show at once, without a read.
    const quint64 generation = view_->readRunner()->generation();
    view_->node(kStrainC01)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(activeSeries(*view_), 1);
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QCOMPARE(activeSeries(*view_), 2);
    QVERIFY(!view_->isReading());
    QCOMPARE(view_->readRunner()->generation(), generation);
    chart->grab();
    for (const PlotSeries* s : shown)
        QCOMPARE(s->ownBuilds(), 0);
    QCOMPARE(main_->dialogs().errors, QStringList{});
}

void ChartViewTest::readOfForgottenAreaIsDropped() {
    // A read still running when its area is unticked (its readings forgotten) is not kept: the next tick
    // reads afresh.
    HeldReads stall(*main_, siteDir_.path(), QStringLiteral("Area_C"), 1.0);
    TaskRunner* runner = view_->readRunner();
    QSignalSpy ended(runner, &TaskRunner::workerEnded);
    // Ticking the root starts a read of the whole of area C. Unticking it while the read is held
    // forgets the area.
    view_->node(kRootC)->setCheckState(0, Qt::Checked);
    QTRY_VERIFY(runner->isBusy());
    const quint64 stale = runner->generation();
    view_->node(kRootC)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(view_->node(kStrainC01)->checkState(0), Qt::Unchecked);
    stall.release();
    QVERIFY(settled(*view_));
    QCOMPARE(ended.size(), 1);
    // The single worker that ended is the stale read, and it succeeded. Its result is still
    // dropped because its area was forgotten.
    QCOMPARE(ended[0][0].value<quint64>(), stale);
    QCOMPARE(ended[0][1].value<TaskOutcome>(), TaskOutcome::Succeeded);
    QCOMPARE(activeSeries(*view_), 0);

    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    // The fresh tick starts a new read with a higher generation.
    QVERIFY(runner->generation() > stale);
    QCOMPARE(activeSeries(*view_), 1);
    QCOMPARE(main_->dialogs().errors, QStringList{});
}

void ChartViewTest::readErrorReachesErrorReport() {
    // The table goes away after the window was built: the read fails on its worker.
    const auto rename = [&](const QString& from, const QString& to) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rename"));
        db.setDatabaseName(siteDir_.path() + QStringLiteral("/ST_Data.sqlite"));
        QSqlQuery query(db);
        const bool ok = db.open() && query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to));
        const QString error = query.lastError().text();
        query = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("rename"));
        return ok ? QString() : error;
    };
    QCOMPARE(rename(QStringLiteral("Area_C"), QStringLiteral("Area_C_gone")), QString());
    // Puts the table back if a check fails before the manual restore below.
    auto restore = qScopeGuard([&] { rename(QStringLiteral("Area_C_gone"), QStringLiteral("Area_C")); });
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    view_->node(kWaterC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    // Two ticks in area C end in a single error that names the table, and no series is shown.
    QCOMPARE(main_->dialogs().errors.size(), 1);
    QVERIFY2(main_->dialogs().errors[0].contains(QStringLiteral("Area_C")),
             qPrintable(main_->dialogs().errors[0]));
    QCOMPARE(activeSeries(*view_), 0);

    // Once the table is back, ticking again shows the series.
    restore.dismiss();
    QCOMPARE(rename(QStringLiteral("Area_C_gone"), QStringLiteral("Area_C")), QString());
    view_->node(kStrainC01)->setCheckState(0, Qt::Unchecked);
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    QCOMPARE(activeSeries(*view_), 1);
    QCOMPARE(main_->dialogs().errors.size(), 1);
}

void ChartViewTest::droppedLinkIsMadeAgainOrSaidInKorean() {
    TdsTestServer* server = main_->server();
    // Only a run against a server has a link that can drop; otherwise the test is skipped.
    if (!server)
        QSKIP("only a link to a server can drop");
    // The whole history of area C, cut after ten rows: once (made again, shown whole), then for good.
    const QString historyOfC = QStringLiteral("FROM.\\[Area_C\\];");
    // This drop happens once. The reconnect therefore succeeds and the series arrives whole.
    server->dropAfterRows(historyOfC, 10, true);
    view_->node(kStrainC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    QCOMPARE(main_->dialogs().errors, QStringList{});
    QCOMPARE(activeSeries(*view_), 1);
    // Every row of the history, none twice: the broken first attempt left nothing behind.
    std::size_t points = 0;
    // Only the strain gauge is active, so points ends as its size. It must equal the table's row
    // count, which shows the retry replaced the ten rows of the first attempt rather than adding
    // to them.
    for (int a = 0; a < kAreaCount; ++a)
        for (PlotSeries* series : view_->areaSeries(a))
            if (series && series->isActive())
                points = series->size();
    QCOMPARE(points, std::size_t(rowsOfTable(siteDir_.path(), QStringLiteral("Area_C"))));

    // Called without the third argument, the drop stays in force, so the retry fails as well and
    // the Korean link-lost error is reported.
    server->dropAfterRows(historyOfC, 10);
    view_->node(kWaterC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    QCOMPARE(main_->dialogs().errors.size(), 1);
    QVERIFY2(main_->dialogs().errors[0].startsWith(QStringLiteral("서버와의 연결이 끊어져")),
             qPrintable(main_->dialogs().errors[0]));
    QCOMPARE(activeSeries(*view_), 1); // nothing of the broken read is shown

    // The worker's connection is not left dead: once the server answers again, so does the window.
    server->reset();
    // After reset, unticking and ticking again reads the water level on the same worker, which
    // must have reconnected.
    view_->node(kWaterC01)->setCheckState(0, Qt::Unchecked);
    view_->node(kWaterC01)->setCheckState(0, Qt::Checked);
    QVERIFY(settled(*view_));
    QCOMPARE(main_->dialogs().errors.size(), 1);
    QCOMPARE(activeSeries(*view_), 2);
}

QTEST_MAIN(ChartViewTest)
#include "test_chart_view.moc"
