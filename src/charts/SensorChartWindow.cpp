#include "charts/SensorChartWindow.h"

#include "charts/ChartLogic.h"
#include "charts/SensorTreeLayout.h"
#include "client/ClientContext.h"
#include "client/ServerSession.h"
#include "data/DatabaseError.h"
#include "data/ReadingQueries.h"
#include "data/SensorCode.h"
#include "data/SqlDialect.h"
#include "plot/PlotTime.h"
#include "ui/UserDialogs.h"
#include "ui_SensorChartWindow.h"

#include <algorithm>
#include <map>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMdiSubWindow>

namespace {

const QString kWrongConnection = QStringLiteral("데이터 베이스연결이 잘못 되었습니다.");
const QString kNotConnected = QStringLiteral("시스템 데이터 베이스에 연결 되어 있지 않습니다.");

// Area number of a code's first letter, -1 outside "A"-"G".
int areaOfCode(const QString& code) {
    if (code.isEmpty())
        return -1;
    const int area = code[0].unicode() - u'A';
    return (area >= 0 && area < kAreaCount) ? area : -1;
}

// Restores the cursor however the work ends.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

SensorChartWindow::SensorChartWindow(ClientContext& context, QWidget* parent)
    : QWidget(parent), context_(context), ui(std::make_unique<Ui::SensorChartWindow>()),
      iniPath_(context.chartSettingsPath()) {
    ui->setupUi(this);
    ui->AdvOfficeColorSelector1->setDialogs(&context_.dialogs());
    setAttribute(Qt::WA_DeleteOnClose);
    ui->RzSpinEdit3->setProperty("tag", 1);
    ui->RzSpinEdit4->setProperty("tag", 2);
    buildTree();
    setUpChart();
    connectSignals();
}

SensorChartWindow::~SensorChartWindow() = default;

void SensorChartWindow::buildTree() {
    QTreeWidget* tree = ui->RzCheckTree1;
    const auto& layout = sensorTreeLayout();
    std::vector<QTreeWidgetItem*> lastAtDepth(4, nullptr);
    for (int i = 0; i < int(layout.size()); ++i) {
        const SensorTreeNode& n = layout[std::size_t(i)];
        auto* item = n.depth == 0 ? new QTreeWidgetItem(tree)
                                  : new QTreeWidgetItem(lastAtDepth[std::size_t(n.depth - 1)]);
        item->setText(0, n.text);
        item->setData(0, Qt::UserRole, i);
        if (n.checkable) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                           (n.depth < 3 ? Qt::ItemIsAutoTristate : Qt::ItemFlags()));
            item->setCheckState(0, Qt::Unchecked);
        } else {
            item->setFlags(Qt::ItemIsSelectable);
        }
        lastAtDepth[std::size_t(n.depth)] = item;
        nodes_.push_back(item);
        lastStates_.push_back(n.checkable ? int(Qt::Unchecked) : -1);
    }
}

void SensorChartWindow::setUpChart() {
    PlotChart& chart = ui->DBChart1->chart();
    chart.setBackgroundColor(ChartLogic::colorFromNumber(16119543));
    chart.setTitle(QStringLiteral("기간별"));
    QFont titleFont = chart.titleFont();
    titleFont.setBold(true);
    chart.setTitleFont(titleFont);
    chart.setTitleColor(Qt::black);
    chart.setPrintMargins(QMarginsF(15, 8, 15, 8), true);

    PlotAxis* bottom = chart.horizontalAxis(0);
    bottom->setScale(AxisScale::DateTime);
    bottom->setLabelFormat(QStringLiteral("MM-dd hh:mm:ss"), true);
    bottom->setTickLength(6);
    bottom->setTitle(QStringLiteral("Time"));
    bottom->setAutomatic(true);

    PlotAxis* left = chart.verticalAxis();
    left->setAutomatic(false);
    left->setRange(-25, 25);
    left->setLineColor(Qt::red);
    left->setTitle(QStringLiteral("Value"));

    PlotLegend* legend = chart.legend();
    legend->setTitle(QStringLiteral("List"));
    legend->setTextColor(ChartLogic::colorFromNumber(6553600));
    legend->setScrollBarAlwaysVisible(true);

    band_ = chart.addBand(left);
    band_->setFillColor(QColor(255, 0, 0, 13));
    band_->setEdgeColor(Qt::red);
    band_->setRange(2.5, -2.5);
    ui->DBChart1->setTipDelays(300, 3000);
}

