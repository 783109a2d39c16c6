/*
 * Window for inclinometer displacement profiles: the controls pick an inclinometer, its base date,
 * a period and a mode, and each read runs on its own TaskRunner with WorkerConnections, off the
 * window thread. A loaded result fills the grid's model and the movement page. Rows selected in
 * the grid become chart series, one per horizontal axis, made the first time they are shown and
 * drawn through `drawQueue_` in time slices. The base date is settled in the order
 * `selectInclinometer`, `showReadingEnds`, `readBaseDay`, `showBaseDayTimes`. Workbook and chart
 * exports share the `exporting_` runner.
 */
#include "profiles/DisplacementProfileWindow.h"

#include "client/ClientContext.h"
#include "client/ServerMessages.h"
#include "client/ServerSession.h"
#include "client/WorkbookExportTask.h"
#include "core/DateTimeText.h"
#include "data/DatabaseError.h"
#include "data/WorkerConnections.h"
#include "export/WorkbookExport.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "plot/AxisRules.h"
#include "plot/PlotExport.h"
#include "plot/PlotWidget.h"
#include "profiles/ChartFileExportTask.h"
#include "profiles/MovementPage.h"
#include "profiles/ProfileBaseDates.h"
#include "profiles/ProfileChart.h"
#include "profiles/ProfileQueries.h"
#include "profiles/ProfileRules.h"
#include "ui/BusyIndicator.h"
#include "ui/GridSelection.h"
#include "ui/PlainCellDelegate.h"
#include "ui/UserDialogs.h"
#include "ui/WindowPlacement.h"
#include "ui_DisplacementProfileWindow.h"
#include "work/TaskRunner.h"

#include <algorithm>
#include <optional>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

namespace {
const QString kNoData = QStringLiteral("데이터가 없습니다.");
const QString kNothingSelected = QStringLiteral("선택된 항목이 없습니다.");
// The two mode names serve both as the chart title and as the workbook's sheet name.
const QString kSimple = QStringLiteral("단순 변위");
const QString kCumulative = QStringLiteral("누적 변위");

// How much one turn of drawing selected rows may do, so that the window thread keeps turning.
constexpr qint64 kDrawSliceMs = 15;
// A turn stops after this many rows or after the time slice, whichever comes first. The same count
// decides whether a new selection is drawn at once or on the next turn.
constexpr std::size_t kRowsPerDrawTurn = 100;

// What a load needs, taken on the window thread before it starts.
struct LoadRequest {
    QStringList sensorNames;
    PreparedRead extent;
    PreparedRead base;
    PreparedRead period;
    DisplacementMode mode = DisplacementMode::Simple;
};

// `noReadings` lets the window thread show its message after the empty result is shown.
struct LoadOutcome {
    ProfileResult result;
    bool noReadings = false;
};

// Runs on the worker. It first checks that any reading exists, then reads the base row and then
// the period, and stops between the reads when the task is cancelled.
LoadOutcome loadDisplacements(TaskControl& task, const WorkerConnections& connections,
                              const LoadRequest& request) {
    const QSqlDatabase db = connections.connection(DbConnection::Data);
    LoadOutcome outcome;
    outcome.result.sensorNames = request.sensorNames;
    const auto sensorCount = std::size_t(request.sensorNames.size());
    // Sized before any read, so that an early return still gives one empty column per sensor:
    // twelve sensors give twelve columns without rows.
    outcome.result.table.columns.assign(sensorCount, {});
    task.setPhase(QStringLiteral("기준 자료"));
    // Without any reading the grid shows the sensor columns without rows.
    outcome.noReadings = ProfileQueries::readingTimes(db, request.extent).isEmpty();
    if (outcome.noReadings)
        return outcome;
    // One value per sensor is asked for, from the first row of the base read.
    const std::vector<double> base = ProfileQueries::firstRowReadings(db, request.base, int(sensorCount));
    task.throwIfCancelled();
    task.setPhase(QStringLiteral("기간 자료"));
    const ReadingColumns period = ProfileQueries::readingColumns(db, request.period);
    task.throwIfCancelled();
    // The computed table replaces the pre-sized columns wholesale.
    outcome.result.table = computeDisplacements(period.times, period.values, base, request.mode);
    return outcome;
}
} // namespace

