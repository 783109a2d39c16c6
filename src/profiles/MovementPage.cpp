/*
 * The movement page: a fixed column of controls beside four chart tabs for history, rate,
 * resultant profiles and plan path. setResult resets the per-row profile state, refills the level
 * list and picks default levels, which leads to recompute. recompute runs the arithmetic on the
 * computing runner, and its callback showSeries draws the result into the history, rate and plan
 * charts and the latest-rate grid. Resultant profiles are made per row on first showing and only
 * toggled after that. While the page is hidden, recompute and showProfile only mark work as stale,
 * and showEvent catches up; saving and picture export share the exporting runner.
 */
#include "profiles/MovementPage.h"

#include "client/WorkbookExportTask.h"
#include "core/DateTimeText.h"
#include "plot/PlotExport.h"
#include "plot/PlotWidget.h"
#include "profiles/ChartFileExportTask.h"
#include "profiles/MovementChart.h"
#include "profiles/MovementTables.h"
#include "profiles/ProfileChart.h"
#include "ui/BusyIndicator.h"
#include "ui/UserDialogs.h"
#include "work/TaskRunner.h"

#include <algorithm>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Value-axis titles carry the unit: displacement in mm, rate in mm per day.
const QString kDisplacementTitle = QStringLiteral("변위(mm)");
const QString kRateTitle = QStringLiteral("속도(mm/일)");
// The rate windows offered, in days; the second is chosen at first.
constexpr int kRateWindows[] = {1, 7, 30};
// One day on the time axis's scale, used to widen the axis when every reading has the same time.
constexpr double kDayMs = 86'400'000.0;
const QColor kPathColor(41, 56, 214);

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

MovementPage::MovementPage(UserDialogs& dialogs, QProgressBar* statusProgress, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("movementPage"));
    // Two runners, so an export can run while series are computed; isBusy and cancelWork cover
    // both of them.
    computing_ = new TaskRunner(QStringLiteral("변위 이력 계산"), this);
    exporting_ = new TaskRunner(QStringLiteral("변위 이력 저장"), this);
    // A failure in either runner is reported the same way, as an error dialog over the page.
    for (TaskRunner* runner : {computing_, exporting_})
        connect(runner, &TaskRunner::failed, this,
                [this](const TaskError& error) { dialogs_.error(this, error.text); });

    auto* layout = new QHBoxLayout(this);
    // makeControls has to run here, before the end of the constructor: the export connections and
    // busy indicators use the phase label and cancel button it creates.
    layout->addWidget(makeControls());

    chartTabs_ = named(new QTabWidget(this), "movementChartTabs");
    historyPlot_ = named(new PlotWidget(chartTabs_), "historyPlot");
    // Created without a parent; the splitter takes ownership when the widget is added to it below.
    ratePlot_ = named(new PlotWidget, "ratePlot");
    resultantPlot_ = named(new PlotWidget(chartTabs_), "resultantPlot");
    planPlot_ = named(new PlotWidget(chartTabs_), "planPlot");
    latestRateGrid_ = named(new QTableView, "latestRateGrid");
    latestRates_ = new LatestRateModel(this);
    latestRateGrid_->setModel(latestRates_);
    latestRateGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    latestRateGrid_->setAlternatingRowColors(true);
    latestRateGrid_->verticalHeader()->hide();
    latestRateGrid_->verticalHeader()->setDefaultSectionSize(20);
    latestRateGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    latestRateGrid_->setMinimumWidth(300);
    auto* rateSplitter = named(new QSplitter(Qt::Horizontal), "rateSplitter");
    rateSplitter->addWidget(ratePlot_);
    rateSplitter->addWidget(latestRateGrid_);
    // Extra width goes to the rate chart; the latest-rate grid keeps its size.
    rateSplitter->setStretchFactor(0, 1);
    rateSplitter->setStretchFactor(1, 0);
    chartTabs_->addTab(historyPlot_, QStringLiteral("시간별 변위"));
    chartTabs_->addTab(rateSplitter, QStringLiteral("변위 속도"));
    auto* resultantPane = named(new QWidget, "resultantPane");
    auto* resultantColumn = new QVBoxLayout(resultantPane);
    resultantColumn->setContentsMargins(0, 0, 0, 0);
    resultantHint_ =
        named(new QLabel(QStringLiteral("'심도별 변위' 탭의 표에서 날짜를 선택하면 그 날짜의 합성 "
                                        "변위와 방위각이 심도별로 그려집니다."),
                         resultantPane),
              "resultantHintLabel");
    resultantHint_->setWordWrap(true);
    resultantHint_->setStyleSheet(QStringLiteral("QLabel { color: #1F3A93; padding: 4px; }"));
    resultantColumn->addWidget(resultantHint_);
    resultantColumn->addWidget(resultantPlot_, 1);
    chartTabs_->addTab(resultantPane, QStringLiteral("합성 변위"));
    chartTabs_->addTab(planPlot_, QStringLiteral("평면 궤적"));
    layout->addWidget(chartTabs_, 1);

    MovementChart::setUpTimeChart(historyPlot_->chart(), QStringLiteral("시간별 변위"), kDisplacementTitle);
    MovementChart::setUpTimeChart(ratePlot_->chart(), QStringLiteral("변위 속도"), kRateTitle);
    // geometry_ is still default-constructed here, so setResult sets the depth range again for
    // each new result.
    MovementChart::setUpResultantChart(resultantPlot_->chart(), geometry_.bottomDepth());
    MovementChart::setUpPlanChart(planPlot_->chart());

    connect(exporting_, &TaskRunner::busyChanged, this, &MovementPage::showExportWork);
    connect(exporting_, &TaskRunner::phaseChanged, exportPhaseLabel_, &QLabel::setText);
    // The export runner's indicator gets the status-bar progress and the page's cancel button; the
    // compute runner's gets only the chart tabs.
    new BusyIndicator(*exporting_, this, statusProgress, cancelExportButton_);
    new BusyIndicator(*computing_, chartTabs_);
}

