#include "search/DataSearchWindow.h"

#include "client/ClientContext.h"
#include "client/ServerSession.h"
#include "data/DatabaseError.h"
#include "export/WorkbookExport.h"
#include "search/DataSearch.h"
#include "search/ReadingExportSource.h"
#include "search/ReadingTableModel.h"
#include "search/SensorInfoLookup.h"
#include "ui/UserDialogs.h"
#include "ui_DataSearchWindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QProgressDialog>
#include <QStyledItemDelegate>

namespace {

const QString kAllTypes = QStringLiteral("All");

QFont pixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Draws the focused cell of the grid in bold.
class FocusBoldDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_HasFocus)
            option->font.setBold(true);
    }
};

} // namespace

DataSearchWindow::DataSearchWindow(ClientContext& context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::DataSearchWindow>()) {
    ui_->setupUi(this);
    setFont(pixelFont(QStringLiteral("굴림"), 12));
    resize(980, 650);
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    ui_->RzDateTimePicker1->setLocale(korean);
    ui_->RzDateTimePicker2->setLocale(korean);
    setUpGrid();
    connectSignals();
}

DataSearchWindow::~DataSearchWindow() = default;

void DataSearchWindow::setUpGrid() {
    model_ = new ReadingTableModel(this);
    QTableView* grid = ui_->DBAdvGrid1;
    grid->setModel(model_);
    grid->setItemDelegate(new FocusBoldDelegate(grid));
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
    heading->setHighlightSections(false);

    // The row header is the fixed indicator column; fixed row heights keep a long result cheap to lay out.
    QHeaderView* indicator = grid->verticalHeader();
    indicator->setFixedWidth(16);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(20);
}

void DataSearchWindow::connectSignals() {
    connect(ui_->Button1, &QPushButton::clicked, this, &DataSearchWindow::Button1Click);
    connect(ui_->RzButton1, &QPushButton::clicked, this, &DataSearchWindow::RzButton1Click);
    connect(ui_->DBAdvGrid1->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                DBAdvGrid1ColChanging(previous.isValid() ? previous.column() + 1 : 0,
                                      current.isValid() ? current.column() + 1 : 0);
            });
}

void DataSearchWindow::start() {
    if (context_.session().dbConnection().isOpen()) {
        try {
            const SiteCatalogue& catalogue = context_.session().catalogue();
            for (const AreaRow& area : catalogue.areas())
                ui_->RzComboBox1->addItem(area.name);
            ui_->RzComboBox1->setCurrentIndex(ui_->RzComboBox1->count() > 0 ? 0 : -1);
            const QList<SensorTypeRow> types = catalogue.installedSensorTypes();
            ui_->RzComboBox2->addItem(kAllTypes);
            for (const SensorTypeRow& type : types)
                ui_->RzComboBox2->addItem(type.type);
            ui_->RzComboBox2->setCurrentIndex(0);
        } catch (const DatabaseError& e) {
            context_.dialogs().error(this, e.text);
        }
    } else {
        context_.dialogs().message(this, QStringLiteral("시스템 데이터 베이스에 연결 되어 있지 않습니다."));
    }
    const QDateTime now = QDateTime::currentDateTime();
    ui_->RzDateTimePicker1->setDate(now.addDays(-7).date());
    ui_->RzDateTimePicker2->setDate(now.date());
}

void DataSearchWindow::detachResult() {
    model_->clear();
    channels_.clear();
}

void DataSearchWindow::Button1Click() {
    if (!context_.session().loggedIn()) {
        context_.dialogs().message(this, QStringLiteral("로그인 되어 있지 않습니다."));
        return;
    }
    detachResult();
    if (!context_.session().dbConnection().isOpen())
        return;
    const QSqlDatabase readings = ui_->RzCheckBox1->isChecked() ? context_.session().rawDbConnection()
                                                                : context_.session().dbConnection();
    SearchRequest request;
    request.areaName = ui_->RzComboBox1->currentText();
    request.typeName = ui_->RzComboBox2->currentText();
    request.allTypes = ui_->RzComboBox2->currentIndex() <= 0;
    request.start = ui_->RzDateTimePicker1->date();
    request.end = ui_->RzDateTimePicker2->date();
    SearchResult result;
    try {
        result =
            DataSearch(context_.session().catalogue(), readings, context_.session().dialect()).run(request);
    } catch (const DatabaseError& e) {
        context_.dialogs().error(this, e.text);
        return;
    }
    if (result.outcome == SearchResult::Outcome::NoChannels) {
        context_.dialogs().message(this, QStringLiteral("설치되지 않은 센서 타입입니다."));
        return;
    }
    channels_ = result.channels;
    model_->setReadings(std::move(result.readings));
    showResult();
}

