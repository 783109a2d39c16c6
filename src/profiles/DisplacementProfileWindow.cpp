#include "profiles/DisplacementProfileWindow.h"

#include "client/ClientContext.h"
#include "client/ServerSession.h"
#include "data/DatabaseError.h"
#include "export/WorkbookExport.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "plot/AxisRules.h"
#include "plot/PlotExport.h"
#include "plot/PlotWidget.h"
#include "profiles/ProfileBaseDates.h"
#include "profiles/ProfileChart.h"
#include "profiles/ProfileQueries.h"
#include "profiles/ProfileRules.h"
#include "ui/UserDialogs.h"
#include "ui_DisplacementProfileWindow.h"

#include <algorithm>
#include <optional>
#include <QDateTime>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollBar>

namespace {
const QString kNotLoggedIn = QStringLiteral("로그인 되어 있지 않습니다.");
const QString kNotConnected = QStringLiteral("시스템 데이터 베이스에 연결 되어 있지 않습니다.");
const QString kNoData = QStringLiteral("데이터가 없습니다.");
const QString kNothingSelected = QStringLiteral("선택된 항목이 없습니다.");
const QString kSaved = QStringLiteral("엑셀 파일로 저장했습니다.");
const QString kSimple = QStringLiteral("단순 변위");
const QString kCumulative = QStringLiteral("누적 변위");
} // namespace

DisplacementProfileWindow::DisplacementProfileWindow(ClientContext& context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::DisplacementProfileWindow>()),
      model_(new ProfileResultModel(this)), iniPath_(context.chartSettingsPath()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("displacementProfileWindow"));
    for (const Inclinometer& inclinometer : inclinometers())
        ui_->inclinometerCombo->addItem(inclinometer.caption);
    QPalette datePalette = ui_->baseDateCombo->palette();
    datePalette.setColor(QPalette::PlaceholderText, datePalette.color(QPalette::ButtonText));
    ui_->baseDateCombo->setPalette(datePalette);
    ui_->chartGridSplitter->setSizes({364, 1035 - 209 - 364});
    // In a window lower than the controls they scroll instead of being squeezed over one another.
    ui_->controlScrollArea->setFixedWidth(ui_->controlBar->maximumWidth() +
                                          ui_->controlScrollArea->verticalScrollBar()->sizeHint().width());

    QTableView* grid = ui_->resultGrid;
    grid->setModel(model_);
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

    ProfileChart::setUp(ui_->profilePlot->chart(), xBand_, yBand_);
    ui_->profilePlot->setTipDelays(300, 3000);
    connectSignals();
}

DisplacementProfileWindow::~DisplacementProfileWindow() = default;

PlotWidget& DisplacementProfileWindow::chartWidget() const {
    return *ui_->profilePlot;
}

PlotSeries* DisplacementProfileWindow::xSeries(int row) const {
    return row >= 0 && std::size_t(row) < xSeries_.size() ? xSeries_[std::size_t(row)] : nullptr;
}

PlotSeries* DisplacementProfileWindow::ySeries(int row) const {
    return row >= 0 && std::size_t(row) < ySeries_.size() ? ySeries_[std::size_t(row)] : nullptr;
}

void DisplacementProfileWindow::connectSignals() {
    connect(ui_->inclinometerCombo, &QComboBox::activated, this,
            &DisplacementProfileWindow::selectInclinometer);
    connect(ui_->baseDateCombo, &QComboBox::activated, this, &DisplacementProfileWindow::chooseBaseDate);
    connect(ui_->showDataButton, &QPushButton::clicked, this, &DisplacementProfileWindow::showData);
    connect(ui_->simpleModeRadio, &QRadioButton::clicked, this, &DisplacementProfileWindow::showData);
    connect(ui_->cumulativeModeRadio, &QRadioButton::clicked, this, &DisplacementProfileWindow::showData);
    connect(ui_->closeButton, &QPushButton::clicked, this, &DisplacementProfileWindow::closeWindow);
    connect(ui_->xAxisRadio, &QRadioButton::clicked, this, &DisplacementProfileWindow::chooseAxes);
    connect(ui_->yAxisRadio, &QRadioButton::clicked, this, &DisplacementProfileWindow::chooseAxes);
    connect(ui_->xyAxesRadio, &QRadioButton::clicked, this, &DisplacementProfileWindow::chooseAxes);
    connect(ui_->resultGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DisplacementProfileWindow::showSelectedRows);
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
    for (PlotAxis* axis : {chart.verticalAxis(), chart.horizontalAxis(0), chart.horizontalAxis(1)})
        connect(axis, &PlotAxis::rangeRefused, this,
                [this](const QString& text) { context_.dialogs().error(this, text); });
}

QString DisplacementProfileWindow::iniPath() const {
    return iniPath_;
}

bool DisplacementProfileWindow::checkConnection() {
    if (!context_.session().loggedIn()) {
        context_.dialogs().message(this, kNotLoggedIn);
        return false;
    }
    if (!context_.session().dbConnection().isOpen()) {
        context_.dialogs().message(this, kNotConnected);
        return false;
    }
    return true;
}