MovementPage::~MovementPage() = default;

QWidget* MovementPage::makeControls() {
    auto* controls = named(new QWidget(this), "movementControls");
    controls->setFixedWidth(190);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("심도 선택"), controls));
    levelList_ = named(new QListWidget(controls), "levelList");
    column->addWidget(levelList_, 1);
    // Hidden until fillLevelList finds at least one level without a base value.
    baseMissingNote_ = named(new QLabel(controls), "baseMissingNoteLabel");
    baseMissingNote_->setWordWrap(true);
    baseMissingNote_->setStyleSheet(QStringLiteral("QLabel { color: #8C4A00; }"));
    baseMissingNote_->hide();
    column->addWidget(baseMissingNote_);

    auto* display = named(new QGroupBox(QStringLiteral("표시"), controls), "displayGroup");
    auto* displayRow = new QHBoxLayout(display);
    partsRadio_ = named(new QRadioButton(QStringLiteral("X, Y"), display), "partsRadio");
    resultantRadio_ = named(new QRadioButton(QStringLiteral("합성"), display), "resultantRadio");
    partsRadio_->setChecked(true);
    displayRow->addWidget(partsRadio_);
    displayRow->addWidget(resultantRadio_);
    column->addWidget(display);

    column->addWidget(new QLabel(QStringLiteral("속도 구간"), controls));
    rateWindowCombo_ = named(new QComboBox(controls), "rateWindowCombo");
    // Each item stores its day count as data, and recompute reads that data, not the text. Index 1
    // is 7 days, which matches the 7.0 window used when the grid is emptied.
    for (int days : kRateWindows)
        rateWindowCombo_->addItem(QStringLiteral("%1일").arg(days), days);
    rateWindowCombo_->setCurrentIndex(1);
    column->addWidget(rateWindowCombo_);

    saveButton_ = named(new QPushButton(QStringLiteral("엑셀 저장"), controls), "saveMovementButton");
    auto* print = named(new QPushButton(QStringLiteral("챠트 프린트"), controls), "printMovementButton");
    pictureButton_ = named(new QPushButton(QStringLiteral("챠트 출력"), controls), "exportMovementButton");
    exportPhaseLabel_ = named(new QLabel(controls), "movementExportPhaseLabel");
    exportPhaseLabel_->setWordWrap(true);
    exportPhaseLabel_->hide();
    cancelExportButton_ =
        named(new QPushButton(QStringLiteral("취소"), controls), "cancelMovementExportButton");
    cancelExportButton_->hide();
    // Order in the column: save, export phase, cancel, print, picture.
    for (QWidget* widget : {static_cast<QWidget*>(saveButton_), static_cast<QWidget*>(exportPhaseLabel_),
                            static_cast<QWidget*>(cancelExportButton_), static_cast<QWidget*>(print),
                            static_cast<QWidget*>(pictureButton_)})
        column->addWidget(widget);

    // Check changes and combo choices both rebuild the series. fillLevelList and pickLevels block
    // the list's signals, so a bulk change leads to at most one recompute.
    connect(levelList_, &QListWidget::itemChanged, this, &MovementPage::recompute);
    connect(rateWindowCombo_, &QComboBox::activated, this, &MovementPage::recompute);
    connect(partsRadio_, &QRadioButton::clicked, this, &MovementPage::showDisplayChoice);
    connect(resultantRadio_, &QRadioButton::clicked, this, &MovementPage::showDisplayChoice);
    connect(saveButton_, &QPushButton::clicked, this, &MovementPage::saveWorkbook);
    connect(print, &QPushButton::clicked, this, &MovementPage::printChart);
    connect(pictureButton_, &QPushButton::clicked, this, &MovementPage::exportChartPicture);
    return controls;
}