DisplacementProfileWindow::DisplacementProfileWindow(ClientContext& context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::DisplacementProfileWindow>()),
      model_(new ProfileResultModel(this)), iniPath_(context.chartSettingsPath()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("displacementProfileWindow"));
    // The combo lists the inclinometers in their own order, so combo index n indexes both
    // `inclinometers()` and `geometry_`.
    for (const Inclinometer& inclinometer : inclinometers())
        ui_->inclinometerCombo->addItem(inclinometer.caption);
    // The stored base date is shown as the box's placeholder (see `showReadingEnds`). Painting the
    // placeholder in the button text colour makes it read like a chosen entry rather than a grey
    // hint.
    QPalette datePalette = ui_->baseDateCombo->palette();
    datePalette.setColor(QPalette::PlaceholderText, datePalette.color(QPalette::ButtonText));
    ui_->baseDateCombo->setPalette(datePalette);
    ui_->chartGridSplitter->setSizes({364, 1035 - 209 - 364});
    // Dates beside their labels, buttons that belong together on one row and closer rows: at the design
    // size the controls fit whole.
    const int dateLabelWidth = ui_->startDateLabel->sizeHint().width();
    // Every date label takes the start label's width, so that the three fields line up.
    for (auto [label, field] : {std::pair{ui_->startDateLabel, ui_->startDateEdit},
                                {ui_->endDateLabel, ui_->endDateEdit},
                                {ui_->baseDateLabel, ui_->baseDayEdit}}) {
        label->setFixedWidth(dateLabelWidth);
        putOnOneRow(ui_->targetLayout, {label, field});
    }
    putOnOneRow(ui_->chartControlLayout, {ui_->printChartButton, ui_->exportChartButton});
    // The zoom and fit buttons leave their grid cells and share one row, placed at row 3 across
    // two columns.
    auto* fitRow = new QHBoxLayout;
    for (QPushButton* button :
         {ui_->zoomOutDisplacementButton, ui_->zoomInDisplacementButton, ui_->fitDisplacementButton}) {
        ui_->displacementLayout->removeWidget(button);
        fitRow->addWidget(button);
    }
    ui_->displacementLayout->addLayout(fitRow, 3, 0, 1, 2);
    tightenLayouts(ui_->controlBar, 2, QMargins(6, 2, 6, 3));
    // In a window lower than the controls they scroll instead of being squeezed over one another.
    ui_->controlScrollArea->setFixedWidth(ui_->controlBar->maximumWidth() +
                                          ui_->controlScrollArea->verticalScrollBar()->sizeHint().width());

    // A note that stays hidden until `showResult` finds text for it. It sits at index 1 of the
    // chart pane. The plot's stretch below keeps the spare height, so the note takes only what its
    // text needs.
    emptyValuesNote_ = new QLabel(ui_->chartPane);
    emptyValuesNote_->setObjectName(QStringLiteral("emptyValuesNoteLabel"));
    emptyValuesNote_->setWordWrap(true);
    emptyValuesNote_->setStyleSheet(QStringLiteral("QLabel { color: #8C4A00; }"));
    emptyValuesNote_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    emptyValuesNote_->hide();
    ui_->chartPaneLayout->insertWidget(1, emptyValuesNote_);
    ui_->chartPaneLayout->setStretchFactor(ui_->profilePlot, 1);

    QTableView* grid = ui_->resultGrid;
    grid->setModel(model_);
    // The grid is read-only and selects whole rows, several at a time, because each selected row
    // becomes a profile on the chart.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setAlternatingRowColors(true);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::AlternateBase, QColor(255, 255, 225));
    grid->setPalette(palette);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    grid->setFont(font);
    grid->verticalHeader()->setDefaultSectionSize(20);
    keepColumnHeaderOutOfSelection(*grid);
    grid->setItemDelegate(new PlainCellDelegate(grid));

    // The chart is set up before `connectSignals`, which connects `xBand_` and `yBand_`.
    ProfileChart::setUp(ui_->profilePlot->chart(), xBand_, yBand_);
    // The profiles by depth and the movement over time are two pages over the same controls and result.
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pageTabs"));
    // The splitter widget itself is not deleted: `addTab` takes it as the first page.
    delete ui_->mainLayout->replaceWidget(ui_->chartGridSplitter, pages); // the old item is the caller's
    pages->addTab(ui_->chartGridSplitter, QStringLiteral("심도별 변위"));
    movement_ = new MovementPage(context_.dialogs(), context_.statusBar().progressBar(), pages);
    pages->addTab(movement_, QStringLiteral("변위 이력"));
    ui_->profilePlot->setTipDelays(300, 3000);

    // The three reads have runners of their own, so that each can be cancelled or rerun without
    // touching the others, and any failure of theirs ends in the same error dialog.
    loading_ = new TaskRunner(QStringLiteral("변위 읽기"), this);
    baseDates_ = new TaskRunner(QStringLiteral("기준날짜 읽기"), this);
    baseDay_ = new TaskRunner(QStringLiteral("기준날짜 시각 읽기"), this);
    for (TaskRunner* runner : {loading_, baseDates_, baseDay_}) {
        connect(runner, &TaskRunner::failed, this,
                [this](const TaskError& error) { context_.dialogs().error(this, error.text); });
    }
    // Each indicator keeps its own widget's cursor, so that reads which overlap never restore one
    // another's busy cursor.
    new BusyIndicator(*loading_, this, context_.statusBar().progressBar());
    new BusyIndicator(*baseDates_, ui_->controlBar);
    new BusyIndicator(*baseDay_, ui_->baseDateCombo);
    // The export needs no connection; it shows its progress on the status bar and its step beside "취소".
    exporting_ = new TaskRunner(QStringLiteral("엑셀 파일 저장"), this);
    connect(exporting_, &TaskRunner::failed, this,
            [this](const TaskError& error) { context_.dialogs().error(this, error.text); });
    // `showExportWork` shows the phase label and cancel button and disables both export buttons
    // for as long as the runner is busy.
    connect(exporting_, &TaskRunner::busyChanged, this, &DisplacementProfileWindow::showExportWork);
    connect(exporting_, &TaskRunner::phaseChanged, ui_->exportPhaseLabel, &QLabel::setText);
    new BusyIndicator(*exporting_, ui_->gridPane, context_.statusBar().progressBar(),
                      ui_->cancelExportButton);
    // Single-shot at zero delay: it fires on a later turn of the event loop, after the events
    // already waiting, such as the grid's repaint.
    drawTimer_ = new QTimer(this);
    drawTimer_->setSingleShot(true);
    drawTimer_->setInterval(0);
    connect(drawTimer_, &QTimer::timeout, this, &DisplacementProfileWindow::drawPendingRows);
    // Runs last, once every widget, runner and band it connects exists.
    connectSignals();
}

