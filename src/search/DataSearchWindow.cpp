/*
 * Drives the data search window: it fills the area and type lists from the session's catalogue,
 * turns the controls into a SearchRequest, plans the search on the window thread, runs it on a
 * TaskRunner and shows the result in a ReadingTableModel. The shown result's request, raw flag and
 * channel list are kept beside the model, so the sensor panel, the title and the workbook export
 * describe what is shown, not what the controls now say. A search runner and an export runner
 * share the progress bar, phase label and cancel button. An event filter turns Ctrl+C in the grid
 * into a copy of the selection.
 */
#include "search/DataSearchWindow.h"

#include "client/ClientContext.h"
#include "client/ServerMessages.h"
#include "client/ServerSession.h"
#include "client/WorkbookExportTask.h"
#include "data/DatabaseError.h"
#include "data/WorkerConnections.h"
#include "export/WorkbookExport.h"
#include "search/DataSearch.h"
#include "search/ReadingExportSource.h"
#include "search/ReadingTableModel.h"
#include "search/SelectedCellsText.h"
#include "search/SensorInfoLookup.h"
#include "search/WorkbookFileName.h"
#include "ui/BusyIndicator.h"
#include "ui/GridSelection.h"
#include "ui/PlainCellDelegate.h"
#include "ui/UserDialogs.h"
#include "ui_DataSearchWindow.h"
#include "work/TaskRunner.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

const QString kAllTypes = QStringLiteral("All");
const QString kRawMark = QStringLiteral(" (Raw)");

// Sizes the font in pixels rather than points.
QFont pixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

SaveFileRequest workbookSaveRequest() {
    SaveFileRequest request;
    request.title = QStringLiteral("데이터 저장");
    request.filters = QStringList{QStringLiteral("Excel 통합문서 (*.xlsx)"),
                                  QStringLiteral("Excel 97-2003 통합 문서(*.xls)")};
    // The dialog opens with the first filter chosen; its ending is the one a bare name gets.
    request.defaultSuffix = filterEnding(request.filters.constFirst());
    request.suggestedName = QStringLiteral("Data");
    return request;
}

} // namespace

DataSearchWindow::DataSearchWindow(ClientContext& context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::DataSearchWindow>()) {
    // The order matters: the widgets must exist before anything touches ui_, the plain title is
    // taken before showResultSource can add the raw mark to it, and setUpGrid gives the grid the
    // selection model that connectSignals connects to.
    ui_->setupUi(this);
    plainTitle_ = windowTitle();
    setFont(pixelFont(QStringLiteral("굴림"), 12));
    resize(980, 650);
    // The date edits show their dates in Korean whatever the system locale is.
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    ui_->startDateEdit->setLocale(korean);
    ui_->endDateEdit->setLocale(korean);
    setUpGrid();
    setUpWork();
    connectSignals();
}

DataSearchWindow::~DataSearchWindow() = default;

void DataSearchWindow::setUpWork() {
    // Both runners are children of the window, so they go with it; they exist before any signal
    // can start a search or an export.
    searching_ = new TaskRunner(QStringLiteral("데이터 조회"), this);
    exporting_ = new TaskRunner(QStringLiteral("엑셀 파일 저장"), this);
    // "취소" cancels whichever runs; a search and an export never run together (see showWorkBar).
    for (TaskRunner* runner : {searching_, exporting_}) {
        new BusyIndicator(*runner, this, ui_->progressBar, ui_->cancelButton);
        connect(runner, &TaskRunner::busyChanged, this, &DataSearchWindow::showWorkBar);
        connect(runner, &TaskRunner::phaseChanged, ui_->phaseLabel, &QLabel::setText);
        // A failure of either runner is reported in an error dialog with the task's text.
        connect(runner, &TaskRunner::failed, this,
                [this](const TaskError& error) { context_.dialogs().error(this, error.text); });
    }
}

bool DataSearchWindow::isBusy() const {
    return searching_->isBusy() || exporting_->isBusy();
}