bool MovementPage::isBusy() const {
    // True while either a computation or an export is running.
    return computing_->isBusy() || exporting_->isBusy();
}

void MovementPage::cancelWork() {
    computing_->cancel();
    exporting_->cancel();
}

// Takes a new result. Every old profile series is removed from the resultant chart first, because
// profiles_ is about to be resized and would lose the pointers. A row's two profiles are made
// together, so checking the magnitude is enough.
void MovementPage::setResult(std::shared_ptr<const ProfileResult> result,
                             const InclinometerGeometry& geometry) {
    result_ = std::move(result);
    geometry_ = geometry;
    PlotChart& resultant = resultantPlot_->chart();
    for (const auto& [magnitude, azimuth] : profiles_) {
        if (magnitude) {
            resultant.removeSeries(magnitude);
            resultant.removeSeries(azimuth);
        }
    }
    // One empty pair and one unset flag for each result row; profiles are built later, on demand.
    profiles_.assign(result_->table.rowCount(), {nullptr, nullptr});
    wantedProfiles_.assign(result_->table.rowCount(), false);
    wantedCount_ = 0;
    resultantHint_->show();
    profilesStale_ = false;
    // The depth range follows the new geometry, because the constructor set it from a default one.
    resultant.verticalAxis()->setRange(geometry_.bottomDepth() - 1, 0);
    fillLevelList();
    pickLevels(defaultPickedLevels(result_->table));
}