void SensorChartWindow::connectSignals() {
    connect(ui->RzCheckTree1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { onItemChanged(item); });
    connect(ui->RzCheckTree1, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem* item, int) { RzCheckTree1MouseDown(item); });
    connect(ui->RzCheckTree1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { RzCheckTree1Change(item); });
    connect(ui->RzComboBox1, &QComboBox::activated, this, &SensorChartWindow::RzComboBox1Change);
    connect(ui->RzComboBox2, &QComboBox::activated, this, &SensorChartWindow::RzComboBox2Change);
    connect(ui->RzButton3, &QPushButton::clicked, this, &SensorChartWindow::RzButton3Click);
    connect(ui->RzButton4, &QPushButton::clicked, this, &SensorChartWindow::RzButton4Click);
    connect(ui->RzSpinEdit3, &QDoubleSpinBox::valueChanged, this, &SensorChartWindow::RzSpinEdit3Change);
    connect(ui->RzSpinEdit4, &QDoubleSpinBox::valueChanged, this, &SensorChartWindow::RzSpinEdit3Change);
    connect(ui->RzSpinEdit5, &QSpinBox::valueChanged, this, &SensorChartWindow::RzSpinEdit5Change);
    connect(ui->RzButton1, &QPushButton::clicked, this, &SensorChartWindow::RzButton1Click);
    connect(ui->RzButton2, &QPushButton::clicked, this, &SensorChartWindow::RzButton2Click);
    connect(ui->RzButton5, &QPushButton::clicked, this, &SensorChartWindow::RzButton5Click);
    connect(ui->RzButton6, &QPushButton::clicked, this, &SensorChartWindow::RzButton6Click);
    connect(ui->DBChart1, &PlotWidget::zoomed, this, &SensorChartWindow::DBChart1Zoom);
    connect(ui->DBChart1, &PlotWidget::zoomUndone, this, &SensorChartWindow::DBChart1Zoom);
    connect(ui->DBChart1, &PlotWidget::panned, this, &SensorChartWindow::DBChart1Scroll);
    connect(ui->RzButton7, &QPushButton::clicked, this, &SensorChartWindow::RzButton7Click);
    connect(band_, &ColorBand::resized, this, &SensorChartWindow::ChartTool4Resized);
    connect(ui->RzButton8, &QPushButton::clicked, this, &SensorChartWindow::RzButton8Click);
    connect(ui->Button2, &QPushButton::clicked, this, &SensorChartWindow::Button2Click);
    connect(ui->AdvOfficeColorSelector1, &ColorSelector::colorSelected, this,
            &SensorChartWindow::AdvOfficeColorSelector1SelectColor);
    ui->RzCheckTree1->installEventFilter(this);
    connect(ui->DBChart1->chart().verticalAxis(), &PlotAxis::rangeRefused, this,
            [this](const QString& text) { context_.dialogs().error(this, text); });
}

bool SensorChartWindow::dbConnected() const {
    return context_.session().connected() && context_.session().dbConnection().isValid();
}