void DisplacementProfileWindow::start() {
    applyDesignSize();
    for (InclinometerGeometry& g : geometry_) {
        g.topDepth = 0.0;
        g.anchorGap = 2.0;
    }
    if (context_.session().dbConnection().isOpen()) {
        resetDisplacementAxes();
        showStoredLimits();
        ui_->inclinometerCombo->setCurrentIndex(0);
        selectInclinometer();
    } else {
        context_.dialogs().message(this, kNotConnected);
    }
    const QDateTime now = QDateTime::currentDateTime();
    ui_->startDateEdit->setDate(now.addDays(-7).date());
    ui_->endDateEdit->setDate(now.date());
    applyAxisChoice(0);
}

void DisplacementProfileWindow::applyDesignSize() {
    // The design size is the window's outer size; inside the main window that is its MDI frame, which
    // is kept within the visible area when the main window is smaller.
    QSize size(1000, 800);
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* area = frame ? frame->parentWidget() : nullptr;
    if (!area || !area->isVisible()) {
        (frame ? frame : static_cast<QWidget*>(this))->resize(size);
        return;
    }
    size = size.boundedTo(area->size());
    frame->resize(size);
    // A cascaded position could put the lower part of the window out of sight.
    frame->move(std::clamp(frame->x(), 0, area->width() - size.width()),
                std::clamp(frame->y(), 0, area->height() - size.height()));
}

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

void DisplacementProfileWindow::showStoredLimits() {
    const StoredSettings& settings = context_.settings().values();
    ui_->xLimitSpin->setValue(settings.vLimitX);
    ui_->yLimitSpin->setValue(settings.vLimitY);
    xBand_->setRange(settings.vLimitX, -settings.vLimitX);
    yBand_->setRange(settings.vLimitY, -settings.vLimitY);
}

void DisplacementProfileWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        if (context_.session().dbConnection().isOpen())
            selectInclinometer();
    }
}

void DisplacementProfileWindow::resetDepthAxis(int inclinometer) {
    const InclinometerGeometry& g = geometry_[std::size_t(inclinometer)];
    const double bottom = -(g.topDepth + (levelCount_ - 1) * levelInterval_ + g.anchorGap);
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
    levelCount_ = 35;
    levelInterval_ = 2.0;
    resetDepthAxis(n);
    if (!checkConnection())
        return;
    try {
        const QStringList dates =
            ProfileQueries::readingDates(context_.session().dbConnection(), inclinometers()[n]);
        const QSignalBlocker blocker(ui_->baseDateCombo);
        ui_->baseDateCombo->clear();
        ui_->baseDateCombo->addItems(dates);
        IniFile ini(iniPath());
        QString error;
        baseDate_ = ProfileBaseDates::settle(ini, n, dates, &error);
        if (!error.isEmpty())
            context_.dialogs().error(this, error);
        showBaseDate(dates);
    } catch (const DatabaseError& e) {
        context_.dialogs().error(this, e.text);
    }
}

void DisplacementProfileWindow::showBaseDate(const QStringList& dates) {
    QComboBox* box = ui_->baseDateCombo;
    box->setCurrentIndex(baseDate_.isEmpty() ? -1 : box->findText(baseDate_));
    // A stored date that is no reading date is still the base date: the box shows it as its text.
    box->setPlaceholderText(baseDate_);
    ui_->baseDateNoteLabel->setVisible(!baseDate_.isEmpty() &&
                                       !ProfileBaseDates::hasReadingFrom(dates, baseDate_));
}

void DisplacementProfileWindow::chooseBaseDate() {
    baseDate_ = ui_->baseDateCombo->currentText();
    ui_->baseDateNoteLabel->setVisible(false);
    IniFile ini(iniPath());
    QString error;
    if (!ProfileBaseDates::store(ini, qMax(0, ui_->inclinometerCombo->currentIndex()), baseDate_, &error))
        context_.dialogs().error(this, error);
}

void DisplacementProfileWindow::showData() {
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
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const int n = qMax(0, ui_->inclinometerCombo->currentIndex());
    const Inclinometer& inclinometer = inclinometers()[n];
    try {
        const auto sensors = ProfileQueries::sensors(context_.session().catalogue(), inclinometer);
        InclinometerGeometry geometry = geometry_[std::size_t(n)];
        geometry.levelCount = levelCount_;
        geometry.levelInterval = levelInterval_;
        bottomDepth_ = geometry.bottomDepth();

        ProfileResult result;
        for (const auto& sensor : sensors)
            result.sensorNames << sensor.title;
        result.table.columns.assign(std::size_t(sensors.size()), {});
        const bool noReadings = ui_->baseDateCombo->count() == 0;
        if (!noReadings)
            result.table = readDisplacements(inclinometer, sensors);
        showResult(std::move(result), geometry);
        // Without readings the grid shows the sensor columns without rows.
        if (noReadings)
            context_.dialogs().message(this, kNoData);
    } catch (const DatabaseError& e) {
        context_.dialogs().error(this, e.text);
    }
}