void MovementPage::fillLevelList() {
    // Blocks itemChanged so that rebuilding the list does not start a recompute for each item.
    const QSignalBlocker blocker(levelList_);
    levelList_->clear();
    const DisplacementTable& table = result_->table;
    const int levels = table.levelCount();
    int withoutBase = 0;
    for (int level = 0; level < levels; ++level) {
        auto* item = new QListWidgetItem(levelCaption(geometry_.levelDepth(level, levels)), levelList_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        // Without a base value there is nothing to compare with: the level's history stays blank rather
        // than showing its readings as movement.
        if (table.isBaseMissing(std::size_t(2 * level)) || table.isBaseMissing(std::size_t(2 * level + 1))) {
            ++withoutBase;
            item->setText(item->text() + QStringLiteral(" (기준값 없음)"));
            item->setForeground(Qt::gray);
            item->setToolTip(QStringLiteral("기준날짜의 값이 비어 있어 이 심도의 변위 이력은 비워 둡니다."));
        }
    }
    // The count covers every marked level; the note shows only when that count is above zero.
    baseMissingNote_->setText(
        QStringLiteral("기준날짜의 값이 빈 심도 %1곳은 비교할 기준이 없어 비워 둡니다.").arg(withoutBase));
    baseMissingNote_->setVisible(withoutBase > 0);
}

// Unchecks every row, then checks the given levels. Indices without an item (negative or past the
// end) are skipped, because item() returns null for them. The blocker's scope ends before
// recompute, so the change costs a single recompute.
void MovementPage::pickLevels(const std::vector<int>& levels) {
    {
        const QSignalBlocker blocker(levelList_);
        for (int row = 0; row < levelList_->count(); ++row)
            levelList_->item(row)->setCheckState(Qt::Unchecked);
        for (int level : levels)
            if (QListWidgetItem* item = levelList_->item(level))
                item->setCheckState(Qt::Checked);
    }
    recompute();
}

// Row index equals level index, because fillLevelList adds one item per level in order.
std::vector<int> MovementPage::pickedLevels() const {
    std::vector<int> levels;
    for (int row = 0; row < levelList_->count(); ++row)
        if (levelList_->item(row)->checkState() == Qt::Checked)
            levels.push_back(row);
    return levels;
}

// With no rows there is nothing to compute: any running work is cancelled, the series is dropped,
// the charts are cleared and the grid is emptied. result_ starts as a default-constructed result,
// so this branch also covers calls made before setResult.
void MovementPage::recompute() {
    if (result_->table.rowCount() == 0) {
        computing_->cancel();
        series_.reset();
        clearCharts();
        latestRates_->setRates({}, 7.0);
        return;
    }
    // Nobody waits for a page nobody sees: the work waits until the page is shown.
    if (!isVisible()) {
        computing_->cancel();
        stale_ = true;
        return;
    }
    // The period is set on the axes first, so they already show it while the worker runs.
    stale_ = false;
    showPeriodOnTimeAxes();
    const double windowDays = rateWindowCombo_->currentData().toDouble();
    computing_->run(
        [result = result_, geometry = geometry_, levels = pickedLevels(), windowDays](TaskControl& task) {
            DrawnMovement drawn;
            drawn.series = std::make_shared<const MovementSeries>(computeMovementSeries(
                result->table, geometry, levels, windowDays, [&task] { return task.isCancelled(); }));
            // Throws out of the worker when the run was cancelled, instead of returning the
            // partial series that computeMovementSeries stops with.
            task.throwIfCancelled();
            const MovementSeries& series = *drawn.series;
            // The charts draw the computed columns in place: each column keeps the whole series alive.
            for (const MovementSeries::PickedLevel& level : series.picked) {
                // Six drawing data per picked level, in the order showSeries takes them:
                // displacement, then rate, each as X, Y, resultant. Two picks give 12.
                for (const Movement::LevelHistory* values : {&level.displacement, &level.rate}) {
                    for (const std::vector<double>* column : {&values->x, &values->y, &values->resultant})
                        drawn.timeSeries.push_back(SeriesData::build(SeriesKind::Time, series.times,
                                                                     DataColumn(drawn.series, column)));
                }
                task.throwIfCancelled();
            }
            return drawn;
        },
        [this](DrawnMovement drawn) { showSeries(std::move(drawn)); });
}

// Catches up on profile selections made while the page was hidden, then on a stale series.
void MovementPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (profilesStale_) {
        profilesStale_ = false;
        for (std::size_t row = 0; row < wantedProfiles_.size(); ++row) {
            // A row is visited when it is wanted or was made before; a made row that is no longer
            // wanted gets hidden. Rows that are neither cost nothing.
            if (wantedProfiles_[row] || profiles_[row].first)
                applyProfile(int(row), wantedProfiles_[row]);
        }
    }
    if (stale_)
        recompute();
}

// While the series are worked out the time axes already span the loaded period, not an empty default.
void MovementPage::showPeriodOnTimeAxes() {
    // recompute calls this only after finding rows in the table.
    const std::vector<double>& times = result_->table.times;
    const auto [first, last] = std::minmax_element(times.begin(), times.end());
    for (PlotWidget* plot : {historyPlot_, ratePlot_}) {
        PlotChart& chart = plot->chart();
        // A chart that already holds series keeps its current view.
        if (!chart.series().empty())
            continue;
        for (int area : {0, 1}) {
            PlotAxis* axis = chart.horizontalAxis(area);
            // Equal first and last times T give an axis from T to T plus one day, not a span of
            // zero width.
            axis->setViewRange(*first, *last > *first ? *last : *first + kDayMs);
        }
    }
}