QString SensorChartWindow::nodePath(int index) const {
    QStringList parts;
    for (QTreeWidgetItem* item = nodes_[std::size_t(index)]; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(u'\\') + u'\\';
}

bool SensorChartWindow::start() {
    applyDesignSize();
    try {
        // A session the user closed is not reopened behind his back: the tree keeps its design captions.
        // Before any login the read runs and fails, and the error is reported.
        if (!context_.session().closedByUser(ServerSession::SensorID))
            LoadAreaNames();
    } catch (const DatabaseError& e) {
        context_.dialogs().error(this, e.text);
        return false;
    }
    if (dbConnected()) {
        try {
            readAreaFields();
            channels_.clear();
            FillChannelTable();
            CreateSeries();
            const PlotAxis* left = ui->DBChart1->chart().verticalAxis();
            const ChartRange range = loadChartRange(iniPath_, left->minimum(), left->maximum());
            setValueRange(range.vMin, range.vMax);
            ui->RzSpinEdit5->setValue(range.mTime);
            sensorTypes_ = chartSensorTypes(context_.session().catalogue());
            for (const SensorTypeRow& t : sensorTypes_) {
                ui->RzComboBox1->addItem(t.type);
                ui->RzComboBox2->addItem(t.type);
            }
            ui->RzComboBox1->setCurrentIndex(sensorTypes_.empty() ? -1 : 0);
            ui->RzComboBox2->setCurrentIndex(sensorTypes_.empty() ? -1 : 0);
            RzComboBox2Change(ui->RzComboBox2->currentIndex());
        } catch (const DatabaseError&) {
            context_.dialogs().message(this, kWrongConnection);
        }
    } else {
        context_.dialogs().message(this, kNotConnected);
    }
    const QDate today = QDate::currentDate();
    ui->RzDateTimeEdit1->setDate(today.addDays(-7));
    ui->RzDateTimeEdit2->setDate(today);
    ui->RzNumericEdit1->setValue(context_.settings().values().limit);
    band_->setRange(ui->RzNumericEdit1->value(), -ui->RzNumericEdit1->value());
    RzSpinEdit3Change(ui->RzSpinEdit3->value());
    RzSpinEdit5Change(ui->RzSpinEdit5->value());
    return true;
}

void SensorChartWindow::LoadAreaNames() {
    std::map<QString, QString> names; // by ID, ascending; the first row of an ID names it
    for (const AreaRow& area : context_.session().catalogue().areas())
        names.emplace(area.id, area.name);
    for (int k = 0; k < ui->RzCheckTree1->topLevelItemCount(); ++k) {
        const auto found = names.find(areaLetter(k));
        if (found != names.end())
            ui->RzCheckTree1->topLevelItem(k)->setText(0, found->second);
    }
}

bool SensorChartWindow::BuildSensorCode(const QString& path) {
    const std::optional<QString> code = buildSensorCode(context_.session().catalogue(), path);
    CurrentSensorCode = code.value_or(QString());
    return code.has_value();
}

void SensorChartWindow::FillChannelTable() {
    BusyCursor busy;
    for (int i = 0; i < kSensorTreeNodeCount; ++i) {
        if (nodes_[std::size_t(i)]->childCount() != 0 || !BuildSensorCode(nodePath(i)))
            continue;
        const int type = sensorTypeOf(CurrentSensorCode).value_or(0);
        for (const QString& code : ChartLogic::leafChannelCodes(CurrentSensorCode, type)) {
            channels_.append(i, code);
            CurrentSensorCode = code;
        }
    }
}

void SensorChartWindow::applyDesignSize() {
    // The design size is the outer size of the window; inside the main window that is its MDI frame,
    // kept within the free area when the main window is smaller.
    QSize size(960, 650);
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* area = frame ? frame->parentWidget() : nullptr;
    if (!area || !area->isVisible()) {
        (frame ? frame : static_cast<QWidget*>(this))->resize(size);
        return;
    }
    size = size.boundedTo(area->size());
    frame->resize(size);
    // A cascaded position could put the lower part of the window out of sight.
    const QPoint fitted(std::clamp(frame->x(), 0, area->width() - size.width()),
                        std::clamp(frame->y(), 0, area->height() - size.height()));
    frame->move(fitted);
}

void SensorChartWindow::readAreaFields() {
    const QSqlDatabase db = context_.session().dbConnection();
    const SqlDialect& dialect = context_.session().dialect();
    for (auto& fields : areaFields_)
        fields.clear();
    // Only the field lists: the readings are fetched when a series is first shown.
    for (int a = 0; a < kAreaCount; ++a)
        areaFields_[std::size_t(a)] = ReadingQueries::tableFields(db, dialect, areaTableName(areaLetter(a)));
}

void SensorChartWindow::CreateSeries() {
    PlotChart& chart = ui->DBChart1->chart();
    SeriesColors colors(iniPath_);
    for (int a = 0; a < kAreaCount; ++a) {
        const QString letter = areaLetter(a);
        const QStringList& fields = areaFields_[std::size_t(a)];
        const int n = std::max<int>(0, int(fields.size()) - 1);
        AreaSeriesCount[std::size_t(a)] = n;
        auto& areaSlots = AreaSeries[std::size_t(a)];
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
            series->setMarkerShape(MarkerShape(a % 8));
            series->setActive(false);
            series->setInLegend(false);
            const int row = channels_.findCode(code);
            if (row >= 0)
                channels_.row(row).seriesIndex = j;
            series->setColor(colors.colorFor(letter, code));
            series->setTitle(code);
            areaSlots[std::size_t(j)] = series;
        }
    }
    colors.save();
}

