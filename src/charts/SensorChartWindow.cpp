/*
 * Runs the sensor chart window: a tree of areas, positions, types and sensors whose ticks decide
 * which channel series a time chart draws, with fields for the value and time ranges, the
 * alarm-limit band, point options and series colours. Opening reads each area table's field list
 * on a worker task, then builds the channel table and one hidden series per data column. Ticking a
 * leaf adds its channels to readPlan_; a zero-interval single-shot timer starts a read task, one
 * at a time, and showHeldSeries draws what has been read. The fields, the zoom buttons and the
 * chart's own zoom and pan keep each other in step through setValueRange, applyValueRange and
 * applyTimeSpan.
 */
#include "charts/SensorChartWindow.h"

#include "charts/ChartLogic.h"
#include "charts/SensorTreeLayout.h"
#include "client/ClientContext.h"
#include "client/LevelDialog.h"
#include "client/ServerMessages.h"
#include "client/ServerSession.h"
#include "data/DatabaseError.h"
#include "data/ReadingQueries.h"
#include "data/SensorCode.h"
#include "data/SqlDialect.h"
#include "data/WorkerConnections.h"
#include "levels/AlarmLevels.h"
#include "levels/Freshness.h"
#include "plot/PlotTime.h"
#include "ui/BusyIndicator.h"
#include "ui/UserDialogs.h"
#include "ui/WindowPlacement.h"
#include "ui_SensorChartWindow.h"
#include "work/TaskErrors.h"
#include "work/TaskRunner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <set>