// Runs on each busyChanged of either runner, so it asks both runners rather than trusting one
// signal; the phase text is cleared only once neither is busy.
void DataSearchWindow::showWorkBar() {
    ui_->workBar->setVisible(isBusy());
    if (!isBusy())
        ui_->phaseLabel->clear();
    // One task in the bar at a time: while an export runs no search or further export starts (an export
    // cannot start during a search: the search has already taken the shown result away).
    ui_->searchButton->setEnabled(!exporting_->isBusy());
    ui_->exportButton->setEnabled(!exporting_->isBusy());
}

void DataSearchWindow::setUpGrid() {
    model_ = new ReadingTableModel(this);
    QTableView* grid = ui_->resultGrid;
    grid->setModel(model_);
    grid->setItemDelegate(new PlainCellDelegate(grid, true)); // the focused cell in bold
    grid->setFont(pixelFont(QStringLiteral("Tahoma"), 11));
    grid->setAlternatingRowColors(true);
    grid->setShowGrid(true);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setWordWrap(false);

    QHeaderView* heading = grid->horizontalHeader();
    heading->setFont(pixelFont(QStringLiteral("Tahoma"), 11, true));
    heading->setFixedHeight(20);
    heading->setDefaultSectionSize(115);
    heading->setSectionsMovable(true);
    heading->setSectionResizeMode(QHeaderView::Interactive);
    keepColumnHeaderOutOfSelection(*grid);

    // The row header is the fixed indicator column; fixed row heights keep a long result cheap to lay out.
    QHeaderView* indicator = grid->verticalHeader();
    indicator->setFixedWidth(16);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(20);

    // The view alone would copy only the current cell.
    grid->installEventFilter(this);
}

void DataSearchWindow::connectSignals() {
    connect(ui_->searchButton, &QPushButton::clicked, this, &DataSearchWindow::search);
    connect(ui_->exportButton, &QPushButton::clicked, this, &DataSearchWindow::exportToWorkbook);
    // The model counts 날짜 as column 0 while showSensorOfColumn counts the indicator as 0, hence
    // the shift by one; an invalid index passes 0, which matches no channel.
    connect(ui_->resultGrid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                showSensorOfColumn(previous.isValid() ? previous.column() + 1 : 0,
                                   current.isValid() ? current.column() + 1 : 0);
            });
}

void DataSearchWindow::start() {
    // Without a connection the lists stay empty, but the period is still set.
    if (context_.serverState() == ServerState::Connected)
        fillAreaAndTypeLists();
    else
        context_.dialogs().message(this, ServerMessages::kSystemDatabaseNotConnected);
    setDefaultPeriod();
}

void DataSearchWindow::fillAreaAndTypeLists() {
    try {
        const SiteCatalogue& catalogue = context_.session().catalogue();
        for (const AreaRow& area : catalogue.areas())
            ui_->areaCombo->addItem(area.name);
        ui_->areaCombo->setCurrentIndex(ui_->areaCombo->count() > 0 ? 0 : -1);
        const QList<SensorTypeRow> types = catalogue.installedSensorTypes();
        // All is always entry 0, which is how requestFromControls tells it apart from a type that
        // is itself named All.
        ui_->typeCombo->addItem(kAllTypes);
        for (const SensorTypeRow& type : types)
            ui_->typeCombo->addItem(type.type);
        ui_->typeCombo->setCurrentIndex(0);
    } catch (const DatabaseError& e) {
        // A failure part way leaves the lists filled as far as they got.
        context_.dialogs().error(this, e.text);
    }
}

void DataSearchWindow::setDefaultPeriod() {
    const QDateTime now = QDateTime::currentDateTime();
    // The default period runs from the date seven days ago to today, both days included.
    ui_->startDateEdit->setDate(now.addDays(-7).date());
    ui_->endDateEdit->setDate(now.date());
}