void DataSearchWindow::showResult() {
    clearPanel();
    QTableView* grid = ui_->DBAdvGrid1;
    // 날짜 is widened to show a whole date-time; the channel columns keep the default width.
    const int dateWidth = grid->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12;
    grid->horizontalHeader()->resizeSection(
        0, std::max(dateWidth, grid->horizontalHeader()->defaultSectionSize()));
    // The newest reading is current.
    if (model_->rowCount() > 0) {
        const QModelIndex newest = model_->index(model_->rowCount() - 1, 0);
        grid->selectionModel()->setCurrentIndex(newest, QItemSelectionModel::NoUpdate);
        grid->scrollTo(newest);
    }
    grid->setFocus();
}

void DataSearchWindow::DBAdvGrid1ColChanging(int, int toColumn) {
    // Column 0 is the indicator, column 1 날짜; channels follow in result order.
    const int channel = toColumn - 2;
    if (channel < 0 || channel >= channels_.size())
        return;
    const Statements::ChannelColumn& column = channels_.at(channel);
    try {
        showPanel(lookUpSensorPanel(context_.session().catalogue(), column.code, column.title));
    } catch (const DatabaseError& e) {
        context_.dialogs().error(this, e.text);
    }
}

void DataSearchWindow::showPanel(const SensorPanelTexts& texts) {
    ui_->RzLabel3->setText(texts.area);
    ui_->RzLabel6->setText(texts.type);
    ui_->RzLabel8->setText(texts.position);
    ui_->RzLabel10->setText(texts.name);
    ui_->RzLabel14->setText(texts.channel);
}

void DataSearchWindow::clearPanel() {
    showPanel({});
}

void DataSearchWindow::RzButton1Click() {
    SaveFileRequest request;
    request.title = QStringLiteral("데이터 저장");
    request.defaultSuffix = QStringLiteral("xls");
    request.filters = QStringList{QStringLiteral("Excel 통합문서 (*.xlsx)"),
                                  QStringLiteral("Excel 97-2003 통합 문서(*.xls)")};
    request.suggestedName = QStringLiteral("Data");
    const QString path = context_.dialogs().saveFileName(this, request);
    if (path.isEmpty())
        return;
    if (model_->isEmpty()) {
        context_.dialogs().error(this, QStringLiteral("저장할 조회 결과가 없습니다."));
        return;
    }
    const WorkbookResult result = exportResult(path);
    if (result.outcome == WorkbookResult::Outcome::Failed)
        context_.dialogs().error(this, result.message);
    else if (result.written())
        context_.dialogs().message(this, QStringLiteral("엑셀 파일로 저장했습니다."));
}

WorkbookResult DataSearchWindow::exportResult(const QString& path) {
    const QString sheetName =
        ui_->RzComboBox1->currentText() + QLatin1Char(' ') + ui_->RzComboBox2->currentText();
    const ReadingExportSource source(model_->readings());
    QProgressDialog progress(QStringLiteral("엑셀 파일로 저장하는 중입니다..."), QStringLiteral("취소"), 0,
                             100, this);
    progress.setWindowTitle(QStringLiteral("데이터 저장"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    int shown = -1;
    return writeWorkbook(path, sheetName, source, [&](qint64 done, qint64 total) {
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            progress.setValue(percent);
        }
        return !progress.wasCanceled();
    });
}

void DataSearchWindow::closeEvent(QCloseEvent* event) {
    detachResult();
    QWidget::closeEvent(event);
}
