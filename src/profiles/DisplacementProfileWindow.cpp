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

#include <QDateTime>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QScopeGuard>

namespace {
const QString kNotLoggedIn = QStringLiteral("로그인 되어 있지 않습니다.");
const QString kNotConnected = QStringLiteral("시스템 데이터 베이스에 연결 되어 있지 않습니다.");
const QString kNoData = QStringLiteral("데이터가 없습니다.");
const QString kNothingSelected = QStringLiteral("선택된 항목이 없습니다.");
const QString kSaved = QStringLiteral("엑셀 파일로 저장했습니다.");
const QString kSimple = QStringLiteral("단순 변위");
const QString kCumulative = QStringLiteral("누적 변위");
const char* const kTag = "tag";
} // namespace

DisplacementProfileWindow::DisplacementProfileWindow(ClientContext& context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::DisplacementProfileWindow>()),
      model_(new ProfileResultModel(this)), iniPath_(context.chartSettingsPath()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FSumChartView"));
    for (const Inclinometer& inclinometer : inclinometers())
        ui_->ComboBox2->addItem(inclinometer.caption);
    ui_->Splitter1->setSizes({364, 1035 - 209 - 364});

    QTableView* grid = ui_->DBGridEh2;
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

    ui_->RzRadioButton4->setProperty(kTag, 0);
    ui_->RzRadioButton5->setProperty(kTag, 1);
    ui_->RzRadioButton9->setProperty(kTag, 2);
    ui_->RzButton2->setProperty(kTag, 1);
    ui_->Button5->setProperty(kTag, 1);
    ui_->Button7->setProperty(kTag, 2);

    ProfileChart::setUp(ui_->Chart1->chart(), xBand_, yBand_);
    ui_->Chart1->setTipDelays(300, 3000);
    connectSignals();
}

DisplacementProfileWindow::~DisplacementProfileWindow() = default;

PlotWidget& DisplacementProfileWindow::chartWidget() const {
    return *ui_->Chart1;
}

PlotSeries* DisplacementProfileWindow::xSeries(int row) const {
    return row >= 0 && std::size_t(row) < XSeries.size() ? XSeries[std::size_t(row)] : nullptr;
}

PlotSeries* DisplacementProfileWindow::ySeries(int row) const {
    return row >= 0 && std::size_t(row) < YSeries.size() ? YSeries[std::size_t(row)] : nullptr;
}