// The resultant chart is left alone, so its profiles survive a recompute. The pointer lists are
// emptied because the series they point to are gone.
void MovementPage::clearCharts() {
    for (PlotWidget* plot : {historyPlot_, ratePlot_, planPlot_})
        plot->chart().clearSeries();
    partSeries_.clear();
    resultantSeries_.clear();
}

void MovementPage::showSeries(DrawnMovement drawn) {
    series_ = std::move(drawn.series);
    clearCharts();
    const MovementSeries& series = *series_;
    // Taken in the worker's order; each chart of each pick uses three entries.
    auto data = drawn.timeSeries.begin();
    for (std::size_t pick = 0; pick < series.picked.size(); ++pick) {
        const QString caption = levelCaption(series.picked[pick].depth);
        for (PlotWidget* plot : {historyPlot_, ratePlot_}) {
            PlotChart& chart = plot->chart();
            // X carries the level's legend entry; Y beside it has the same colour.
            partSeries_.push_back(MovementChart::addTimeSeries(chart, 0, int(pick), caption, *data++));
            partSeries_.push_back(
                MovementChart::addTimeSeries(chart, 1, int(pick), caption + QStringLiteral(" Y"), *data++));
            resultantSeries_.push_back(MovementChart::addTimeSeries(chart, 0, int(pick), caption, *data++));
        }
    }
    PlotChart& plan = planPlot_->chart();
    const Movement::PlanPath& path = series.topPath;
    // A long period is drawn through the means of spans of readings; the legend says so.
    const QString pathTitle = path.averaged ? QStringLiteral("궤적 (구간 평균)") : QStringLiteral("궤적");
    // Only the first piece carries the title, so the path has one legend entry.
    for (std::size_t run = 0; run < series.topRuns.size(); ++run)
        MovementChart::addPlanSeries(plan, run == 0 ? pathTitle : QString(), kPathColor,
                                     series.topRuns[run].x, series.topRuns[run].y);
    // Single points mark the start (green) and the end (red), each titled with its reading time.
    if (!path.x.empty()) {
        MovementChart::addPlanSeries(plan, QStringLiteral("처음 ") + wallClockText(path.times.front()),
                                     QColor(90, 134, 0), {path.x.front()}, {path.y.front()});
        MovementChart::addPlanSeries(plan, QStringLiteral("마지막 ") + wallClockText(path.times.back()),
                                     QColor(226, 78, 33), {path.x.back()}, {path.y.back()});
    }
    // Run after every piece and marker has been added, so the span covers all of them.
    MovementChart::fitPlanAxes(plan);
    latestRates_->setRates(series.latest, series.windowDays);
    // New series take the current radio choice.
    showDisplayChoice();
}

void MovementPage::showDisplayChoice() {
    const bool parts = partsRadio_->isChecked();
    for (PlotWidget* plot : {historyPlot_, ratePlot_})
        MovementChart::showParts(plot->chart(), parts);
    for (PlotSeries* series : partSeries_) {
        series->setActive(parts);
        // Only area 0 parts enter the legend, so each level is listed once, on its X series.
        series->setInLegend(parts && series->area() == 0);
    }
    for (PlotSeries* series : resultantSeries_) {
        series->setActive(!parts);
        series->setInLegend(!parts);
    }
}

// Rows outside the result are ignored. The count changes only when the flag changes, so repeating
// the same call does not count twice. The hint shows while no date is wanted.
void MovementPage::showProfile(int row, bool shown) {
    if (row < 0 || std::size_t(row) >= profiles_.size())
        return;
    if (wantedProfiles_[std::size_t(row)] != shown)
        wantedCount_ = shown ? wantedCount_ + 1 : wantedCount_ - 1;
    wantedProfiles_[std::size_t(row)] = shown;
    resultantHint_->setVisible(wantedCount_ == 0);
    // A hidden page only notes the selection: drawing thousands of selected rows stays as cheap as before.
    if (!isVisible()) {
        profilesStale_ = true;
        return;
    }
    applyProfile(row, shown);
}