DisplacementProfileWindow::~DisplacementProfileWindow() = default;

PlotWidget& DisplacementProfileWindow::chartWidget() const {
    return *ui_->profilePlot;
}

// Idle means no read or export is running, the movement page is not busy, and no selected rows are
// waiting to be drawn.
bool DisplacementProfileWindow::isIdle() const {
    return !loading_->isBusy() && !baseDates_->isBusy() && !baseDay_->isBusy() && !exporting_->isBusy() &&
           !movement_->isBusy() && !isDrawing();
}

int DisplacementProfileWindow::drawnRowCount() const {
    return drawQueue_.drawnCount();
}

// Also null for a row in range that has never been shown, since series are made only when a row is
// first drawn.
PlotSeries* DisplacementProfileWindow::xSeries(int row) const {
    return row >= 0 && std::size_t(row) < xSeries_.size() ? xSeries_[std::size_t(row)] : nullptr;
}

PlotSeries* DisplacementProfileWindow::ySeries(int row) const {
    return row >= 0 && std::size_t(row) < ySeries_.size() ? ySeries_[std::size_t(row)] : nullptr;
}

void DisplacementProfileWindow::connectSignals() {
    // `activated` fires only on a user's choice; `start` sets the index itself and then calls
    // `selectInclinometer` directly.
    connect(ui_->inclinometerCombo, &QComboBox::activated, this,
            &DisplacementProfileWindow::selectInclinometer);
    connect(ui_->baseDateCombo, &QComboBox::activated, this, &DisplacementProfileWindow::chooseBaseDate);
    // `dateChanged` fires on programmatic changes too, which is why `showReadingEnds` blocks the
    // edit's signals while setting it.
    connect(ui_->baseDayEdit, &QDateEdit::dateChanged, this, &DisplacementProfileWindow::chooseBaseDay);
    connect(ui_->showDataButton, &QPushButton::clicked, this, &DisplacementProfileWindow::showData);
    // The mode radios reload rather than redraw, because the worker computes the displacements for
    // one mode.
    connect(ui_->simpleModeRadio, &QRadioButton::clicked, this, &DisplacementProfileWindow::showData);
    connect(ui_->cumulativeModeRadio, &QRadioButton::clicked, this, &DisplacementProfileWindow::showData);
    connect(ui_->closeButton, &QPushButton::clicked, this, &DisplacementProfileWindow::closeWindow);
    connect(ui_->xAxisRadio, &QRadioButton::clicked, this, &DisplacementProfileWindow::chooseAxes);
    connect(ui_->yAxisRadio, &QRadioButton::clicked, this, &DisplacementProfileWindow::chooseAxes);
    connect(ui_->xyAxesRadio, &QRadioButton::clicked, this, &DisplacementProfileWindow::chooseAxes);
    connect(ui_->resultGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DisplacementProfileWindow::showSelectedRows);
    // Either depth spin applies both ends of the depth axis.
    connect(ui_->depthMaxSpin, &QDoubleSpinBox::valueChanged, this,
            &DisplacementProfileWindow::applyDepthRange);
    connect(ui_->depthMinSpin, &QDoubleSpinBox::valueChanged, this,
            &DisplacementProfileWindow::applyDepthRange);
    connect(ui_->displacementMaxSpin, &QDoubleSpinBox::valueChanged, this,
            &DisplacementProfileWindow::applyDisplacementRange);
    connect(ui_->displacementMinSpin, &QDoubleSpinBox::valueChanged, this,
            &DisplacementProfileWindow::applyDisplacementRange);
    connect(ui_->zoomOutDepthButton, &QPushButton::clicked, this, &DisplacementProfileWindow::zoomOutDepth);
    connect(ui_->zoomInDepthButton, &QPushButton::clicked, this, &DisplacementProfileWindow::zoomInDepth);
    connect(ui_->zoomOutDisplacementButton, &QPushButton::clicked, this,
            &DisplacementProfileWindow::zoomOutDisplacement);
    connect(ui_->zoomInDisplacementButton, &QPushButton::clicked, this,
            &DisplacementProfileWindow::zoomInDisplacement);
    connect(ui_->fitDisplacementButton, &QPushButton::clicked, this,
            &DisplacementProfileWindow::fitDisplacementToData);
    connect(ui_->applyLimitsButton, &QPushButton::clicked, this, &DisplacementProfileWindow::applyLimits);
    connect(xBand_, &ColorBand::resized, this, &DisplacementProfileWindow::xBandResized);
    connect(yBand_, &ColorBand::resized, this, &DisplacementProfileWindow::yBandResized);
    connect(ui_->saveWorkbookButton, &QPushButton::clicked, this, &DisplacementProfileWindow::saveWorkbook);
    connect(ui_->printChartButton, &QPushButton::clicked, this, &DisplacementProfileWindow::printChart);
    connect(ui_->exportChartButton, &QPushButton::clicked, this,
            &DisplacementProfileWindow::exportChartPicture);
    PlotChart& chart = ui_->profilePlot->chart();
    // A range refused by any of the three axes is shown as an error.
    for (PlotAxis* axis : {chart.verticalAxis(), chart.horizontalAxis(0), chart.horizontalAxis(1)})
        connect(axis, &PlotAxis::rangeRefused, this,
                [this](const QString& text) { context_.dialogs().error(this, text); });
}