void SensorChartWindow::onItemChanged(QTreeWidgetItem* item) {
    const int index = item->data(0, Qt::UserRole).toInt();
    const Qt::CheckState state = item->checkState(0);
    if (lastStates_[std::size_t(index)] == int(state))
        return;
    lastStates_[std::size_t(index)] = int(state);
    RzCheckTree1StateChange(item, state);
}

void SensorChartWindow::RzCheckTree1StateChange(QTreeWidgetItem* node, Qt::CheckState newState) {
    if (!dbConnected())
        return;
    if (node->childCount() == 0) {
        const int row = channels_.findNode(node->data(0, Qt::UserRole).toInt());
        if (row < 0)
            return;
        CurrentSensorCode = channels_.rows()[std::size_t(row)].sensorCode;
        const int area = areaOfCode(CurrentSensorCode);
        if (area < 0)
            return;
        const int type = sensorTypeOf(CurrentSensorCode).value_or(0);
        const QStringList codes = ChartLogic::leafChannelCodes(CurrentSensorCode, type);
        showChannels(area, codes, newState == Qt::Checked);
        // The handler leaves the last channel it reached as the current code.
        if (type == SensorType::LoadCell)
            CurrentSensorCode = ChartLogic::withChannel(CurrentSensorCode, 3);
        else if (codes.size() == 2)
            CurrentSensorCode = ChartLogic::withChannel(CurrentSensorCode, 1);
    } else if (!node->parent() && newState == Qt::Unchecked) {
        // The area's readings are read afresh the next time one of its series is shown.
        readings_.forgetArea(CurrentSensorCode.left(1));
    }
}

void SensorChartWindow::showChannels(int area, const QStringList& codes, bool show) {
    auto& areaSlots = AreaSeries[std::size_t(area)];
    std::vector<PlotSeries*> series;
    QStringList seriesCodes;
    for (const QString& code : codes) {
        const int row = channels_.findCode(code);
        if (row < 0)
            continue;
        const int s = channels_.rows()[std::size_t(row)].seriesIndex;
        if (s < 0 || s >= int(areaSlots.size()) || !areaSlots[std::size_t(s)])
            continue;
        series.push_back(areaSlots[std::size_t(s)]);
        seriesCodes << code;
    }
    if (series.empty())
        return;
    if (!show) {
        for (PlotSeries* s : series) {
            s->setActive(false);
            s->setInLegend(false);
        }
        return;
    }
    try {
        BusyCursor busy;
        const auto columns = readings_.columns(context_.session().dbConnection(),
                                               context_.session().dialect(), areaLetter(area), seriesCodes);
        for (std::size_t i = 0; i < series.size(); ++i) {
            series[i]->setData(columns[i].times, columns[i].values);
            // The plot layer draws series titles in the legend: the title carries the legend text.
            series[i]->setTitle(channelLegendText(context_.session().catalogue(), seriesCodes[int(i)]));
            series[i]->setActive(true);
            series[i]->setInLegend(true);
        }
    } catch (const DatabaseError& e) {
        context_.dialogs().error(this, e.text);
    }
}