DisplacementTable
DisplacementProfileWindow::readDisplacements(const Inclinometer& inclinometer,
                                             const QList<Statements::ChannelColumn>& sensors) const {
    const QSqlDatabase db = context_.session().dbConnection();
    const SqlDialect& dialect = context_.session().dialect();
    const std::vector<double> base =
        ProfileQueries::baseReadings(db, dialect, inclinometer, sensors, baseDate_);
    const ReadingColumns period = ProfileQueries::periodReadings(
        db, dialect, inclinometer, sensors, ui_->startDateEdit->date(), ui_->endDateEdit->date());
    const DisplacementMode mode =
        ui_->simpleModeRadio->isChecked() ? DisplacementMode::Simple : DisplacementMode::Cumulative;
    return computeDisplacements(period.times, period.values, base, mode);
}

void DisplacementProfileWindow::showResult(ProfileResult result, const InclinometerGeometry& geometry) {
    // The profiles of the previous result go with it, also when the new one has no rows: a new result
    // starts with nothing selected and so with nothing drawn.
    discardSeries();
    xSeries_.assign(result.table.rowCount(), nullptr);
    ySeries_.assign(result.table.rowCount(), nullptr);
    loadedGeometry_ = geometry;
    model_->setResult(std::move(result));
    ui_->resultGrid->resizeColumnToContents(0);
    loaded_ = true;
}

void DisplacementProfileWindow::setProfileVisible(int row, bool selected) {
    if (row < 0 || row >= model_->rowCount() || std::size_t(row) >= xSeries_.size())
        return;
    PlotChart& chart = ui_->profilePlot->chart();
    const bool xOn = selected && chart.horizontalAxis(0)->isVisible();
    const bool yOn = selected && chart.horizontalAxis(1)->isVisible();
    PlotSeries*& x = xSeries_[std::size_t(row)];
    PlotSeries*& y = ySeries_[std::size_t(row)];
    if (!x && (xOn || yOn)) {
        // A row's series are made when it is first shown.
        const QString title = model_->dateText(row);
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
    x->setInLegend(xOn);
    y->setInLegend(!xOn && yOn);
}

void DisplacementProfileWindow::showSelectedRows(const QItemSelection& selected,
                                                 const QItemSelection& deselected) {
    if (!loaded_ || model_->rowCount() == 0)
        return;
    // Every row that left the selection is hidden, not only the current one.
    for (const QItemSelectionRange& range : deselected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (!ui_->resultGrid->selectionModel()->isRowSelected(row))
                setProfileVisible(row, false);
    for (const QItemSelectionRange& range : selected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            setProfileVisible(row, true);
}

int DisplacementProfileWindow::axisTag() const {
    if (ui_->yAxisRadio->isChecked())
        return 1;
    return ui_->xyAxesRadio->isChecked() ? 2 : 0;
}

void DisplacementProfileWindow::chooseAxes() {
    applyAxisChoice(axisTag());
}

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
    const QItemSelectionModel* selection = ui_->resultGrid->selectionModel();
    for (int row = 0; row < model_->rowCount(); ++row)
        setProfileVisible(row, selection->isRowSelected(row));
}

void DisplacementProfileWindow::applyDepthRange() {
    PlotAxis* depth = ui_->profilePlot->chart().verticalAxis();
    depth->setMinimum(ui_->depthMinSpin->value());
    depth->setMaximum(ui_->depthMaxSpin->value());
}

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
    showDisplacementRange();
}

void DisplacementProfileWindow::showDisplacementRange() {
    const PlotAxis* axis = chosenDisplacementAxis();
    if (!axis)
        return;
    const QSignalBlocker b1(ui_->displacementMaxSpin), b2(ui_->displacementMinSpin);
    ui_->displacementMaxSpin->setValue(axis->maximum());
    ui_->displacementMinSpin->setValue(axis->minimum());
}

namespace {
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

void DisplacementProfileWindow::applyLimits() {
    context_.settings().values().vLimitX = ui_->xLimitSpin->value();
    context_.settings().values().vLimitY = ui_->yLimitSpin->value();
    xBand_->setRange(ui_->xLimitSpin->value(), -ui_->xLimitSpin->value());
    yBand_->setRange(ui_->yLimitSpin->value(), -ui_->yLimitSpin->value());
    context_.saveLimits(this);
}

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
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const ProfileWorkbookSource source(model_->result());
    QProgressBar* bar = context_.statusBar().progressBar();
    const WorkbookResult written = writeWorkbook(path, sheet, source, [bar](qint64 done, qint64 total) {
        if (bar && total > 0)
            bar->setValue(int(done * 100 / total));
        return true;
    });
    if (bar)
        bar->setValue(0);
    QGuiApplication::restoreOverrideCursor();
    if (written.written())
        context_.dialogs().message(this, kSaved);
    else if (written.outcome == WorkbookResult::Outcome::Failed)
        context_.dialogs().error(this, written.message);
}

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

void DisplacementProfileWindow::exportChartPicture() {
    withoutLimitBands([this] { exportChart(*ui_->profilePlot, context_.dialogs()); });
}