namespace {

// Shown when opening could not read the field lists or build the tree from them.
const QString kWrongConnection = QStringLiteral("데이터 베이스연결이 잘못 되었습니다.");
// Status panel 1 (otherwise unused) tells up to when the ticked channels have readings; panels 2 and 3
// follow the tree's current node.

// Restores the cursor however the work ends.
struct BusyCursor {
    // Used in fillChannelTable, so the wait cursor is also restored when the work ends by an
    // exception.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// The tree and chart are built before connectSignals, which connects to limitBand_ (made in
// setUpChart) and to reading_; the tasks only start from start().
SensorChartWindow::SensorChartWindow(ClientContext& context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::SensorChartWindow>()),
      iniPath_(context.chartSettingsPath()) {
    ui_->setupUi(this);
    ui_->seriesColorSelector->setDialogs(&context_.dialogs());
    setAttribute(Qt::WA_DeleteOnClose);
    // The "tag" property lets applyValueRange tell, through sender(), the maximum spin (2) from
    // the minimum spin (1).
    ui_->valueMinSpin->setProperty("tag", 1);
    ui_->valueMaxSpin->setProperty("tag", 2);
    buildTree();
    setUpChart();
    reading_ = new TaskRunner(QStringLiteral("챠트 읽기"), this);
    // Parented to the window, so it lives as long as the window and needs no field.
    new BusyIndicator(*reading_, this, context_.statusBar().progressBar());
    // Single-shot with interval 0: several read requests within one pass of the event loop start
    // only one startRead.
    readTimer_.setSingleShot(true);
    readTimer_.setInterval(0);
    connect(&readTimer_, &QTimer::timeout, this, &SensorChartWindow::startRead);
    connectSignals();
}

SensorChartWindow::~SensorChartWindow() = default;

// Builds the fixed tree from sensorTreeLayout, which must list each node after its parent: a node
// of depth d hangs under the last item seen at depth d - 1, and lastAtDepth holds that item for
// depths 0 to 3. Each item keeps its layout index as UserRole data, the same index as in nodes_
// and lastStates_.
void SensorChartWindow::buildTree() {
    QTreeWidget* tree = ui_->sensorTree;
    const auto& layout = sensorTreeLayout();
    std::vector<QTreeWidgetItem*> lastAtDepth(4, nullptr);
    for (int i = 0; i < int(layout.size()); ++i) {
        const SensorTreeNode& n = layout[std::size_t(i)];
        auto* item = n.depth == 0 ? new QTreeWidgetItem(tree)
                                  : new QTreeWidgetItem(lastAtDepth[std::size_t(n.depth - 1)]);
        item->setText(0, n.text);
        item->setData(0, Qt::UserRole, i);
        if (n.checkable) {
            // Nodes above depth 3 follow their children's ticks automatically; depth-3 leaves are
            // plain check boxes.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                           (n.depth < 3 ? Qt::ItemIsAutoTristate : Qt::ItemFlags()));
            item->setCheckState(0, Qt::Unchecked);
        } else {
            // Without ItemIsEnabled these nodes draw as disabled, and filterByType skips them
            // because it tests that flag.
            item->setFlags(Qt::ItemIsSelectable);
        }
        lastAtDepth[std::size_t(n.depth)] = item;
        nodes_.push_back(item);
        // -1 for nodes without a check box: it never equals a check state.
        lastStates_.push_back(n.checkable ? int(Qt::Unchecked) : -1);
    }
}

void SensorChartWindow::setUpChart() {
    PlotChart& chart = ui_->chart->chart();
    // The background is given as an INI colour number (R + 256 G + 65536 B).
    chart.setBackgroundColor(ChartLogic::colorFromNumber(16119543));
    chart.setTitle(QStringLiteral("기간별"));
    QFont titleFont = chart.titleFont();
    titleFont.setBold(true);
    chart.setTitleFont(titleFont);
    chart.setTitleColor(Qt::black);
    // A time chart is wide: a landscape page, filled within its margins, gives its hours room.
    chart.setPrintMargins(QMarginsF(15, 8, 15, 8), false);
    chart.setPrintOrientation(QPageLayout::Landscape);

    PlotAxis* bottom = chart.horizontalAxis(0);
    // The time axis starts automatic, so applyTimeSpan and the time zoom buttons leave it alone
    // while it stays automatic.
    bottom->setScale(AxisScale::DateTime);
    bottom->setLabelFormat(QStringLiteral("MM-dd hh:mm:ss"), true);
    bottom->setTickLength(6);
    bottom->setTitle(QStringLiteral("Time"));
    bottom->setAutomatic(true);
    // Zoomed in below a minute the field shows 0 minutes; the unit beside it then gives the seconds.
    connect(bottom, &PlotAxis::changed, this, [this, bottom] {
        const QString seconds = ChartLogic::shortSpanText({bottom->minimum(), bottom->maximum()});
        ui_->timeSpanUnitLabel->setText(seconds.isEmpty() ? QStringLiteral("분")
                                                          : QStringLiteral("분 (%1)").arg(seconds));
    });

    PlotAxis* left = chart.verticalAxis();
    // The value axis is set by hand from the start: -25 to 25 until the start settings or a type's
    // values replace it.
    left->setAutomatic(false);
    left->setRange(-25, 25);
    left->setLineColor(Qt::red);
    left->setTitle(QStringLiteral("Value"));

    PlotLegend* legend = chart.legend();
    legend->setTitle(QStringLiteral("List"));
    legend->setTextColor(ChartLogic::colorFromNumber(6553600));
    legend->setScrollBarAlwaysVisible(true);

    // The draggable limit band sits on the value axis, drawn from +limit to -limit; the ±2.5 here
    // is replaced in applyStartSettings.
    limitBand_ = chart.addBand(left);
    limitBand_->setFillColor(QColor(255, 0, 0, 13));
    limitBand_->setEdgeColor(Qt::red);
    limitBand_->setRange(2.5, -2.5);
    // Every tip the chart shows goes through markTipText, which adds the unit and the series'
    // latest reading.
    chart.setTipFormatter(
        [this](const PlotSeries& series, double x, double y) { return markTipText(series, x, y); });

    // Added in code to the alarm-limit group's layout, spanning both columns of row 2.
    auto* levels = new QPushButton(QStringLiteral("경보 수준..."), ui_->alarmLimitGroup);
    levels->setObjectName(QStringLiteral("editLevelsButton"));
    ui_->limitLayout->addWidget(levels, 2, 0, 1, 2);
    connect(levels, &QPushButton::clicked, this, &SensorChartWindow::editLevels);
}

// Only the bands in use; inactive ones are kept in levelBands_ for reuse.
QList<ColorBand*> SensorChartWindow::levelLines() const {
    QList<ColorBand*> active;
    for (ColorBand* band : levelBands_)
        if (band->isActive())
            active << band;
    return active;
}

// Draws one pair of lines at +level and -level for each distinct level of the shown series. An
// alert and an alarm at the same value both stay, since the flag differs in the set. Bands are
// reused in the set's order, new ones are added only when there are more levels than bands, and
// the rest are switched off rather than removed.
void SensorChartWindow::showLevelLines() {
    // Distinct levels of the shown series; several channels of one type share theirs.
    std::set<std::pair<double, bool>> wanted; // (level, is alarm)
    const LevelSettings& settings = context_.levelSettings(this);
    for (const auto& areaSlots : areaSeries_) {
        for (const PlotSeries* series : areaSlots) {
            if (!series || !series->isActive())
                continue;
            const QString code = series->objectName();
            const int type = sensorTypeOf(code).value_or(0);
            // NaN stands for a type the catalogue does not know, or a catalogue that could not be
            // read.
            double limit = std::numeric_limits<double>::quiet_NaN();
            try {
                if (const auto row = context_.session().catalogue().sensorTypeById(type))
                    limit = row->limit;
            } catch (const DatabaseError&) {
                // Without the catalogue only the levels the user set are drawn.
            }
            const ChannelLevels levels = settings.levels.levelsOf(code, type, limit);
            // Levels that isLevel refuses draw no line.
            if (isLevel(levels.alert))
                wanted.insert({levels.alert, false});
            if (isLevel(levels.alarm))
                wanted.insert({levels.alarm, true});
        }
    }
    // Counts the bands handed out so far, in levelBands_ order.
    std::size_t used = 0;
    for (const auto& [level, alarm] : wanted) {
        if (used == levelBands_.size()) {
            ColorBand* band = ui_->chart->chart().addBand(ui_->chart->chart().verticalAxis());
            band->setFillColor(Qt::transparent);
            // Level lines cannot be dragged; only limitBand_ moves with the mouse.
            band->setEdgesDraggable(false);
            levelBands_.push_back(band);
        }
        ColorBand* band = levelBands_[used++];
        // Dark red and a lighter amber read apart in grey print too; solid and dashed strokes, and the
        // level written on each line, tell them from each other and from the dotted, draggable limit band.
        band->setObjectName(alarm ? QStringLiteral("alarmLevelLine") : QStringLiteral("alertLevelLine"));
        band->setEdgeColor(alarm ? QColor(0xA3, 0x00, 0x1B) : QColor(0xC0, 0x7A, 0x00));
        band->setEdgeStroke(alarm ? Qt::SolidLine : Qt::DashLine, 2);
        const QString name = alarm ? QStringLiteral("경보") : QStringLiteral("주의");
        // A level of 200 puts "경보 200" on the upper edge and "경보 -200" on the lower one.
        band->setEdgeLabels(ChartLogic::levelLineText(name, level), ChartLogic::levelLineText(name, -level));
        band->setRange(level, -level);
        band->setActive(true);
    }
    // Bands left over from an earlier, longer set of levels are hidden.
    for (; used < levelBands_.size(); ++used)
        levelBands_[used]->setActive(false);
    ui_->chart->update();
}

void SensorChartWindow::editLevels() {
    ::editLevels(context_, this, currentSensorCode_);
}

// Wires the tree, fields, buttons, chart and tasks to the window's handlers; it needs limitBand_
// and reading_ to exist.
void SensorChartWindow::connectSignals() {
    // itemChanged also fires for text changes and for parents recomputed by auto-tristate;
    // onItemChanged acts only on a real change of check state.
    connect(ui_->sensorTree, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { onItemChanged(item); });
    connect(ui_->sensorTree, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem* item, int) { showNodeInfo(item); });
    connect(ui_->sensorTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { showCurrentNodeInStatusBar(item); });
    connect(ui_->typeFilterCombo, &QComboBox::activated, this, &SensorChartWindow::filterByType);
    connect(ui_->typeSettingsCombo, &QComboBox::activated, this, &SensorChartWindow::applyTypeSettings);
    connect(ui_->showPeriodButton, &QPushButton::clicked, this, &SensorChartWindow::showPeriod);
    connect(ui_->showAllButton, &QPushButton::clicked, this, &SensorChartWindow::showWholeHistory);
    connect(ui_->valueMinSpin, &QDoubleSpinBox::valueChanged, this, &SensorChartWindow::applyValueRange);
    connect(ui_->valueMaxSpin, &QDoubleSpinBox::valueChanged, this, &SensorChartWindow::applyValueRange);
    connect(ui_->timeSpanSpin, &QSpinBox::valueChanged, this, &SensorChartWindow::applyTimeSpan);
    connect(ui_->zoomOutValueAxisButton, &QPushButton::clicked, this, &SensorChartWindow::zoomOutValueAxis);
    connect(ui_->zoomInValueAxisButton, &QPushButton::clicked, this, &SensorChartWindow::zoomInValueAxis);
    connect(ui_->zoomOutTimeAxisButton, &QPushButton::clicked, this, &SensorChartWindow::zoomOutTimeAxis);
    connect(ui_->zoomInTimeAxisButton, &QPushButton::clicked, this, &SensorChartWindow::zoomInTimeAxis);
    connect(ui_->chart, &PlotWidget::zoomed, this, &SensorChartWindow::followChartZoom);
    connect(ui_->chart, &PlotWidget::zoomUndone, this, &SensorChartWindow::followChartZoom);
    connect(ui_->chart, &PlotWidget::panned, this, &SensorChartWindow::followChartPan);
    connect(ui_->applyAlarmLimitButton, &QPushButton::clicked, this, &SensorChartWindow::applyAlarmLimit);
    connect(limitBand_, &ColorBand::resized, this, &SensorChartWindow::applyDraggedLimit);
    connect(&context_.levelBook(), &LevelBook::changed, this, &SensorChartWindow::showLevelLines);
    connect(ui_->applyPointOptionsButton, &QPushButton::clicked, this, &SensorChartWindow::applyPointOptions);
    connect(ui_->printChartButton, &QPushButton::clicked, this, &SensorChartWindow::printChart);
    connect(ui_->seriesColorSelector, &ColorSelector::colorSelected, this,
            &SensorChartWindow::applySeriesColor);
    // The filter only watches for the mouse leaving the tree.
    ui_->sensorTree->installEventFilter(this);
    connect(ui_->chart->chart().verticalAxis(), &PlotAxis::rangeRefused, this,
            [this](const QString& text) { context_.dialogs().error(this, text); });
    // On a failed read: drop what failed, tell the user, then start the reads still wanted.
    connect(reading_, &TaskRunner::failed, this, [this](const TaskError& error) {
        dropFailedRead();
        context_.dialogs().error(this, error.text);
        requestMissingReadings();
    });
}

// "Connected" here means the server state only, not that any catalogue table is readable.
bool SensorChartWindow::dbConnected() const {
    return context_.serverState() == ServerState::Connected;
}

// The captions from the root down, each ended by a backslash: area "A", position "P1" and sensor
// "S" give "A\P1\S\". Top-level captions are the area names from loadAreaNames, so the paths
// depend on that having run first.
QString SensorChartWindow::nodePath(int index) const {
    QStringList parts;
    for (QTreeWidgetItem* item = nodes_[std::size_t(index)]; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(u'\\') + u'\\';
}

// What opening the window reads from the server, read off the window thread.
struct ChartOpeningReads {
    bool connected = false; // the readings connection is there: the window is built from the site
    // Every area table's field list; none when it or a catalogue table the tree needs could not be read.
    std::optional<QList<QStringList>> areaFields;
    QString failure; // why the field lists could not be read, as the user reads it
};

namespace {

// One table name per area index in order, so the field lists that come back line up with area
// indexes in takeAreaFields.
QStringList areaTableNames() {
    QStringList tables;
    for (int a = 0; a < kAreaCount; ++a)
        tables << areaTableName(areaLetter(a));
    return tables;
}

// Whether the catalogue holds every table that turns a tree path into a sensor code and fills the type
// lists.
bool holdsTreeLookups(const SiteCatalogue& catalogue) {
    // All four lookup tables must be there; any missing one skips the read.
    const SiteCatalogue::Tables& tables = catalogue.tables();
    return tables.areas && tables.types && tables.positions && tables.names;
}

// Reads on the task's own connection the field lists of all areas in one request (the readings are
// fetched when a series is first shown).
ChartOpeningReads readOpening(const WorkerConnections& connections, ChartOpeningReads reads,
                              const SqlDialect& dialect) {
    // On an error areaFields stays empty and failure keeps the reason for finishStart.
    try {
        reads.areaFields = ReadingQueries::tableFieldsOfAll(connections.connection(DbConnection::Data),
                                                            dialect, areaTableNames());
    } catch (const DatabaseError& error) {
        // Told as a wrong connection when the reads are in, with what went wrong below.
        reads.failure = error.text;
    }
    // reads.connected comes back as it went in; only areaFields or failure change.
    return reads;
}

} // namespace

// Returns false only when the area names could not be read; every other outcome, including a
// failed field-list read, builds the window with what it has. The size is set first so the window
// opens at its design size whatever follows.
bool SensorChartWindow::start() {
    applyDesignSize();
    ServerSession& session = context_.session();
    // A session the user closed is not reopened behind his back: the tree keeps its design captions.
    // Before any login the catalogue answers that nothing is connected, and that is reported.
    if (context_.serverState() != ServerState::Disconnected) {
        try {
            loadAreaNames();
        } catch (const DatabaseError& e) {
            context_.dialogs().error(this, e.text);
            return false;
        }
    }
    ChartOpeningReads reads;
    reads.connected = dbConnected();
    // Not connected, or connected without the tree's lookup tables: finished at once, with no
    // task. In the second case areaFields stays empty and failure empty, so finishStart shows
    // kWrongConnection alone.
    if (!reads.connected || !holdsTreeLookups(session.catalogue()))
        return finishStart(reads);
    // The task gets the dialect and the connections by value in its capture rather than reaching
    // the session from the worker thread.
    const std::shared_ptr<const SqlDialect> dialect = session.dialect().copy();
    reading_->run([reads, dialect, connections = WorkerConnections(session)](
                      TaskControl&) { return readOpening(connections, reads, *dialect); },
                  [this](const ChartOpeningReads& read) { finishStart(read); });
    return true;
}

// Connected but without field lists is turned into a DatabaseError so it shares the message path
// with errors from buildFromDatabase. Not connected is a separate message.
bool SensorChartWindow::finishStart(const ChartOpeningReads& reads) {
    if (reads.connected) {
        try {
            if (!reads.areaFields)
                throw DatabaseError(reads.failure);
            // buildFromDatabase can throw too, for a column whose code has no sensor type; it ends
            // up in the same message.
            buildFromDatabase(*reads.areaFields);
        } catch (const DatabaseError& error) {
            context_.dialogs().message(this, error.text.isEmpty()
                                                 ? kWrongConnection
                                                 : kWrongConnection + QStringLiteral("\n\n") + error.text);
        }
    } else {
        context_.dialogs().message(this, ServerMessages::kSystemDatabaseNotConnected);
    }
    // Runs whether opening succeeded or not.
    applyStartSettings();
    return true;
}

// The period fields show the last seven days up to today, and the limit comes from the shared
// settings.
void SensorChartWindow::applyStartSettings() {
    const QDate today = QDate::currentDate();
    ui_->startDateEdit->setDate(today.addDays(-7));
    ui_->endDateEdit->setDate(today);
    ui_->alarmLimitSpin->setValue(context_.settings().values().limit);
    limitBand_->setRange(ui_->alarmLimitSpin->value(), -ui_->alarmLimitSpin->value());
    // Called without a sender, applyValueRange runs both its minimum and maximum halves and so
    // puts the axis on both fields.
    applyValueRange(ui_->valueMinSpin->value());
    applyTimeSpan(ui_->timeSpanSpin->value());
}

// Order matters: createSeries writes each channel row's seriesIndex, so the channel table must be
// filled first. fillTypeLists runs last and applies the first type's settings, so its values
// replace the INI range and span just set.
void SensorChartWindow::buildFromDatabase(const QList<QStringList>& areaFields) {
    takeAreaFields(areaFields);
    channels_.clear();
    fillChannelTable();
    createSeries();
    const PlotAxis* left = ui_->chart->chart().verticalAxis();
    // The axis' current ends are the fallbacks for unreadable INI values.
    const ChartRange range = loadChartRange(iniPath_, left->minimum(), left->maximum());
    setValueRange(range.vMin, range.vMax);
    ui_->timeSpanSpin->setValue(range.mTime);
    fillTypeLists();
}

// Both combos are filled from sensorTypes_, so a combo index is also a sensorTypes_ index. With no
// types both show nothing and applyTypeSettings gets -1.
void SensorChartWindow::fillTypeLists() {
    sensorTypes_ = chartSensorTypes(context_.session().catalogue());
    for (const SensorTypeRow& t : sensorTypes_) {
        ui_->typeFilterCombo->addItem(t.type);
        ui_->typeSettingsCombo->addItem(t.type);
    }
    ui_->typeFilterCombo->setCurrentIndex(sensorTypes_.empty() ? -1 : 0);
    ui_->typeSettingsCombo->setCurrentIndex(sensorTypes_.empty() ? -1 : 0);
    applyTypeSettings(ui_->typeSettingsCombo->currentIndex());
}

void SensorChartWindow::loadAreaNames() {
    std::map<QString, QString> names; // by ID, ascending; the first row of an ID names it
    for (const AreaRow& area : context_.session().catalogue().areas())
        names.emplace(area.id, area.name);
    for (int k = 0; k < ui_->sensorTree->topLevelItemCount(); ++k) {
        // Top-level item k is matched by the letter of area k; items with no matching ID keep
        // their design caption.
        const auto found = names.find(areaLetter(k));
        if (found != names.end())
            ui_->sensorTree->topLevelItem(k)->setText(0, found->second);
    }
}

// Sets currentSensorCode_ as a side effect: the built code, or an empty one when the path does not
// resolve.
bool SensorChartWindow::selectSensorCode(const QString& path) {
    const std::optional<QString> code = buildSensorCode(context_.session().catalogue(), path);
    currentSensorCode_ = code.value_or(QString());
    return code.has_value();
}

// Adds channel rows for every leaf whose path resolves to a sensor code, one row per channel code,
// all pointing to the same tree node; a type-8 leaf gives four rows. currentSensorCode_ ends as
// the last code added.
void SensorChartWindow::fillChannelTable() {
    BusyCursor busy;
    for (int i = 0; i < kSensorTreeNodeCount; ++i) {
        if (nodes_[std::size_t(i)]->childCount() != 0 || !selectSensorCode(nodePath(i)))
            continue;
        const int type = sensorTypeOf(currentSensorCode_).value_or(0);
        for (const QString& code : ChartLogic::leafChannelCodes(currentSensorCode_, type)) {
            channels_.append(i, code);
            currentSensorCode_ = code;
        }
    }
}

void SensorChartWindow::applyDesignSize() {
    placeInsideMdiArea(this, QSize(960, 650));
}

// fields.value(a) gives an empty list for an area the reply has no entry for; such an area gets no
// series.
void SensorChartWindow::takeAreaFields(const QList<QStringList>& fields) {
    for (int a = 0; a < kAreaCount; ++a)
        areaFields_[std::size_t(a)] = fields.value(a);
}

// Makes one hidden series per data column of each area table, skipping column 0: five fields give
// four slots, 0 to 3, for columns 1 to 4. Slots stay null for types without series. All series
// share one SeriesColors, written once at the end.
void SensorChartWindow::createSeries() {
    PlotChart& chart = ui_->chart->chart();
    SeriesColors colors(iniPath_);
    for (int a = 0; a < kAreaCount; ++a) {
        const QString letter = areaLetter(a);
        const QStringList& fields = areaFields_[std::size_t(a)];
        const int n = std::max<int>(0, int(fields.size()) - 1);
        auto& areaSlots = areaSeries_[std::size_t(a)];
        areaSlots.assign(std::size_t(n), nullptr);
        for (int j = 0; j < n; ++j) {
            const QString code = fields[j + 1];
            const std::optional<int> type = sensorTypeOf(code);
            if (!type)
                throw DatabaseError(QStringLiteral("Area_%1: %2").arg(letter, code));
            if (!ChartLogic::hasSeries(*type))
                continue;
            PlotSeries* series = chart.addSeries(SeriesKind::Time);
            series->setLineWidth(2);
            series->setMarkersVisible(true);
            series->setMarkerSize(QSize(4, 4));
            // Marker shapes follow the area, cycling after eight areas.
            series->setMarkerShape(MarkerShape(a % 8));
            // Series start hidden and out of the legend until their readings arrive.
            series->setActive(false);
            series->setInLegend(false);
            const int row = channels_.findCode(code);
            // seriesIndex is the slot index in areaSeries_ for this area, which seriesOf and the
            // colour and point handlers rely on.
            if (row >= 0)
                channels_.row(row).seriesIndex = j;
            series->setColor(colors.colorFor(letter, code));
            series->setTitle(code);
            series->setObjectName(code);
            areaSlots[std::size_t(j)] = series;
        }
    }
    QString error;
    if (!colors.save(&error))
        context_.dialogs().error(this, error);
}

// lastStates_ holds the last state acted on, so repeated signals for the same state do nothing.
void SensorChartWindow::onItemChanged(QTreeWidgetItem* item) {
    const int index = item->data(0, Qt::UserRole).toInt();
    const Qt::CheckState state = item->checkState(0);
    if (lastStates_[std::size_t(index)] == int(state))
        return;
    lastStates_[std::size_t(index)] = int(state);
    applyNodeCheckState(item, state);
}

// A leaf shows or hides all its channels; only Qt::Checked shows. Middle nodes do nothing here,
// since auto-tristate changes their children, each of which sends its own itemChanged. Unticking
// an area node forgets the readings of the area of currentSensorCode_. Nothing happens while not
// connected.
void SensorChartWindow::applyNodeCheckState(QTreeWidgetItem* node, Qt::CheckState newState) {
    if (!dbConnected())
        return;
    if (node->childCount() == 0) {
        const int row = channels_.findNode(node->data(0, Qt::UserRole).toInt());
        // A leaf with no channel row (its path did not resolve) has nothing to show.
        if (row < 0)
            return;
        currentSensorCode_ = channels_.rows()[std::size_t(row)].sensorCode;
        const int area = areaOfCode(currentSensorCode_);
        if (area < 0)
            return;
        const int type = sensorTypeOf(currentSensorCode_).value_or(0);
        const QStringList codes = ChartLogic::leafChannelCodes(currentSensorCode_, type);
        showChannels(area, codes, newState == Qt::Checked);
        showLevelLines();
        // The handler leaves the last channel it reached as the current code.
        if (type == SensorType::LoadCell)
            currentSensorCode_ = ChartLogic::withChannel(currentSensorCode_, 3);
        else if (codes.size() == 2)
            currentSensorCode_ = ChartLogic::withChannel(currentSensorCode_, 1);
    } else if (!node->parent() && newState == Qt::Unchecked) {
        // The area's readings are read afresh the next time one of its series is shown.
        const int area = areaOfCode(currentSensorCode_);
        if (area >= 0)
            readPlan_.forgetArea(area);
    }
    // Runs after every handled change, so the status bar follows ticks and unticks alike.
    showLatestReadingTime();
}

// Scans the last readable time of every active series; NaN starts the scan, and !(t <= latest) is
// true against NaN, so the first time found is taken. Last times 100 and 250 give 250. No active
// series leaves the panel empty.
void SensorChartWindow::showLatestReadingTime() {
    double latest = std::numeric_limits<double>::quiet_NaN();
    for (const auto& areaSlots : areaSeries_)
        for (const PlotSeries* s : areaSlots) {
            if (!s || !s->isActive())
                continue;
            // Times are in order with any missing ones first: the last readable one is the latest.
            const auto& times = s->keys();
            const auto last =
                std::find_if(times.rbegin(), times.rend(), [](double t) { return !std::isnan(t); });
            if (last != times.rend() && !(*last <= latest))
                latest = *last;
        }
    context_.statusBar().showLatestReadingTime(std::isnan(latest) ? QString()
                                                                  : dateTimeText(wallClockOf(latest)));
}

// A request waiting on the timer counts as reading too.
bool SensorChartWindow::isReading() const {
    return readTimer_.isActive() || reading_->isBusy();
}

// Null when the code has no channel row, its slot index is out of range, or the slot is null
// because the type has no series. area must be a valid area index.
PlotSeries* SensorChartWindow::seriesOf(int area, const QString& code) const {
    const int row = channels_.findCode(code);
    if (row < 0)
        return nullptr;
    const auto& areaSlots = areaSeries_[std::size_t(area)];
    const int s = channels_.rows()[std::size_t(row)].seriesIndex;
    return (s >= 0 && s < int(areaSlots.size())) ? areaSlots[std::size_t(s)] : nullptr;
}

// Showing only records the wish; the series turns on in showHeldSeries once its readings are held.
// Hiding acts at once and keeps the series' data.
void SensorChartWindow::showChannels(int area, const QStringList& codes, bool show) {
    for (const QString& code : codes) {
        PlotSeries* series = seriesOf(area, code);
        if (!series)
            continue;
        if (show) {
            readPlan_.want(area, code);
        } else {
            readPlan_.unwant(area, code);
            series->setActive(false);
            series->setInLegend(false);
        }
    }
    if (show) {
        showHeldSeries();
        requestMissingReadings();
    }
}

// Turns on every wanted series whose readings are held and which is not already active, so a shown
// series is not given its data again.
void SensorChartWindow::showHeldSeries() {
    for (int area = 0; area < kAreaCount; ++area) {
        const QString letter = areaLetter(area);
        for (const QString& code : readPlan_.wanted(area)) {
            PlotSeries* series = seriesOf(area, code);
            if (!series || series->isActive() || !readPlan_.readings().holds(letter, code))
                continue;
            const ChannelReadings::Column column = readPlan_.readings().column(letter, code);
            // Series read by the task come with their search structures built off the window thread.
            if (column.series)
                series->setData(column.series);
            else
                series->setData(column.times, column.values);
            // The plot layer draws series titles in the legend: the title carries the legend text.
            series->setTitle(channelLegendText(context_.session().catalogue(), code));
            // Active and in the legend together; every hide path clears both.
            series->setActive(true);
            series->setInLegend(true);
        }
    }
}

// While a task runs nothing starts; takeReadings and the failure handler call this again when it
// ends.
void SensorChartWindow::requestMissingReadings() {
    if (reading_->isBusy())
        return;
    if (readPlan_.hasMissing())
        readTimer_.start();
}

// Checked again because the timer can fire after a task has already started.
void SensorChartWindow::startRead() {
    if (reading_->isBusy())
        return;
    const std::vector<ChannelReadings::AreaRead> reads = readPlan_.startReads(context_.session().dialect());
    // Nothing to read: the timer fired for wishes that are already met.
    if (reads.empty())
        return;
    reading_->run(
        [reads, connections = WorkerConnections(context_.session())](TaskControl& task) {
            return ChannelReadTask::run(task, connections.connection(DbConnection::Data), reads);
        },
        [this](std::vector<ChannelReadTask::AreaResult> results) { takeReadings(std::move(results)); });
}

// The results are stored, then shown, then the status time and level lines are updated for the
// newly shown series, and only then are the next missing readings requested.
void SensorChartWindow::takeReadings(std::vector<ChannelReadTask::AreaResult> results) {
    readPlan_.finishReads(std::move(results));
    showHeldSeries();
    showLatestReadingTime();
    showLevelLines();
    requestMissingReadings();
}

void SensorChartWindow::dropFailedRead() {
    // The ticks whose read failed stay without their series (as a failed read always left them); the
    // others still wanted are read next.
    readPlan_.dropFailedReads();
}

// Acts only for the tree's current item. Nodes with children or without a check box show their
// caption and a black colour; a leaf shows its sensor code and its series' colour. setColor on the
// selector emits nothing, so no colour is applied.
void SensorChartWindow::showNodeInfo(QTreeWidgetItem* node) {
    if (!dbConnected() || !node || node != ui_->sensorTree->currentItem())
        return;
    const int index = node->data(0, Qt::UserRole).toInt();
    if (node->childCount() != 0 || !sensorTreeLayout()[std::size_t(index)].checkable) {
        ui_->sensorCodeLabel->setText(node->text(0));
        ui_->seriesColorSelector->setColor(Qt::black);
        return;
    }
    const int row = channels_.findNode(index);
    if (row < 0)
        return;
    const ChannelRow& channel = channels_.rows()[std::size_t(row)];
    currentSensorCode_ = channel.sensorCode;
    ui_->sensorCodeLabel->setText(currentSensorCode_);
    const int area = areaOfCode(currentSensorCode_);
    if (area >= 0 && channel.seriesIndex >= 0 &&
        areaSeries_[std::size_t(area)][std::size_t(channel.seriesIndex)])
        ui_->seriesColorSelector->setColor(
            areaSeries_[std::size_t(area)][std::size_t(channel.seriesIndex)]->color());
}

// A caption "P-01" at layout index 42 shows as "P-01  42".
void SensorChartWindow::showCurrentNodeInStatusBar(QTreeWidgetItem* node) {
    if (!node)
        return;
    // The node's place among its siblings has no panel to go to (the panel beside the latest reading is
    // the progress bar), so the node is shown with its index in the tree alone.
    context_.statusBar().showSelectedNode(node->text(0) +
                                          QStringLiteral("  %1").arg(node->data(0, Qt::UserRole).toInt()));
}

// The blocker keeps itemChanged from firing, so no series is hidden and no read started here;
// lastStates_ is reset too, so the next real tick counts as a change.
void SensorChartWindow::uncheckAllSilently() {
    const QSignalBlocker blocker(ui_->sensorTree);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (!sensorTreeLayout()[i].checkable)
            continue;
        nodes_[i]->setCheckState(0, Qt::Unchecked);
        lastStates_[i] = int(Qt::Unchecked);
    }
    // With the tree's signals blocked the view is not told of every changed mark (the marks of area,
    // position and type rows follow from their sensors): repaint all rows, or old ticks stay on screen.
    ui_->sensorTree->viewport()->update();
}

// Both combos end on the same type. Since uncheckAllSilently blocked the tree's signals, each
// enabled checkable node is unticked through applyNodeCheckState directly, which hides the series.
// Then the tree is collapsed and every node captioned with the type is expanded with its parent
// and grandparent.
void SensorChartWindow::filterByType(int index) {
    ui_->typeSettingsCombo->setCurrentIndex(index);
    applyTypeSettings(index);
    uncheckAllSilently();
    for (QTreeWidgetItem* item : nodes_)
        if (item->flags().testFlag(Qt::ItemIsEnabled) && item->flags().testFlag(Qt::ItemIsUserCheckable))
            applyNodeCheckState(item, Qt::Unchecked);
    ui_->sensorTree->collapseAll();
    const QString typeName = ui_->typeFilterCombo->currentText();
    for (QTreeWidgetItem* item : nodes_) {
        if (item->text(0) != typeName)
            continue;
        ui_->sensorTree->expandRecursively(ui_->sensorTree->indexFromItem(item));
        if (QTreeWidgetItem* parent = item->parent()) {
            if (parent->parent())
                parent->parent()->setExpanded(true);
            parent->setExpanded(true);
        }
    }
}

// An out-of-range index becomes -1 and a default SensorTypeRow. The type's values go into the
// fields, whose change signals move the axes; the limit is saved and point options applied as
// well.
void SensorChartWindow::applyTypeSettings(int index) {
    currentType_ = (index >= 0 && index < int(sensorTypes_.size())) ? index : -1;
    const SensorTypeRow type = currentType_ >= 0 ? sensorTypes_[currentType_] : SensorTypeRow{};
    setValueRange(type.vMin, type.vMax);
    ui_->timeSpanSpin->setValue(type.mTime);
    ui_->alarmLimitSpin->setValue(type.limit);
    const ChartLogic::PointOptions points = ChartLogic::pointOptions(type.etc);
    ui_->showPointsCheck->setChecked(points.visible);
    ui_->pointSizeSpin->setValue(points.size);
    // A unit "mm" gives "Value(mm)"; no unit gives "Value()".
    ui_->chart->chart().verticalAxis()->setTitle(QStringLiteral("Value(") + type.unit + QStringLiteral(")"));
    applyAlarmLimit();
    applyPointOptions();
}

// Data is cleared as well as hidden, so a new period never shows readings of the old one.
void SensorChartWindow::hideAllSeries() {
    for (auto& areaSlots : areaSeries_)
        for (PlotSeries* s : areaSlots)
            if (s) {
                s->setActive(false);
                s->setInLegend(false);
                s->setData(std::vector<double>{}, std::vector<double>{});
            }
    showLevelLines();
}

// Stops the timer and cancels the task before dropping the wishes, so no read of the old period is
// taken afterwards. Not connected, it stops there with the series left as they are. An empty days
// means the whole history.
void SensorChartWindow::loadPeriod(std::optional<std::pair<QDate, QDate>> days) {
    // Reads for the period left are of no use any more.
    readTimer_.stop();
    reading_->cancel();
    readPlan_.clearWanted();
    if (!dbConnected())
        return;
    uncheckAllSilently();
    hideAllSeries();
    readPlan_.readings().setPeriod(days);
    showLatestReadingTime();
}

void SensorChartWindow::showPeriod() {
    loadPeriod(std::make_pair(ui_->startDateEdit->date(), ui_->endDateEdit->date()));
}

void SensorChartWindow::showWholeHistory() {
    loadPeriod(std::nullopt);
}

// With the fields at -24 and 24 and a wanted 30 to 60, 30 is above 24, so the maximum goes first;
// setting the minimum first would clamp it to the old maximum, 24.
void SensorChartWindow::setValueRange(double minimum, double maximum) {
    // Set the end first that would otherwise be clamped by the other's old value.
    if (minimum > ui_->valueMaxSpin->value()) {
        ui_->valueMaxSpin->setValue(maximum);
        ui_->valueMinSpin->setValue(minimum);
    } else {
        ui_->valueMinSpin->setValue(minimum);
        ui_->valueMaxSpin->setValue(maximum);
    }
}

// The maximum spin (tag 2) runs only the maximum half. The minimum spin runs only the minimum
// half. With no sender, both run. A minimum of 10 against a maximum of 5 becomes 5, and the axis
// gets 5 to 5. Setting a spin here signals again, but the clamped value then stands and nothing
// more changes.
void SensorChartWindow::applyValueRange(double value) {
    PlotAxis* left = ui_->chart->chart().verticalAxis();
    const bool isMaximum = sender() ? sender()->property("tag").toInt() == 2 : false;
    if (!isMaximum) {
        const double v = ChartLogic::clampedMinimum(ui_->valueMinSpin->value(), ui_->valueMaxSpin->value());
        if (v != ui_->valueMinSpin->value())
            ui_->valueMinSpin->setValue(v);
        // std::max keeps the axis from being given a reversed range.
        left->setRange(v, std::max(v, ui_->valueMaxSpin->value()));
        if (sender())
            return;
    }
    const double v = ChartLogic::clampedMaximum(ui_->valueMaxSpin->value(), ui_->valueMinSpin->value());
    if (v != ui_->valueMaxSpin->value())
        ui_->valueMaxSpin->setValue(v);
    left->setRange(std::min(v, ui_->valueMinSpin->value()), v);
    Q_UNUSED(value);
}

void SensorChartWindow::applyTimeSpan(int value) {
    PlotAxis* bottom = ui_->chart->chart().horizontalAxis(0);
    // An automatic time axis takes the span of the readings at the next draw anyway.
    if (bottom->isAutomatic())
        return;
    // Zero minutes stands for a view under a minute; the view stays as it is.
    if (value == 0 && ChartLogic::isUnderAMinute({bottom->minimum(), bottom->maximum()}))
        return;
    // The start stays and the end moves: 60 minutes puts the end 60 × kMsPerMinute after the
    // start.
    bottom->setViewRange(bottom->minimum(), bottom->minimum() + value * kMsPerMinute);
}

// Goes through the fields so the fields, and then the axis, take the new range.
void SensorChartWindow::zoomOutValueAxis() {
    const PlotAxis* left = ui_->chart->chart().verticalAxis();
    const ChartLogic::Range r = AxisRules::widened({left->minimum(), left->maximum()});
    setValueRange(r.minimum, r.maximum);
}

void SensorChartWindow::zoomInValueAxis() {
    const PlotAxis* left = ui_->chart->chart().verticalAxis();
    const ChartLogic::Range r = AxisRules::narrowed({left->minimum(), left->maximum()});
    setValueRange(r.minimum, r.maximum);
}

void SensorChartWindow::zoomOutTimeAxis() {
    zoomTimeAxis(AxisRules::widened);
}

void SensorChartWindow::zoomInTimeAxis() {
    zoomTimeAxis(AxisRules::narrowed);
}

void SensorChartWindow::zoomTimeAxis(AxisRules::Range (*step)(AxisRules::Range)) {
    PlotAxis* bottom = ui_->chart->chart().horizontalAxis(0);
    if (bottom->isAutomatic())
        return;
    const AxisRules::Range r = step({bottom->minimum(), bottom->maximum()});
    bottom->setViewRange(r.minimum, r.maximum);
    ui_->timeSpanSpin->setValue(ChartLogic::spanMinutes(r));
}

// The value fields follow first. A span of 89.6 minutes rounds to 90; under a minute it is 0. An
// unchanged field sends no signal, so applyTimeSpan is called directly.
void SensorChartWindow::followChartZoom() {
    followChartPan();
    const PlotAxis* bottom = ui_->chart->chart().horizontalAxis(0);
    // A zoom under a minute keeps its span (seconds, or less); longer ones end on whole minutes.
    const int minutes = ChartLogic::isUnderAMinute({bottom->minimum(), bottom->maximum()})
                            ? 0
                            : qRound((bottom->maximum() - bottom->minimum()) / kMsPerMinute);
    if (minutes == ui_->timeSpanSpin->value())
        applyTimeSpan(minutes); // keep the axis on whole minutes even when the field shows the same
    else
        ui_->timeSpanSpin->setValue(minutes);
}

// The chart moved the value axis itself; the fields take its ends. applyValueRange, with no
// sender, then puts the axis on the fields' values as the spins hold them.
void SensorChartWindow::followChartPan() {
    const PlotAxis* left = ui_->chart->chart().verticalAxis();
    setValueRange(left->minimum(), left->maximum());
    // Fields that did not change still put the axis on their rounded values.
    applyValueRange(ui_->valueMinSpin->value());
}

// The band is always symmetric about zero. Every call writes the limit to the shared settings and
// saves it, including the call from applyTypeSettings.
void SensorChartWindow::applyAlarmLimit() {
    const double limit = ui_->alarmLimitSpin->value();
    limitBand_->setRange(limit, -limit);
    context_.settings().values().limit = limit;
    context_.saveLimits(this);
}

// draggedLimit turns the old limit and the band's dragged ends into one limit. The band is reset
// from the spin's value, so both edges stay symmetric at the value the spin holds, while the
// settings keep the unrounded one.
void SensorChartWindow::applyDraggedLimit() {
    const double limit =
        AxisRules::draggedLimit(ui_->alarmLimitSpin->value(), limitBand_->start(), limitBand_->end());
    ui_->alarmLimitSpin->setValue(limit);
    limitBand_->setRange(ui_->alarmLimitSpin->value(), -ui_->alarmLimitSpin->value());
    context_.settings().values().limit = limit; // unrounded, as dragged
    context_.saveLimits(this);
}

// Applies the size and visibility to every channel of the selected type that has a series.
// currentSensorCode_ is left at the last channel row. Nothing happens while not connected or with
// no type chosen.
void SensorChartWindow::applyPointOptions() {
    if (!dbConnected() || currentType_ < 0)
        return;
    const int typeNumber = sensorTypes_[currentType_].id;
    const int size = int(ui_->pointSizeSpin->value());
    for (const ChannelRow& row : channels_.rows()) {
        currentSensorCode_ = row.sensorCode;
        const int area = areaOfCode(row.sensorCode);
        if (area < 0 || sensorTypeOf(row.sensorCode).value_or(-1) != typeNumber || row.seriesIndex < 0)
            continue;
        if (PlotSeries* s = areaSeries_[std::size_t(area)][std::size_t(row.seriesIndex)]) {
            s->setMarkerSize(QSize(size, size));
            s->setMarkersVisible(ui_->showPointsCheck->isChecked());
        }
    }
}

void SensorChartWindow::printChart() {
    ui_->chart->printPreview(context_.dialogs(), QStringLiteral("챠트 프린트 미리보기"));
}

// Applies to the series of currentSensorCode_ and writes that colour to the INI at once, with its
// own SeriesColors.
void SensorChartWindow::applySeriesColor(const QColor& color) {
    const int row = channels_.findCode(currentSensorCode_);
    if (row < 0)
        return;
    const ChannelRow& channel = channels_.rows()[std::size_t(row)];
    const int area = areaOfCode(channel.sensorCode);
    if (area < 0 || channel.seriesIndex < 0)
        return;
    PlotSeries* series = areaSeries_[std::size_t(area)][std::size_t(channel.seriesIndex)];
    if (!series)
        return;
    series->setColor(color);
    SeriesColors colors(iniPath_);
    colors.setColor(areaLetter(area), channel.sensorCode, color);
    QString error;
    if (!colors.save(&error))
        context_.dialogs().error(this, error);
}

// Moves focus off the tree when the mouse leaves it.
void SensorChartWindow::leaveSensorTree() {
    ui_->sensorInfoPage->setFocus();
}

bool SensorChartWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->sensorTree && event->type() == QEvent::Leave)
        leaveSensorTree();
    // The event is passed on whatever happens.
    return QWidget::eventFilter(watched, event);
}