void DisplacementProfileWindow::connectSignals() {
    connect(ui_->ComboBox2, &QComboBox::activated, this, &DisplacementProfileWindow::ComboBox2Change);
    connect(ui_->ComboBox1, &QComboBox::activated, this, &DisplacementProfileWindow::ComboBox1xChange);
    connect(ui_->Button6, &QPushButton::clicked, this, &DisplacementProfileWindow::Button6Click);
    connect(ui_->RzRadioButton6, &QRadioButton::clicked, this, &DisplacementProfileWindow::Button6Click);
    connect(ui_->RzRadioButton7, &QRadioButton::clicked, this, &DisplacementProfileWindow::Button6Click);
    connect(ui_->RzButton1, &QPushButton::clicked, this, &DisplacementProfileWindow::RzButton1Click);
    connect(ui_->RzRadioButton4, &QRadioButton::clicked, this,
            &DisplacementProfileWindow::RzRadioButton4Click);
    connect(ui_->RzRadioButton5, &QRadioButton::clicked, this,
            &DisplacementProfileWindow::RzRadioButton4Click);
    connect(ui_->RzRadioButton9, &QRadioButton::clicked, this,
            &DisplacementProfileWindow::RzRadioButton4Click);
    connect(ui_->DBGridEh2->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DisplacementProfileWindow::DBGridEh2SelectionChanged);
    connect(ui_->AdvSpinEdit1, &QDoubleSpinBox::valueChanged, this,
            &DisplacementProfileWindow::AdvSpinEdit1Change);
    connect(ui_->AdvSpinEdit2, &QDoubleSpinBox::valueChanged, this,
            &DisplacementProfileWindow::AdvSpinEdit1Change);
    connect(ui_->AdvSpinEdit3, &QDoubleSpinBox::valueChanged, this,
            &DisplacementProfileWindow::AdvSpinEdit3Change);
    connect(ui_->AdvSpinEdit4, &QDoubleSpinBox::valueChanged, this,
            &DisplacementProfileWindow::AdvSpinEdit3Change);
    connect(ui_->Button1, &QPushButton::clicked, this, &DisplacementProfileWindow::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &DisplacementProfileWindow::Button2Click);
    connect(ui_->Button3, &QPushButton::clicked, this, &DisplacementProfileWindow::Button3Click);
    connect(ui_->Button4, &QPushButton::clicked, this, &DisplacementProfileWindow::Button4Click);
    connect(ui_->RzButton7, &QPushButton::clicked, this, &DisplacementProfileWindow::RzButton7Click);
    connect(xBand_, &ColorBand::resized, this, &DisplacementProfileWindow::ChartTool1Resized);
    connect(yBand_, &ColorBand::resized, this, &DisplacementProfileWindow::ChartTool2Resized);
    connect(ui_->RzButton2, &QPushButton::clicked, this, &DisplacementProfileWindow::RzButton2Click);
    connect(ui_->Button5, &QPushButton::clicked, this, &DisplacementProfileWindow::Button5Click);
    connect(ui_->Button7, &QPushButton::clicked, this, &DisplacementProfileWindow::Button5Click);
    PlotChart& chart = ui_->Chart1->chart();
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
    resize(1000, 800);
    for (InclinometerGeometry& g : geometry_) {
        g.topDepth = 0.0;
        g.anchorGap = 2.0;
    }
    if (context_.session().dbConnection().isOpen()) {
        {
            const QSignalBlocker b1(ui_->AdvSpinEdit3), b2(ui_->AdvSpinEdit4);
            ui_->AdvSpinEdit3->setValue(50);
            ui_->AdvSpinEdit4->setValue(-50);
        }
        PlotChart& chart = ui_->Chart1->chart();
        chart.horizontalAxis(0)->setRange(-50, 50);
        chart.horizontalAxis(1)->setRange(-50, 50);
        const StoredSettings& settings = context_.settings().values();
        ui_->RzNumericEdit1->setValue(settings.vLimitX);
        ui_->RzNumericEdit2->setValue(settings.vLimitY);
        xBand_->setRange(settings.vLimitX, -settings.vLimitX);
        yBand_->setRange(settings.vLimitY, -settings.vLimitY);
        ui_->ComboBox2->setCurrentIndex(0);
        ComboBox2Change();
    } else {
        context_.dialogs().message(this, kNotConnected);
    }
    const QDateTime now = QDateTime::currentDateTime();
    ui_->DateTimePicker1->setDate(now.addDays(-7).date());
    ui_->DateTimePicker2->setDate(now.date());
    applyAxisChoice(0);
}

void DisplacementProfileWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        if (context_.session().dbConnection().isOpen())
            ComboBox2Change();
    }
}

void DisplacementProfileWindow::resetDepthAxis(int inclinometer) {
    const InclinometerGeometry& g = geometry_[std::size_t(inclinometer)];
    const double bottom = -(g.topDepth + (levelCount_ - 1) * levelInterval_ + g.anchorGap);
    {
        const QSignalBlocker b1(ui_->AdvSpinEdit1), b2(ui_->AdvSpinEdit2);
        ui_->AdvSpinEdit1->setValue(0);
        ui_->AdvSpinEdit2->setValue(bottom);
    }
    ui_->Chart1->chart().verticalAxis()->setRange(ui_->AdvSpinEdit2->value() - 1, ui_->AdvSpinEdit1->value());
}

void DisplacementProfileWindow::ComboBox2Change() {
    const int n = qMax(0, ui_->ComboBox2->currentIndex());
    levelCount_ = 35;
    levelInterval_ = 2.0;
    resetDepthAxis(n);
    if (!checkConnection())
        return;
    try {
        const QStringList dates =
            ProfileQueries::readingDates(context_.session().dbConnection(), inclinometers()[n]);
        const QSignalBlocker blocker(ui_->ComboBox1);
        ui_->ComboBox1->clear();
        ui_->ComboBox1->addItems(dates);
        IniFile ini(iniPath());
        QString error;
        baseDate_ = ProfileBaseDates::settle(ini, n, dates, &error);
        if (!error.isEmpty())
            context_.dialogs().error(this, error);
        ui_->ComboBox1->setCurrentIndex(baseDate_.isEmpty() ? -1 : ui_->ComboBox1->findText(baseDate_));
    } catch (const DatabaseError& e) {
        context_.dialogs().error(this, e.text);
    }
}