void SensorChartWindow::RzCheckTree1MouseDown(QTreeWidgetItem* node) {
    if (!dbConnected() || !node || node != ui->RzCheckTree1->currentItem())
        return;
    const int index = node->data(0, Qt::UserRole).toInt();
    if (node->childCount() != 0 || !sensorTreeLayout()[std::size_t(index)].checkable) {
        ui->Label4->setText(node->text(0));
        ui->AdvOfficeColorSelector1->setColor(Qt::black);
        return;
    }
    const int row = channels_.findNode(index);
    if (row < 0)
        return;
    const ChannelRow& channel = channels_.rows()[std::size_t(row)];
    CurrentSensorCode = channel.sensorCode;
    ui->Label4->setText(CurrentSensorCode);
    const int area = areaOfCode(CurrentSensorCode);
    if (area >= 0 && channel.seriesIndex >= 0 &&
        AreaSeries[std::size_t(area)][std::size_t(channel.seriesIndex)])
        ui->AdvOfficeColorSelector1->setColor(
            AreaSeries[std::size_t(area)][std::size_t(channel.seriesIndex)]->color());
}

void SensorChartWindow::RzCheckTree1Change(QTreeWidgetItem* node) {
    if (!node)
        return;
    int level = 0;
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    const int sibling =
        node->parent() ? node->parent()->indexOfChild(node) : ui->RzCheckTree1->indexOfTopLevelItem(node);
    context_.statusBar().setPanelText(2, node->text(0) + QStringLiteral("  %1(%2)").arg(sibling).arg(level));
    context_.statusBar().setPanelText(3, node->text(0) +
                                             QStringLiteral("  %1").arg(node->data(0, Qt::UserRole).toInt()));
}

void SensorChartWindow::uncheckAllSilently() {
    const QSignalBlocker blocker(ui->RzCheckTree1);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (!sensorTreeLayout()[i].checkable)
            continue;
        nodes_[i]->setCheckState(0, Qt::Unchecked);
        lastStates_[i] = int(Qt::Unchecked);
    }
}

void SensorChartWindow::RzComboBox1Change(int index) {
    ui->RzComboBox2->setCurrentIndex(index);
    RzComboBox2Change(index);
    uncheckAllSilently();
    for (QTreeWidgetItem* item : nodes_)
        if (item->flags().testFlag(Qt::ItemIsEnabled) && item->flags().testFlag(Qt::ItemIsUserCheckable))
            RzCheckTree1StateChange(item, Qt::Unchecked);
    ui->RzCheckTree1->collapseAll();
    const QString typeName = ui->RzComboBox1->currentText();
    for (QTreeWidgetItem* item : nodes_) {
        if (item->text(0) != typeName)
            continue;
        ui->RzCheckTree1->expandRecursively(ui->RzCheckTree1->indexFromItem(item));
        if (QTreeWidgetItem* parent = item->parent()) {
            if (parent->parent())
                parent->parent()->setExpanded(true);
            parent->setExpanded(true);
        }
    }
}

void SensorChartWindow::RzComboBox2Change(int index) {
    currentType_ = (index >= 0 && index < int(sensorTypes_.size())) ? index : -1;
    const SensorTypeRow type = currentType_ >= 0 ? sensorTypes_[currentType_] : SensorTypeRow{};
    setValueRange(type.vMin, type.vMax);
    ui->RzSpinEdit5->setValue(type.mTime);
    ui->RzNumericEdit1->setValue(type.limit);
    const ChartLogic::PointOptions points = ChartLogic::pointOptions(type.etc);
    ui->CheckBox1->setChecked(points.visible);
    ui->RzNumericEdit2->setValue(points.size);
    ui->DBChart1->chart().verticalAxis()->setTitle(QStringLiteral("Value(") + type.unit +
                                                   QStringLiteral(")"));
    RzButton7Click();
    RzButton8Click();
}