QString DisplacementProfileWindow::iniPath() const {
    return iniPath_;
}

// Tells the user why nothing happens. The final `false` covers any state value outside the three
// listed.
bool DisplacementProfileWindow::checkConnection() {
    switch (context_.serverState()) {
    case ServerState::Connected:
        return true;
    case ServerState::NeverConnected:
        context_.dialogs().message(this, ServerMessages::kNotLoggedIn);
        return false;
    case ServerState::Disconnected:
        context_.dialogs().message(this, ServerMessages::kSystemDatabaseNotConnected);
        return false;
    }
    return false;
}

// `selectInclinometer` runs only when connected, since it starts reads. The period is set either
// way, from seven days before today through today. Tag 0 (the X axis) is applied while `loaded_`
// is still false, so no rows are redrawn.
void DisplacementProfileWindow::start() {
    applyDesignSize();
    if (context_.serverState() == ServerState::Connected) {
        resetDisplacementAxes();
        showStoredLimits();
        ui_->inclinometerCombo->setCurrentIndex(0);
        selectInclinometer();
    } else {
        context_.dialogs().message(this, ServerMessages::kSystemDatabaseNotConnected);
    }
    const QDateTime now = QDateTime::currentDateTime();
    ui_->startDateEdit->setDate(now.addDays(-7).date());
    ui_->endDateEdit->setDate(now.date());
    applyAxisChoice(0);
}

void DisplacementProfileWindow::applyDesignSize() {
    placeInsideMdiArea(this, QSize(1000, 800));
}

// Blocked so that setting the spins does not run `applyDisplacementRange`, which would set only
// the chosen axis; both axes are then set directly.
void DisplacementProfileWindow::resetDisplacementAxes() {
    {
        const QSignalBlocker b1(ui_->displacementMaxSpin), b2(ui_->displacementMinSpin);
        ui_->displacementMaxSpin->setValue(50);
        ui_->displacementMinSpin->setValue(-50);
    }
    PlotChart& chart = ui_->profilePlot->chart();
    chart.horizontalAxis(0)->setRange(-50, 50);
    chart.horizontalAxis(1)->setRange(-50, 50);
}

// Each band runs from +limit to −limit: a stored `vLimitX` of 10 gives a band from 10 to −10.
void DisplacementProfileWindow::showStoredLimits() {
    const StoredSettings& settings = context_.settings().values();
    ui_->xLimitSpin->setValue(settings.vLimitX);
    ui_->yLimitSpin->setValue(settings.vLimitY);
    xBand_->setRange(settings.vLimitX, -settings.vLimitX);
    yBand_->setRange(settings.vLimitY, -settings.vLimitY);
}

// The axis range is read back from the spins, so it follows any clamping by their ranges. It
// reaches one unit past the minimum spin's value: a value of 30 gives an axis from 29 to 0.
void DisplacementProfileWindow::resetDepthAxis(int inclinometer) {
    const double bottom = geometry_[std::size_t(inclinometer)].bottomDepth();
    {
        const QSignalBlocker b1(ui_->depthMaxSpin), b2(ui_->depthMinSpin);
        ui_->depthMaxSpin->setValue(0);
        ui_->depthMinSpin->setValue(bottom);
    }
    ui_->profilePlot->chart().verticalAxis()->setRange(ui_->depthMinSpin->value() - 1,
                                                       ui_->depthMaxSpin->value());
}

void DisplacementProfileWindow::selectInclinometer() {
    const int n = qMax(0, ui_->inclinometerCombo->currentIndex());
    // The depth axis follows the chosen inclinometer even when there is no connection.
    resetDepthAxis(n);
    if (!checkConnection())
        return;
    // The base date is chosen by day, so only the ends of the readings are read here, not every date.
    baseDay_->cancel();
    const PreparedRead extent =
        ProfileQueries::readingExtent(context_.session().dialect(), inclinometers()[n]);
    // The worker reduces the reading times to their first and last entries, giving an empty
    // ReadingEnds when there is none. `n` travels with the reply, so the ends are settled for the
    // inclinometer they were read for.
    baseDates_->run(
        [extent, connections = WorkerConnections(context_.session())](TaskControl&) {
            const QSqlDatabase db = connections.connection(DbConnection::Data);
            const QStringList times = ProfileQueries::readingTimes(db, extent);
            return times.isEmpty() ? ReadingEnds{} : ReadingEnds{times.first(), times.last()};
        },
        [this, n](const ReadingEnds& ends) { showReadingEnds(n, ends); });
}