void DataSearchWindow::clearResult() {
    model_->clear();
    channels_.clear();
    shownRequest_ = {};
    shownRaw_ = false;
    showResultSource();
}

SearchRequest DataSearchWindow::requestFromControls() const {
    SearchRequest request;
    request.areaName = ui_->areaCombo->currentText();
    request.typeName = ui_->typeCombo->currentText();
    // currentIndex is -1 for an empty list, so an empty type list also counts as all types.
    request.allTypes = ui_->typeCombo->currentIndex() <= 0;
    request.start = ui_->startDateEdit->date();
    request.end = ui_->endDateEdit->date();
    return request;
}

void DataSearchWindow::search() {
    // Only NeverConnected stops here; a session that was connected but is not now passes on,
    // clears the shown result and then gives up below without a message.
    if (context_.serverState() == ServerState::NeverConnected) {
        context_.dialogs().message(this, ServerMessages::kNotLoggedIn);
        return;
    }
    const SearchRequest request = requestFromControls();
    if (request.start > request.end) {
        context_.dialogs().message(this, QStringLiteral("시작날짜가 끝날짜보다 늦습니다."));
        return;
    }
    // Emptying the model first also makes exportToWorkbook refuse to export while this search
    // runs, since its isEmpty check then holds.
    clearResult();
    if (context_.serverState() != ServerState::Connected) {
        searching_->cancel();
        return;
    }
    const bool raw = ui_->rawDataCheck->isChecked();
    // The plan takes what it needs of the session's catalogue snapshot; the task gets copies.
    SearchPlan plan;
    try {
        plan = DataSearch::plan(context_.session().catalogue(), request, context_.session().dialect());
    } catch (const DatabaseError& e) {
        searching_->cancel();
        context_.dialogs().error(this, e.text);
        return;
    }
    // The raw check picks which of the session's databases the worker reads; the catalogue and the
    // dialect stay the session's.
    const DbConnection readings = raw ? DbConnection::RawData : DbConnection::Data;
    searching_->run(
        [plan = std::move(plan), readings, connections = WorkerConnections(context_.session())](
            TaskControl& task) { return DataSearch::run(plan, connections.connection(readings), &task); },
        [this, request, raw](SearchResult result) { showSearchResult(request, raw, std::move(result)); });
}

void DataSearchWindow::showSearchResult(const SearchRequest& request, bool raw, SearchResult result) {
    // NoChannels means no field of the area's table matched the type; the grid cleared by search
    // stays empty.
    if (result.outcome == SearchResult::Outcome::NoChannels) {
        context_.dialogs().message(this, QStringLiteral("설치되지 않은 센서 타입입니다."));
        return;
    }
    // The shown request, raw flag and channels change only for a found result, together with the
    // model.
    shownRequest_ = request;
    shownRaw_ = raw;
    channels_ = result.channels;
    model_->setReadings(std::move(result.readings));
    showResult();
}

void DataSearchWindow::showResultSource() {
    setWindowTitle(shownRaw_ ? plainTitle_ + kRawMark : plainTitle_);
}

void DataSearchWindow::showResult() {
    clearSensorPanel();
    showResultSource();
    QTableView* grid = ui_->resultGrid;
    // 날짜 is widened to show a whole date-time; the channel columns keep the default width.
    const int dateWidth = grid->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12;
    grid->horizontalHeader()->resizeSection(
        0, std::max(dateWidth, grid->horizontalHeader()->defaultSectionSize()));
    // The newest reading is current.
    if (model_->rowCount() > 0) {
        const QModelIndex newest = model_->index(model_->rowCount() - 1, 0);
        // NoUpdate moves the current cell without selecting it; being 날짜, that column shows no
        // sensor, so the panel cleared above stays empty.
        grid->selectionModel()->setCurrentIndex(newest, QItemSelectionModel::NoUpdate);
        grid->scrollTo(newest);
    }
    grid->setFocus();
}