// Hiding a profile that was never made does nothing. The first showing builds the magnitude and
// azimuth series; after that they are only switched on and off.
void MovementPage::applyProfile(int row, bool shown) {
    auto& [magnitude, azimuth] = profiles_[std::size_t(row)];
    if (!magnitude && !shown)
        return;
    if (!magnitude) {
        const DisplacementTable& table = result_->table;
        Movement::ResultantProfile profile = Movement::resultantProfile(table, std::size_t(row), geometry_);
        const QString title = wallClockText(table.times[std::size_t(row)]);
        PlotChart& chart = resultantPlot_->chart();
        magnitude =
            ProfileChart::addRowSeries(chart, 0, row, title, std::move(profile.magnitude), profile.depth);
        azimuth = ProfileChart::addRowSeries(chart, 1, row, title, std::move(profile.azimuth),
                                             std::move(profile.azimuthDepth));
    }
    magnitude->setActive(shown);
    azimuth->setActive(shown);
    // Only the magnitude enters the legend, so each date is listed once.
    magnitude->setInLegend(shown);
}

// Needs a computed series with at least one picked level. An empty path from the dialog means the
// user gave up, and nothing is saved.
void MovementPage::saveWorkbook() {
    if (!series_ || series_->picked.empty()) {
        dialogs_.message(this, QStringLiteral("선택된 항목이 없습니다."));
        return;
    }
    SaveFileRequest request;
    request.title = QStringLiteral("엑셀 저장");
    request.defaultSuffix = QStringLiteral("XLS");
    request.filters = QStringList{QStringLiteral("엑셀파일(*.XLS)"), QStringLiteral("모든파일(*.*)")};
    const QString path = dialogs_.saveFileName(this, request);
    if (path.isEmpty())
        return;
    // The sources read the shown series in place; the export keeps them and the series alive.
    struct Sources {
        MovementWorkbookSource history;
        LatestRateWorkbookSource latest;
        PlanPathWorkbookSource path;
        ResultantProfileWorkbookSource profiles;
    };
    // Every wanted row is saved, including rows a hidden page has not drawn yet.
    std::vector<std::size_t> selectedDates;
    for (std::size_t row = 0; row < wantedProfiles_.size(); ++row) {
        if (wantedProfiles_[row])
            selectedDates.push_back(row);
    }
    auto sources = std::make_shared<const Sources>(Sources{
        MovementWorkbookSource(series_), LatestRateWorkbookSource(series_), PlanPathWorkbookSource(series_),
        ResultantProfileWorkbookSource(result_, geometry_, std::move(selectedDates))});
    startWorkbookExport(*exporting_, path,
                        {{QStringLiteral("변위 이력"), &sources->history},
                         {QStringLiteral("최근 속도"), &sources->latest},
                         {QStringLiteral("평면 궤적"), &sources->path},
                         {QStringLiteral("합성 변위"), &sources->profiles}},
                        sources, dialogs_, this);
}

// Save and picture export share the exporting runner, so both are disabled while it is busy;
// printing stays enabled.
void MovementPage::showExportWork(bool busy) {
    exportPhaseLabel_->setVisible(busy);
    cancelExportButton_->setVisible(busy);
    saveButton_->setEnabled(!busy);
    pictureButton_->setEnabled(!busy);
    if (!busy)
        exportPhaseLabel_->clear();
}

// Picks the plot of the open tab; a page that matches none of the three plots gives the rate plot.
PlotWidget* MovementPage::currentPlot() const {
    const QWidget* page = chartTabs_->currentWidget();
    return page == historyPlot_     ? historyPlot_
           : page == resultantPlot_ ? resultantPlot_
           : page == planPlot_      ? planPlot_
                                    : ratePlot_;
}

void MovementPage::printChart() {
    currentPlot()->printPreview(dialogs_, QStringLiteral("그래프 출력"));
}

void MovementPage::exportChartPicture() {
    // Runs on the exporting runner, like the workbook export.
    startChartFileExport(*exporting_, *currentPlot(), dialogs_, this);
}