// An error from settling the stored date is shown, but the box is still refilled with the settled
// date.
void DisplacementProfileWindow::showReadingEnds(int inclinometer, const ReadingEnds& ends) {
    latestReading_ = ends.latest;
    IniFile ini(iniPath());
    QString error;
    baseDate_ = ProfileBaseDates::settle(ini, inclinometer, ends.oldest, &error);
    if (!error.isEmpty())
        context_.dialogs().error(this, error);
    // A stored date that is no reading date is still the base date: the box shows it as its text.
    QComboBox* box = ui_->baseDateCombo;
    {
        const QSignalBlocker blocker(box);
        box->clear();
        box->setPlaceholderText(baseDate_);
    }
    // The note appears when a base date is set but `hasReadingFrom` finds no reading from it up to
    // the latest one.
    ui_->baseDateNoteLabel->setVisible(!baseDate_.isEmpty() &&
                                       !ProfileBaseDates::hasReadingFrom(latestReading_, baseDate_));
    const QDateTime base = parseDateTimeText(baseDate_);
    // The day falls back in order: the base date's day, then the latest reading's day, then today.
    QDate day = base.isValid() ? base.date() : parseDateTimeText(ends.latest).date();
    if (!day.isValid())
        day = QDate::currentDate();
    {
        const QSignalBlocker blocker(ui_->baseDayEdit);
        ui_->baseDayEdit->setDate(day);
    }
    // Without any reading no day is read, and the box keeps only its placeholder.
    if (!ends.oldest.isEmpty())
        readBaseDay(day);
}

void DisplacementProfileWindow::chooseBaseDay() {
    if (!checkConnection())
        return;
    readBaseDay(ui_->baseDayEdit->date());
}

// Reads the reading times of one day for the combo's current inclinometer.
void DisplacementProfileWindow::readBaseDay(QDate day) {
    const int n = qMax(0, ui_->inclinometerCombo->currentIndex());
    const PreparedRead read =
        ProfileQueries::dayReadings(context_.session().dialect(), inclinometers()[n], day);
    baseDay_->run(
        [read, connections = WorkerConnections(context_.session())](TaskControl&) {
            const QSqlDatabase db = connections.connection(DbConnection::Data);
            return ProfileQueries::readingTimes(db, read);
        },
        [this](const QStringList& times) { showBaseDayTimes(times); });
}

void DisplacementProfileWindow::showBaseDayTimes(const QStringList& times) {
    QComboBox* box = ui_->baseDateCombo;
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(times);
    // `findText` gives −1 when the base date is not among the day's times. The box then has no
    // current item and shows the stored date as its placeholder.
    box->setCurrentIndex(baseDate_.isEmpty() ? -1 : box->findText(baseDate_));
    box->setPlaceholderText(baseDate_);
}

// The chosen time becomes the base date and is stored for the inclinometer's index. The note is
// hidden because the date now comes from the day's own readings.
void DisplacementProfileWindow::chooseBaseDate() {
    baseDate_ = ui_->baseDateCombo->currentText();
    ui_->baseDateCombo->setPlaceholderText(baseDate_);
    ui_->baseDateNoteLabel->setVisible(false);
    IniFile ini(iniPath());
    QString error;
    if (!ProfileBaseDates::store(ini, qMax(0, ui_->inclinometerCombo->currentIndex()), baseDate_, &error))
        context_.dialogs().error(this, error);
}

void DisplacementProfileWindow::showData() {
    // The title follows the mode at once, before the load returns.
    ui_->profilePlot->chart().setTitle(ui_->simpleModeRadio->isChecked() ? kSimple : kCumulative);
    loadProfiles();
}

void DisplacementProfileWindow::closeWindow() {
    // Inside the main window the frame goes too; closing only this widget would leave it empty.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void DisplacementProfileWindow::discardSeries() {
    PlotChart& chart = ui_->profilePlot->chart();
    // Null entries are rows that were never shown and so have no series to remove.
    for (auto* list : {&xSeries_, &ySeries_}) {
        for (PlotSeries* series : *list)
            if (series)
                chart.removeSeries(series);
        list->clear();
    }
}

void DisplacementProfileWindow::loadProfiles() {
    if (!checkConnection())
        return;
    // Everything the load needs is taken from the widgets here, so changing them while the worker
    // runs does not alter this load.
    const int n = qMax(0, ui_->inclinometerCombo->currentIndex());
    const Inclinometer& inclinometer = inclinometers()[n];
    LoadRequest request;
    QList<Statements::ChannelColumn> sensors;
    // The sensor list is read on the window thread, and a DatabaseError stops the load before any
    // task starts.
    try {
        sensors = ProfileQueries::sensors(context_.session().catalogue(), inclinometer);
    } catch (const DatabaseError& e) {
        context_.dialogs().error(this, e.text);
        return;
    }
    for (const auto& sensor : sensors)
        request.sensorNames << sensor.title;
    const SqlDialect& dialect = context_.session().dialect();
    request.extent = ProfileQueries::readingExtent(dialect, inclinometer);
    request.base = ProfileQueries::baseReadings(dialect, inclinometer, sensors, baseDate_);
    request.period = ProfileQueries::periodReadings(dialect, inclinometer, sensors,
                                                    ui_->startDateEdit->date(), ui_->endDateEdit->date());
    request.mode =
        ui_->simpleModeRadio->isChecked() ? DisplacementMode::Simple : DisplacementMode::Cumulative;
    // Copied and captured, so the result is laid out with the geometry of the inclinometer that
    // was asked for, even if the combo has changed since.
    const InclinometerGeometry geometry = geometry_[std::size_t(n)];
    bottomDepth_ = geometry.bottomDepth();
    loading_->run([request, connections = WorkerConnections(context_.session())](
                      TaskControl& task) { return loadDisplacements(task, connections, request); },
                  [this, geometry](LoadOutcome outcome) {
                      showResult(std::move(outcome.result), geometry);
                      if (outcome.noReadings)
                          context_.dialogs().message(this, kNoData);
                  });
}