void DataSearchWindow::showSensorOfColumn(int, int toColumn) {
    // Column 0 is the indicator, column 1 날짜; channels follow in result order.
    const int channel = toColumn - 2;
    // The indices are model columns, so dragging headings does not change which channel a column
    // means. Example: toColumn 3 gives channel 1, the second entry of channels_; 0, 1 and columns
    // past the list leave the panel as it was.
    if (channel < 0 || channel >= channels_.size())
        return;
    const Statements::ChannelColumn& column = channels_.at(channel);
    try {
        showSensorPanel(lookUpSensorPanel(context_.session().catalogue(), column.code, column.title));
    } catch (const DatabaseError& e) {
        context_.dialogs().error(this, e.text);
    }
}

void DataSearchWindow::showSensorPanel(const SensorPanelTexts& texts) {
    ui_->sensorAreaValue->setText(texts.area);
    ui_->sensorTypeValue->setText(texts.type);
    ui_->positionValue->setText(texts.position);
    ui_->sensorNameValue->setText(texts.name);
    ui_->channelValue->setText(texts.channel);
}

void DataSearchWindow::clearSensorPanel() {
    showSensorPanel({});
}

void DataSearchWindow::exportToWorkbook() {
    // Said before the file dialog, so nobody picks a file for nothing.
    if (model_->isEmpty()) {
        context_.dialogs().error(this, QStringLiteral("저장할 조회 결과가 없습니다."));
        return;
    }
    const SaveFileRequest request = workbookSaveRequest();
    const QString chosen = context_.dialogs().saveFileName(this, request);
    if (chosen.isEmpty())
        return;
    // The dialog does not tell which filter was chosen, so a name without a workbook ending takes the
    // ending of the filter it opens with.
    const QString path = workbookPathWithEnding(chosen, request.filters.constFirst());
    // The sheet is named after the shown search, not the lists' current text: area A and type T
    // from raw data give "A T (Raw)".
    const QString sheetName = shownRequest_.areaName + QLatin1Char(' ') + shownRequest_.typeName +
                              (shownRaw_ ? kRawMark : QString());
    // The export shares the shown readings: a search started meanwhile replaces the grid's, not these.
    std::shared_ptr<const ReadingColumns> readings = model_->sharedReadings();
    // The pair keeps the readings alive as long as the source, which holds only a reference to
    // them; the export gets both the pair and a pointer to the source inside it.
    auto source =
        std::make_shared<const std::pair<std::shared_ptr<const ReadingColumns>, ReadingExportSource>>(
            readings, ReadingExportSource(*readings));
    startWorkbookExport(*exporting_, path, {{sheetName, &source->second}}, source, context_.dialogs(), this);
}

bool DataSearchWindow::eventFilter(QObject* watched, QEvent* event) {
    // ShortcutOverride comes before the KeyPress; both are claimed, and only the KeyPress copies,
    // so the copy happens once.
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (watched == ui_->resultGrid && keyEvent &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // Accepting the override keeps a Ctrl+C shortcut elsewhere in the program from taking the key.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            copySelectedCells();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DataSearchWindow::copySelectedCells() {
    const QTableView* grid = ui_->resultGrid;
    const QHeaderView* heading = grid->horizontalHeader();
    QList<int> shownOrder;
    // Visual positions map to model columns, so the copied columns follow the order the user
    // dragged the headings into.
    for (int visual = 0; visual < heading->count(); ++visual)
        shownOrder << heading->logicalIndex(visual);
    const QItemSelection selection = grid->selectionModel()->selection();
    // With nothing selected the clipboard is left as it was.
    if (selection.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(selectedCellsText(*model_, selection, shownOrder));
}

void DataSearchWindow::closeEvent(QCloseEvent* event) {
    // Closing gives up the window's work; an export's unfinished file goes when its worker ends.
    searching_->cancel();
    exporting_->cancel();
    // Clearing drops the window's hold on the readings; an export still running keeps its own
    // shared pointer to them.
    clearResult();
    QWidget::closeEvent(event);
}