// The object name gives the sensor type and so the unit; the title gives the legend text for the
// first line. A reading stamped later than now gives a negative age, which is shown as zero.
QString SensorChartWindow::markTipText(const PlotSeries& series, double x, double y) const {
    QString unit;
    try {
        // The series keeps its channel code as object name; its title is the legend text.
        const auto type = sensorTypeOf(series.objectName());
        if (type)
            if (const auto row = context_.session().catalogue().sensorTypeById(*type))
                unit = row->unit;
    } catch (const DatabaseError&) {
        // Without the catalogue the value is shown without its unit.
    }
    QString text = ChartLogic::markTipText(series.title(), x, y, unit);
    // The series' latest reading, and how old it is, beside the reading under the mouse.
    const auto& times = series.keys();
    const auto last = std::find_if(times.rbegin(), times.rend(), [](double t) { return !std::isnan(t); });
    if (last != times.rend()) {
        const double age = wallClockMilliseconds(QDateTime::currentDateTime()) - *last;
        text += QStringLiteral("\n최근 데이터: %1 (%2 전)")
                    .arg(dateTimeText(wallClockOf(*last)), ageText(std::max(age, 0.0)));
    }
    return text;
}

// closed_ keeps a second close event from saving again.
void SensorChartWindow::saveOnClose() {
    if (closed_)
        return;
    closed_ = true;
    QString error;
    // The field order follows ChartRange: vMin, vMax, mTime.
    if (!saveChartRange(iniPath_,
                        {ui_->valueMinSpin->value(), ui_->valueMaxSpin->value(), ui_->timeSpanSpin->value()},
                        &error))
        context_.dialogs().error(this, error);
}

void SensorChartWindow::closeEvent(QCloseEvent* event) {
    // The range is saved before the widget closes; with WA_DeleteOnClose the close also deletes
    // the window.
    saveOnClose();
    QWidget::closeEvent(event);
}