// Shared state is reset in order: series removed, the per-row series vectors and the queue sized
// to the new row count, and a pending draw stopped so that no row of the old result is drawn into
// the new one. `loaded_` is set last.
void DisplacementProfileWindow::showResult(ProfileResult result, const InclinometerGeometry& geometry) {
    // The profiles of the previous result go with it, also when the new one has no rows: a new result
    // starts with nothing selected and so with nothing drawn.
    discardSeries();
    xSeries_.assign(result.table.rowCount(), nullptr);
    ySeries_.assign(result.table.rowCount(), nullptr);
    drawQueue_.reset(result.table.rowCount());
    drawTimer_->stop();
    ui_->drawnRowsNoteLabel->hide();
    loadedGeometry_ = geometry;
    // A shorter result is shown from its first date: reset while scrolled further down than it reaches,
    // the row header would draw its next frame at the old offset, and from there every row of the result
    // (a second and more for years of rows). A result as long as the shown one (the other mode, say)
    // keeps the dates in sight.
    if (int(result.table.rowCount()) < model_->rowCount())
        ui_->resultGrid->scrollToTop();
    model_->setResult(std::move(result));
    // The movement page gets the same shared result and geometry as the grid.
    movement_->setResult(model_->sharedResult(), geometry);
    // The column fits the longest date text, not only the rows in sight: a date with its time further
    // down would be cut when it is scrolled to or focused. Measured from the text's form rather than
    // from the rows, which are years of them.
    const int dateWidth =
        QFontMetrics(ui_->resultGrid->font()).horizontalAdvance(QStringLiteral("0000-00-00 00:00:00"));
    // A fixed date pattern plus 16 pixels, but never narrower than the header asks for.
    ui_->resultGrid->setColumnWidth(
        0, std::max(ui_->resultGrid->horizontalHeader()->sectionSizeHint(0), dateWidth + 16));
    const QString emptyNote = ProfileRules::emptyValuesNote(model_->result().table);
    emptyValuesNote_->setText(emptyNote);
    // The note shows only when the rules find empty values to mention.
    emptyValuesNote_->setVisible(!emptyNote.isEmpty());
    loaded_ = true;
}

// Does nothing for a row outside either the model or the series vectors. The movement page hears
// every change, but a chart series is on only when its row is selected and its axis is visible.
void DisplacementProfileWindow::setProfileVisible(int row, bool selected) {
    if (row < 0 || row >= model_->rowCount() || std::size_t(row) >= xSeries_.size())
        return;
    movement_->showProfile(row, selected);
    PlotChart& chart = ui_->profilePlot->chart();
    const bool xOn = selected && chart.horizontalAxis(0)->isVisible();
    const bool yOn = selected && chart.horizontalAxis(1)->isVisible();
    PlotSeries*& x = xSeries_[std::size_t(row)];
    PlotSeries*& y = ySeries_[std::size_t(row)];
    // Both series are made together, so a null `x` also means a null `y`. No series are made while
    // neither axis is shown.
    if (!x && (xOn || yOn)) {
        // A row's series are made when it is first shown.
        const QString title = model_->rowTitle(row);
        const DisplacementTable& table = model_->result().table;
        ProfilePoints px = profilePoints(table, std::size_t(row), 0, loadedGeometry_);
        ProfilePoints py = profilePoints(table, std::size_t(row), 1, loadedGeometry_);
        x = ProfileChart::addRowSeries(chart, 0, row, title, std::move(px.displacement), std::move(px.depth));
        y = ProfileChart::addRowSeries(chart, 1, row, title, std::move(py.displacement), std::move(py.depth));
    }
    if (!x)
        return;
    x->setActive(xOn);
    y->setActive(yOn);
    // One legend entry per row: the X series' when the X axis is shown, otherwise the Y series'.
    // With both axes shown, only the X entry is listed.
    x->setInLegend(xOn);
    y->setInLegend(!xOn && yOn);
}

void DisplacementProfileWindow::showSelectedRows(const QItemSelection&, const QItemSelection&) {
    if (!loaded_ || model_->rowCount() == 0)
        return;
    syncDrawnRows();
}