void DisplacementProfileWindow::ComboBox1xChange() {
    baseDate_ = ui_->ComboBox1->currentText();
    IniFile ini(iniPath());
    QString error;
    if (!ProfileBaseDates::store(ini, qMax(0, ui_->ComboBox2->currentIndex()), baseDate_, &error))
        context_.dialogs().error(this, error);
}

void DisplacementProfileWindow::Button6Click() {
    ui_->Chart1->chart().setTitle(ui_->RzRadioButton6->isChecked() ? kSimple : kCumulative);
    LoadProfiles();
}

void DisplacementProfileWindow::RzButton1Click() {
    close();
}

void DisplacementProfileWindow::discardSeries() {
    PlotChart& chart = ui_->Chart1->chart();
    for (auto* list : {&XSeries, &YSeries}) {
        for (PlotSeries* series : *list)
            if (series)
                chart.removeSeries(series);
        list->clear();
    }
}

void DisplacementProfileWindow::LoadProfiles() {
    if (!checkConnection())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const int n = qMax(0, ui_->ComboBox2->currentIndex());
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
        if (ui_->ComboBox1->count() == 0) {
            // The chart keeps what it showed; the grid shows the columns without rows.
            XSeries.clear();
            YSeries.clear();
            model_->setResult(std::move(result));
            loaded_ = true;
            context_.dialogs().message(this, kNoData);
            return;
        }
        const QSqlDatabase db = context_.session().dbConnection();
        const SqlDialect& dialect = context_.session().dialect();
        const std::vector<double> base =
            ProfileQueries::baseReadings(db, dialect, inclinometer, sensors, baseDate_);
        ReadingColumns period = ProfileQueries::periodReadings(
            db, dialect, inclinometer, sensors, ui_->DateTimePicker1->date(), ui_->DateTimePicker2->date());
        const DisplacementMode mode =
            ui_->RzRadioButton6->isChecked() ? DisplacementMode::Simple : DisplacementMode::Cumulative;
        result.table = computeDisplacements(period.times, period.values, base, mode);

        discardSeries();
        XSeries.assign(result.table.rowCount(), nullptr);
        YSeries.assign(result.table.rowCount(), nullptr);
        loadedGeometry_ = geometry;
        model_->setResult(std::move(result));
        ui_->DBGridEh2->resizeColumnToContents(0);
        loaded_ = true;
    } catch (const DatabaseError& e) {
        context_.dialogs().error(this, e.text);
    }
}