void SensorChartWindow::hideAllSeries() {
    for (auto& areaSlots : AreaSeries)
        for (PlotSeries* s : areaSlots)
            if (s) {
                s->setActive(false);
                s->setInLegend(false);
                s->setData(std::vector<double>{}, std::vector<double>{});
            }
}

void SensorChartWindow::loadPeriod(std::optional<std::pair<QDate, QDate>> days) {
    if (!dbConnected())
        return;
    uncheckAllSilently();
    hideAllSeries();
    readings_.setPeriod(days);
}

void SensorChartWindow::RzButton3Click() {
    loadPeriod(std::make_pair(ui->RzDateTimeEdit1->date(), ui->RzDateTimeEdit2->date()));
}

void SensorChartWindow::RzButton4Click() {
    loadPeriod(std::nullopt);
}

void SensorChartWindow::setValueRange(double minimum, double maximum) {
    // Set the end first that would otherwise be clamped by the other's old value.
    if (minimum > ui->RzSpinEdit4->value()) {
        ui->RzSpinEdit4->setValue(maximum);
        ui->RzSpinEdit3->setValue(minimum);
    } else {
        ui->RzSpinEdit3->setValue(minimum);
        ui->RzSpinEdit4->setValue(maximum);
    }
}

void SensorChartWindow::RzSpinEdit3Change(double value) {
    PlotAxis* left = ui->DBChart1->chart().verticalAxis();
    const bool isMaximum = sender() ? sender()->property("tag").toInt() == 2 : false;
    if (!isMaximum) {
        const double v = ChartLogic::clampedMinimum(ui->RzSpinEdit3->value(), ui->RzSpinEdit4->value());
        if (v != ui->RzSpinEdit3->value())
            ui->RzSpinEdit3->setValue(v);
        left->setRange(v, std::max(v, ui->RzSpinEdit4->value()));
        if (sender())
            return;
    }
    const double v = ChartLogic::clampedMaximum(ui->RzSpinEdit4->value(), ui->RzSpinEdit3->value());
    if (v != ui->RzSpinEdit4->value())
        ui->RzSpinEdit4->setValue(v);
    left->setRange(std::min(v, ui->RzSpinEdit3->value()), v);
    Q_UNUSED(value);
}

void SensorChartWindow::RzSpinEdit5Change(int value) {
    PlotAxis* bottom = ui->DBChart1->chart().horizontalAxis(0);
    // An automatic time axis takes the span of the readings at the next draw anyway.
    if (bottom->isAutomatic())
        return;
    bottom->setViewRange(bottom->minimum(), bottom->minimum() + value * kMsPerMinute);
}

void SensorChartWindow::RzButton1Click() {
    const PlotAxis* left = ui->DBChart1->chart().verticalAxis();
    const ChartLogic::Range r = AxisRules::widened({left->minimum(), left->maximum()});
    setValueRange(r.minimum, r.maximum);
}

void SensorChartWindow::RzButton2Click() {
    const PlotAxis* left = ui->DBChart1->chart().verticalAxis();
    const ChartLogic::Range r = AxisRules::narrowed({left->minimum(), left->maximum()});
    setValueRange(r.minimum, r.maximum);
}

void SensorChartWindow::RzButton5Click() {
    PlotAxis* bottom = ui->DBChart1->chart().horizontalAxis(0);
    if (bottom->isAutomatic())
        return;
    const ChartLogic::Range r = AxisRules::widened({bottom->minimum(), bottom->maximum()});
    bottom->setViewRange(r.minimum, r.maximum);
    ui->RzSpinEdit5->setValue(ChartLogic::spanMinutes(r));
}