// Every row of every selection range is collected and handed to the queue. The queue answers with
// the rows to hide and with the counts for the note, where a step above 1 means only every step-th
// row is drawn.
void DisplacementProfileWindow::syncDrawnRows() {
    std::vector<int> selected;
    for (const QItemSelectionRange& range : ui_->resultGrid->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected.push_back(row);
    const ProfileDrawQueue::Change change = drawQueue_.select(selected);
    showDrawnRowsNote(change.selected, change.drawn, change.step);
    // Rows that left the selection are hidden at once; the rest are drawn a slice per event-loop turn.
    for (const int row : change.hide)
        setProfileVisible(row, false);
    // A few rows are drawn at once; many begin after the grid has shown the selection.
    if (drawQueue_.waitingCount() <= kRowsPerDrawTurn)
        drawPendingRows();
    else
        drawTimer_->start();
}

// Draws queued rows until 100 are done or 15 ms have passed. If each row takes 5 ms, a turn ends
// after three rows. The timer is restarted while rows are still waiting, so the window handles its
// events between turns.
void DisplacementProfileWindow::drawPendingRows() {
    QElapsedTimer slice;
    slice.start();
    for (std::size_t drawn = 0; drawn < kRowsPerDrawTurn; ++drawn) {
        const std::optional<int> row = drawQueue_.takeNext();
        if (!row)
            break;
        setProfileVisible(*row, true);
        if (slice.elapsed() >= kDrawSliceMs)
            break;
    }
    if (drawQueue_.isDrawing())
        drawTimer_->start();
}

void DisplacementProfileWindow::showDrawnRowsNote(int selected, int drawn, int step) {
    QLabel* note = ui_->drawnRowsNoteLabel;
    // The note shows only when the selection is thinned.
    note->setVisible(step > 1);
    if (step > 1)
        note->setText(
            QStringLiteral("선택한 %1개 가운데 %2개마다 하나씩(처음과 마지막 포함) %3개를 그립니다.")
                .arg(selected)
                .arg(step)
                .arg(drawn));
}

// Tag 1 is the Y axis and tag 2 both; anything else, including neither radio, is 0 for the X axis.
int DisplacementProfileWindow::axisTag() const {
    if (ui_->yAxisRadio->isChecked())
        return 1;
    return ui_->xyAxesRadio->isChecked() ? 2 : 0;
}

void DisplacementProfileWindow::chooseAxes() {
    applyAxisChoice(axisTag());
}

// Moves the axes only where the choice says so. It then decides which axis the displacement spins
// control, shows or hides each axis with its band, and disables the controls of a hidden axis.
void DisplacementProfileWindow::applyAxisChoice(int tag) {
    const ProfileRules::AxisChoice choice = ProfileRules::axisChoice(tag);
    PlotChart& chart = ui_->profilePlot->chart();
    PlotAxis* xAxis = chart.horizontalAxis(0);
    PlotAxis* yAxis = chart.horizontalAxis(1);
    if (choice.placeX)
        xAxis->setPlacement(choice.xFrom, choice.xTo);
    if (choice.placeY)
        yAxis->setPlacement(choice.yFrom, choice.yTo);
    (choice.displacementOnX ? ui_->displacementXRadio : ui_->displacementYRadio)->setChecked(true);
    xBand_->setActive(choice.xShown);
    yBand_->setActive(choice.yShown);
    xAxis->setVisible(choice.xShown);
    yAxis->setVisible(choice.yShown);
    ui_->displacementXRadio->setEnabled(choice.xShown);
    ui_->xLimitSpin->setEnabled(choice.xShown);
    ui_->displacementYRadio->setEnabled(choice.yShown);
    ui_->yLimitSpin->setEnabled(choice.yShown);
    if (!loaded_)
        return;
    // Rows already drawn are shown again, so that each series follows the new axis visibility;
    // rows still waiting are drawn later by the queue.
    for (int row = 0; row < model_->rowCount(); ++row)
        if (drawQueue_.isDrawn(row))
            setProfileVisible(row, true);
}

void DisplacementProfileWindow::applyDepthRange() {
    PlotAxis* depth = ui_->profilePlot->chart().verticalAxis();
    depth->setMinimum(ui_->depthMinSpin->value());
    depth->setMaximum(ui_->depthMaxSpin->value());
}

// Null when neither radio is checked; each caller then does nothing.
PlotAxis* DisplacementProfileWindow::chosenDisplacementAxis() const {
    if (ui_->displacementXRadio->isChecked())
        return ui_->profilePlot->chart().horizontalAxis(0);
    if (ui_->displacementYRadio->isChecked())
        return ui_->profilePlot->chart().horizontalAxis(1);
    return nullptr;
}

void DisplacementProfileWindow::applyDisplacementRange() {
    if (PlotAxis* axis = chosenDisplacementAxis()) {
        axis->setMinimum(ui_->displacementMinSpin->value());
        axis->setMaximum(ui_->displacementMaxSpin->value());
    }
}

// Each visible horizontal axis is fitted to the union of its active series' extents. Extents from
// −3 to 5 and from −7 to 2 give −7 to 5 before `fittedRange` widens it. An axis with no active
// series keeps its range.
void DisplacementProfileWindow::fitDisplacementToData() {
    PlotChart& chart = ui_->profilePlot->chart();
    for (int area : {0, 1}) {
        PlotAxis* axis = chart.horizontalAxis(area);
        if (!axis->isVisible())
            continue;
        std::optional<AxisRules::Range> extent;
        for (const PlotSeries* series : area == 0 ? xSeries_ : ySeries_) {
            double minimum = 0, maximum = 0;
            if (!series || !series->isActive() || !series->horizontalExtent(minimum, maximum))
                continue;
            extent = extent ? AxisRules::Range{std::min(extent->minimum, minimum),
                                               std::max(extent->maximum, maximum)}
                            : AxisRules::Range{minimum, maximum};
        }
        if (!extent)
            continue;
        const AxisRules::Range range = ProfileRules::fittedRange(*extent);
        axis->setRange(range.minimum, range.maximum);
    }
    // The spins then show the fitted range of the chosen axis.
    showDisplacementRange();
}

void DisplacementProfileWindow::showDisplacementRange() {
    const PlotAxis* axis = chosenDisplacementAxis();
    if (!axis)
        return;
    // Blocked so that the spins do not push the range back through `applyDisplacementRange`.
    const QSignalBlocker b1(ui_->displacementMaxSpin), b2(ui_->displacementMinSpin);
    ui_->displacementMaxSpin->setValue(axis->maximum());
    ui_->displacementMinSpin->setValue(axis->minimum());
}

namespace {
// A null axis, from `chosenDisplacementAxis`, is ignored.
void zoom(PlotAxis* axis, bool out) {
    if (!axis)
        return;
    const AxisRules::Range now{axis->minimum(), axis->maximum()};
    const AxisRules::Range next = out ? AxisRules::widened(now) : AxisRules::narrowed(now);
    axis->setMinimum(next.minimum);
    axis->setMaximum(next.maximum);
}
} // namespace

void DisplacementProfileWindow::zoomOutDepth() {
    zoom(ui_->profilePlot->chart().verticalAxis(), true);
}

void DisplacementProfileWindow::zoomInDepth() {
    zoom(ui_->profilePlot->chart().verticalAxis(), false);
}

void DisplacementProfileWindow::zoomOutDisplacement() {
    zoom(chosenDisplacementAxis(), true);
}

void DisplacementProfileWindow::zoomInDisplacement() {
    zoom(chosenDisplacementAxis(), false);
}

// The limits go into the shared settings, both bands are set symmetrically, and `saveLimits`
// stores them.
void DisplacementProfileWindow::applyLimits() {
    context_.settings().values().vLimitX = ui_->xLimitSpin->value();
    context_.settings().values().vLimitY = ui_->yLimitSpin->value();
    xBand_->setRange(ui_->xLimitSpin->value(), -ui_->xLimitSpin->value());
    yBand_->setRange(ui_->yLimitSpin->value(), -ui_->yLimitSpin->value());
    context_.saveLimits(this);
}

// A dragged band gives one limit through `draggedLimit`. The band is then set again from the
// spin's value, so it ends up symmetric about zero even after an uneven drag. `limit` refers to
// the value kept in the settings.
void DisplacementProfileWindow::bandResized(ColorBand* band, QDoubleSpinBox* box, double& limit) {
    const double value = AxisRules::draggedLimit(box->value(), band->start(), band->end());
    limit = value;
    box->setValue(value);
    band->setRange(box->value(), -box->value());
    context_.saveLimits(this);
}

void DisplacementProfileWindow::xBandResized() {
    bandResized(xBand_, ui_->xLimitSpin, context_.settings().values().vLimitX);
}

void DisplacementProfileWindow::yBandResized() {
    bandResized(yBand_, ui_->yLimitSpin, context_.settings().values().vLimitY);
}

void DisplacementProfileWindow::saveWorkbook() {
    if (model_->rowCount() == 0) {
        context_.dialogs().message(this, kNothingSelected);
        return;
    }
    SaveFileRequest request;
    request.title = QStringLiteral("엑셀 저장");
    request.defaultSuffix = QStringLiteral("XLS");
    request.filters = QStringList{QStringLiteral("엑셀파일(*.XLS)"), QStringLiteral("모든파일(*.*)")};
    const QString path = context_.dialogs().saveFileName(this, request);
    if (path.isEmpty())
        return;
    const QString sheet = ui_->simpleModeRadio->isChecked() ? kSimple : kCumulative;
    // The export shares the shown result: a load started meanwhile replaces the grid's, not this one.
    const std::shared_ptr<const ProfileResult> result = model_->sharedResult();
    auto source =
        std::make_shared<const std::pair<std::shared_ptr<const ProfileResult>, ProfileWorkbookSource>>(
            result, ProfileWorkbookSource(*result));
    startWorkbookExport(*exporting_, path, {{sheet, &source->second}}, source, context_.dialogs(), this);
}

void DisplacementProfileWindow::showExportWork(bool busy) {
    ui_->exportPhaseLabel->setVisible(busy);
    ui_->cancelExportButton->setVisible(busy);
    // Both export buttons are disabled because the workbook and chart exports run on the same
    // `exporting_` runner.
    ui_->saveWorkbookButton->setEnabled(!busy);
    ui_->exportChartButton->setEnabled(!busy);
    if (!busy)
        ui_->exportPhaseLabel->clear();
}

void DisplacementProfileWindow::closeEvent(QCloseEvent* event) {
    // Closing gives up the export; its unfinished file goes when the worker ends, an older file stays.
    exporting_->cancel();
    // The movement page's own reads are given up as well.
    movement_->cancelWork();
    QWidget::closeEvent(event);
}

// The bands are restored from the axes' visibility, by the same rule as `applyAxisChoice`, rather
// than from their state before.
void DisplacementProfileWindow::withoutLimitBands(const std::function<void()>& output) {
    // The limit bands belong on the screen only, neither on paper nor in a picture.
    xBand_->setActive(false);
    yBand_->setActive(false);
    output();
    PlotChart& chart = ui_->profilePlot->chart();
    xBand_->setActive(chart.horizontalAxis(0)->isVisible());
    yBand_->setActive(chart.horizontalAxis(1)->isVisible());
}

void DisplacementProfileWindow::printChart() {
    withoutLimitBands(
        [this] { ui_->profilePlot->printPreview(context_.dialogs(), QStringLiteral("그래프 출력")); });
}

// `startChartFileExport` copies the chart before it returns, so the copy is taken while the bands
// are off.
void DisplacementProfileWindow::exportChartPicture() {
    withoutLimitBands(
        [this] { startChartFileExport(*exporting_, *ui_->profilePlot, context_.dialogs(), this); });
}