void DisplacementProfileWindow::SetProfileVisible(int row, bool selected) {
    if (row < 0 || row >= model_->rowCount() || std::size_t(row) >= XSeries.size())
        return;
    PlotChart& chart = ui_->Chart1->chart();
    const bool xOn = selected && chart.horizontalAxis(0)->isVisible();
    const bool yOn = selected && chart.horizontalAxis(1)->isVisible();
    PlotSeries*& x = XSeries[std::size_t(row)];
    PlotSeries*& y = YSeries[std::size_t(row)];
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

void DisplacementProfileWindow::DBGridEh2SelectionChanged(const QItemSelection& selected,
                                                          const QItemSelection& deselected) {
    if (!loaded_ || model_->rowCount() == 0)
        return;
    // Every row that left the selection is hidden, not only the current one.
    for (const QItemSelectionRange& range : deselected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (!ui_->DBGridEh2->selectionModel()->isRowSelected(row))
                SetProfileVisible(row, false);
    for (const QItemSelectionRange& range : selected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            SetProfileVisible(row, true);
}

int DisplacementProfileWindow::axisTag() const {
    if (ui_->RzRadioButton5->isChecked())
        return 1;
    return ui_->RzRadioButton9->isChecked() ? 2 : 0;
}

void DisplacementProfileWindow::RzRadioButton4Click() {
    const QVariant tag = sender() ? sender()->property(kTag) : QVariant();
    applyAxisChoice(tag.isValid() ? tag.toInt() : axisTag());
}

void DisplacementProfileWindow::applyAxisChoice(int tag) {
    const ProfileRules::AxisChoice choice = ProfileRules::axisChoice(tag);
    PlotChart& chart = ui_->Chart1->chart();
    PlotAxis* xAxis = chart.horizontalAxis(0);
    PlotAxis* yAxis = chart.horizontalAxis(1);
    if (choice.placeX)
        xAxis->setPlacement(choice.xFrom, choice.xTo);
    if (choice.placeY)
        yAxis->setPlacement(choice.yFrom, choice.yTo);
    (choice.displacementOnX ? ui_->RzRadioButton1 : ui_->RzRadioButton2)->setChecked(true);
    xBand_->setActive(choice.xShown);
    yBand_->setActive(choice.yShown);
    xAxis->setVisible(choice.xShown);
    yAxis->setVisible(choice.yShown);
    ui_->RzRadioButton1->setEnabled(choice.xShown);
    ui_->RzNumericEdit1->setEnabled(choice.xShown);
    ui_->RzRadioButton2->setEnabled(choice.yShown);
    ui_->RzNumericEdit2->setEnabled(choice.yShown);
    if (!loaded_)
        return;
    const QItemSelectionModel* selection = ui_->DBGridEh2->selectionModel();
    for (int row = 0; row < model_->rowCount(); ++row)
        SetProfileVisible(row, selection->isRowSelected(row));
}

void DisplacementProfileWindow::AdvSpinEdit1Change() {
    PlotAxis* depth = ui_->Chart1->chart().verticalAxis();
    depth->setMinimum(ui_->AdvSpinEdit2->value());
    depth->setMaximum(ui_->AdvSpinEdit1->value());
}

PlotAxis* DisplacementProfileWindow::chosenDisplacementAxis() const {
    if (ui_->RzRadioButton1->isChecked())
        return ui_->Chart1->chart().horizontalAxis(0);
    if (ui_->RzRadioButton2->isChecked())
        return ui_->Chart1->chart().horizontalAxis(1);
    return nullptr;
}

void DisplacementProfileWindow::AdvSpinEdit3Change() {
    if (PlotAxis* axis = chosenDisplacementAxis()) {
        axis->setMinimum(ui_->AdvSpinEdit4->value());
        axis->setMaximum(ui_->AdvSpinEdit3->value());
    }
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

void DisplacementProfileWindow::Button1Click() {
    zoom(ui_->Chart1->chart().verticalAxis(), true);
}

void DisplacementProfileWindow::Button2Click() {
    zoom(ui_->Chart1->chart().verticalAxis(), false);
}

void DisplacementProfileWindow::Button3Click() {
    zoom(chosenDisplacementAxis(), true);
}

void DisplacementProfileWindow::Button4Click() {
    zoom(chosenDisplacementAxis(), false);
}

void DisplacementProfileWindow::RzButton7Click() {
    context_.settings().values().vLimitX = ui_->RzNumericEdit1->value();
    context_.settings().values().vLimitY = ui_->RzNumericEdit2->value();
    xBand_->setRange(ui_->RzNumericEdit1->value(), -ui_->RzNumericEdit1->value());
    yBand_->setRange(ui_->RzNumericEdit2->value(), -ui_->RzNumericEdit2->value());
    context_.saveLimits(this);
}

void DisplacementProfileWindow::bandResized(ColorBand* band, QDoubleSpinBox* box, double& limit) {
    const double value = AxisRules::draggedLimit(box->value(), band->start(), band->end());
    limit = value;
    box->setValue(value);
    band->setRange(box->value(), -box->value());
    context_.saveLimits(this);
}

void DisplacementProfileWindow::ChartTool1Resized() {
    bandResized(xBand_, ui_->RzNumericEdit1, context_.settings().values().vLimitX);
}

void DisplacementProfileWindow::ChartTool2Resized() {
    bandResized(yBand_, ui_->RzNumericEdit2, context_.settings().values().vLimitY);
}

void DisplacementProfileWindow::RzButton2Click() {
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
    const QString sheet = ui_->RzRadioButton6->isChecked() ? kSimple : kCumulative;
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

void DisplacementProfileWindow::Button5Click() {
    // The limit bands belong on the screen only, neither on paper nor in a picture.
    xBand_->setActive(false);
    yBand_->setActive(false);
    const QVariant tag = sender() ? sender()->property(kTag) : QVariant(1);
    if (tag.toInt() == 1) {
        ui_->Chart1->printPreview(context_.dialogs(), QStringLiteral("그래프 출력"));
    } else {
        exportChart(*ui_->Chart1, context_.dialogs());
    }
    PlotChart& chart = ui_->Chart1->chart();
    xBand_->setActive(chart.horizontalAxis(0)->isVisible());
    yBand_->setActive(chart.horizontalAxis(1)->isVisible());
}