void SensorChartWindow::RzButton6Click() {
    PlotAxis* bottom = ui->DBChart1->chart().horizontalAxis(0);
    if (bottom->isAutomatic())
        return;
    const ChartLogic::Range r = ChartLogic::narrowedTime({bottom->minimum(), bottom->maximum()});
    bottom->setViewRange(r.minimum, r.maximum);
    ui->RzSpinEdit5->setValue(ChartLogic::spanMinutes(r));
}

void SensorChartWindow::DBChart1Zoom() {
    DBChart1Scroll();
    const PlotAxis* bottom = ui->DBChart1->chart().horizontalAxis(0);
    const int minutes = qRound((bottom->maximum() - bottom->minimum()) / kMsPerMinute);
    if (minutes == ui->RzSpinEdit5->value())
        RzSpinEdit5Change(minutes); // keep the axis on whole minutes even when the field shows the same
    else
        ui->RzSpinEdit5->setValue(minutes);
}

void SensorChartWindow::DBChart1Scroll() {
    const PlotAxis* left = ui->DBChart1->chart().verticalAxis();
    setValueRange(left->minimum(), left->maximum());
    // Fields that did not change still put the axis on their rounded values.
    RzSpinEdit3Change(ui->RzSpinEdit3->value());
}

void SensorChartWindow::RzButton7Click() {
    const double limit = ui->RzNumericEdit1->value();
    band_->setRange(limit, -limit);
    context_.settings().values().limit = limit;
    context_.saveLimits(this);
}

void SensorChartWindow::ChartTool4Resized() {
    const double limit = AxisRules::draggedLimit(ui->RzNumericEdit1->value(), band_->start(), band_->end());
    ui->RzNumericEdit1->setValue(limit);
    band_->setRange(ui->RzNumericEdit1->value(), -ui->RzNumericEdit1->value());
    context_.settings().values().limit = limit; // unrounded, as dragged
    context_.saveLimits(this);
}

void SensorChartWindow::RzButton8Click() {
    if (!dbConnected() || currentType_ < 0)
        return;
    const int typeNumber = sensorTypes_[currentType_].id;
    const int size = int(ui->RzNumericEdit2->value());
    for (const ChannelRow& row : channels_.rows()) {
        CurrentSensorCode = row.sensorCode;
        const int area = areaOfCode(row.sensorCode);
        if (area < 0 || sensorTypeOf(row.sensorCode).value_or(-1) != typeNumber || row.seriesIndex < 0)
            continue;
        if (PlotSeries* s = AreaSeries[std::size_t(area)][std::size_t(row.seriesIndex)]) {
            s->setMarkerSize(QSize(size, size));
            s->setMarkersVisible(ui->CheckBox1->isChecked());
        }
    }
}

void SensorChartWindow::Button2Click() {
    ui->DBChart1->printPreview(context_.dialogs(), QStringLiteral("챠트 프린트 미리보기"));
}

void SensorChartWindow::AdvOfficeColorSelector1SelectColor(const QColor& color) {
    const int row = channels_.findCode(CurrentSensorCode);
    if (row < 0)
        return;
    const ChannelRow& channel = channels_.rows()[std::size_t(row)];
    const int area = areaOfCode(channel.sensorCode);
    if (area < 0 || channel.seriesIndex < 0)
        return;
    PlotSeries* series = AreaSeries[std::size_t(area)][std::size_t(channel.seriesIndex)];
    if (!series)
        return;
    series->setColor(color);
    SeriesColors colors(iniPath_);
    colors.setColor(areaLetter(area), channel.sensorCode, color);
    QString error;
    if (!colors.save(&error))
        context_.dialogs().error(this, error);
}

void SensorChartWindow::RzCheckTree1MouseLeave() {
    ui->AdvToolPanel1->setFocus();
}

bool SensorChartWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->RzCheckTree1 && event->type() == QEvent::Leave)
        RzCheckTree1MouseLeave();
    return QWidget::eventFilter(watched, event);
}

void SensorChartWindow::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    saveChartRange(iniPath_, {ui->RzSpinEdit3->value(), ui->RzSpinEdit4->value(), ui->RzSpinEdit5->value()});
}

void SensorChartWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}
