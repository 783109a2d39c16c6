#include "status/StatusBoardWindow.h"

#include "client/ClientContext.h"
#include "client/LevelDialog.h"
#include "client/ServerMessages.h"
#include "client/ServerSession.h"
#include "core/DateTimeText.h"
#include "data/DatabaseError.h"
#include "data/SensorCode.h"
#include "data/SiteCatalogue.h"
#include "data/SqlDialect.h"
#include "data/WorkerConnections.h"
#include "levels/Freshness.h"
#include "levels/InclinometerBaseDates.h"
#include "status/StatusBoardLayout.h"
#include "status/StatusReadings.h"
#include "status/StatusValueCell.h"
#include "status/StatusValueFormat.h"
#include "ui/BusyIndicator.h"
#include "ui/UserDialogs.h"
#include "work/TaskRunner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <limits>

namespace {

const QString kResetText = QStringLiteral("0.00");
const QString kRefreshTimeCaption = QStringLiteral("갱신: %1");
const QString kLatestReadingCaption = QStringLiteral("최근 데이터: %1");
const QString kNoTime = QStringLiteral("없음");
constexpr int kRefreshLineHeight = 18;
constexpr int kStaleIconSize = 11;

// The marks of the cells, and how the legend names them.
struct MarkLook {
    const char* property;
    QString caption;
};
const std::array<MarkLook, 6>& markLooks() {
    static const std::array<MarkLook, 6> looks{{
        {"", QStringLiteral("정상")},
        {"alert", QStringLiteral("주의")},
        {"alarm", QStringLiteral("경보")},
        {"novalue", QStringLiteral("값 없음")},
        {"stale", QStringLiteral("지연")},
        {"staleAlarm", QStringLiteral("지연·경보")},
    }};
    return looks;
}

// A small grey clock for the tab of an area whose data stopped: it reads without colour. Built once per
// board: a new icon per refresh would grow the tab bar's pixmap cache on every refresh.
QIcon staleIcon() {
    QPixmap pixmap(kStaleIconSize, kStaleIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.3));
    painter.setBrush(QColor(0xE0, 0xE0, 0xE0));
    painter.drawEllipse(QRectF(0.75, 0.75, 9.5, 9.5));
    painter.drawLine(QPointF(5.5, 5.5), QPointF(5.5, 2.5));
    painter.drawLine(QPointF(5.5, 5.5), QPointF(7.7, 6.8));
    return QIcon(pixmap);
}

QString timeOrNone(const std::optional<QDateTime>& time) {
    return time ? dateTimeText(*time) : kNoTime;
}

// Look of the board: white pages on a light tab control with an orange bar on the active tab, rounded
// group boxes captioned in the active-caption colour, flat bordered value cells.
QString boardStyleSheet() {
    const QPalette palette = QApplication::palette();
    return QStringLiteral(
               "QTabWidget::pane { background: #F7F6F5; border: 1px solid #C8C8C8; }"
               "QTabBar::tab { height: 20px; padding: 0 6px; background: #F7F6F5; border: 1px solid #C8C8C8;"
               " border-bottom: none; margin-right: 1px; }"
               "QTabBar::tab:selected { background: white; border-top: 3px solid #F09B14; }"
               "QWidget[statusPage=\"true\"] { background: white; }"
               "QLabel[statusTitle=\"true\"] { color: white; font: bold 13px Tahoma;"
               " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 #F7F6F5); }"
               "QGroupBox { background: white; border: 1px solid #B4B4B4; border-radius: 6px; margin-top: "
               "7px;"
               " font: bold 13px Tahoma; color: %1; }"
               "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top center; padding: 0 "
               "3px; }"
               "QLabel[statusTime=\"true\"] { color: #404040; font: 12px NanumGothic; }"
               "QLabel[statusCaption=\"true\"] { color: black; font: 13px Tahoma; }"
               "QLabel[statusCaption=\"bold\"] { color: black; font: bold 13px Tahoma; }"
               "QLabel[statusTime=\"stale\"] { color: #8C2A00; font: bold 12px NanumGothic; }")
        .arg(palette.color(QPalette::Highlight).name());
}

} // namespace

StatusBoardWindow::StatusBoardWindow(ClientContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("statusBoardWindow"));
    setWindowTitle(QStringLiteral("데이터 수집 상황"));
    setStyleSheet(boardStyleSheet());
    buildPages();

    connect(&context_.levelBook(), &LevelBook::changed, this, &StatusBoardWindow::applyMarks);

    refreshRunner_ = new TaskRunner(QStringLiteral("데이터 수집 상황"), this);
    new BusyIndicator(*refreshRunner_, this, context_.statusBar().progressBar());
    connect(refreshRunner_, &TaskRunner::failed, this, [this](const TaskError& e) {
        BoardReadings failed;
        failed.error = e.text;
        showReadings(failed);
    });
    staleIcon_ = staleIcon();
}

void StatusBoardWindow::buildPages() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    areaPages_ = new QTabWidget(this);
    areaPages_->setObjectName(QStringLiteral("areaPages"));
    areaPages_->tabBar()->setExpanding(false);
    // Seven captions and their clocks fit the board's width when every area is stale: no scroll arrows.
    areaPages_->setIconSize(QSize(kStaleIconSize, kStaleIconSize));
    layout->addWidget(areaPages_);
    for (const StatusPage& pageLayout : statusBoardPages())
        areaPages_->addTab(buildPage(pageLayout), pageLayout.designCaption);
    areaPages_->setCurrentIndex(0);

    layout->addWidget(buildLegendLine());
}

// Under the pages: the legend of the cell marks, the level dialog's button and the refresh time.
QWidget* StatusBoardWindow::buildLegendLine() {
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("legendLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(6, 1, 0, 1);
    row->setSpacing(3);
    for (const MarkLook& look : markLooks()) {
        auto* swatch = new StatusMarkLabel(look.caption, Qt::white, line);
        swatch->setObjectName(
            QStringLiteral("legend_%1")
                .arg(*look.property ? QString::fromLatin1(look.property) : QStringLiteral("normal")));
        swatch->setMark(QString::fromLatin1(look.property));
        swatch->setContentsMargins(5, 1, 5, 1); // the frame and four pixels either side of the caption
        swatch->setAlignment(Qt::AlignCenter);
        swatch->setFixedHeight(kRefreshLineHeight);
        row->addWidget(swatch);
    }
    auto* levels = new QPushButton(QStringLiteral("경보 수준..."), line);
    levels->setObjectName(QStringLiteral("editLevelsButton"));
    levels->setFixedHeight(kRefreshLineHeight + 2);
    connect(levels, &QPushButton::clicked, this, &StatusBoardWindow::editLevels);
    row->addSpacing(8);
    row->addWidget(levels);
    row->addStretch(1);
    refreshTimeLabel_ = new QLabel(kRefreshTimeCaption.arg(kNoTime), line);
    refreshTimeLabel_->setObjectName(QStringLiteral("refreshTimeLabel"));
    refreshTimeLabel_->setProperty("statusTime", true);
    refreshTimeLabel_->setContentsMargins(6, 0, 6, 0);
    refreshTimeLabel_->setFixedHeight(kRefreshLineHeight);
    refreshTimeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(refreshTimeLabel_);
    return line;
}

QWidget* StatusBoardWindow::buildPage(const StatusPage& pageLayout) {
    using namespace StatusGeometry;
    auto* page = new QWidget;
    page->setObjectName(pageLayout.objectName);
    page->setProperty("statusPage", true);
    page->setAttribute(Qt::WA_StyledBackground);

    auto* title = new QLabel(QStringLiteral("Point_A"), page);
    title->setProperty("statusTitle", true);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(kTitleBarLeft, kTitleBarTop, pageLayout.titleBarWidth, kTitleBarHeight);

    // Above the title bar's right end: when the values on this page were taken.
    auto* latest = new QLabel(kLatestReadingCaption.arg(kNoTime), page);
    latest->setObjectName(QStringLiteral("latestReadingLabel"));
    latest->setProperty("statusTime", true);
    latest->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    latest->setGeometry(kTitleBarLeft, 0, pageLayout.titleBarWidth, kTitleBarTop);
    latestReadingLabels_.insert(pageLayout.areaLetter, latest);

    for (const StatusGroup& groupLayout : pageLayout.groups)
        addGroup(page, groupLayout, pageLayout.areaLetter);
    return page;
}

void StatusBoardWindow::addGroup(QWidget* page, const StatusGroup& groupLayout, const QString& areaLetter) {
    auto* group = new QGroupBox(groupLayout.caption, page);
    group->setObjectName(groupLayout.objectName);
    group->setAlignment(Qt::AlignHCenter);
    group->setGeometry(groupLayout.geometry);
    for (const StatusCaptionPlace& place : statusCaptions(groupLayout)) {
        auto* caption = new QLabel(place.text, group);
        caption->setProperty("statusCaption", place.bold ? QStringLiteral("bold") : QStringLiteral("true"));
        caption->setAlignment(Qt::AlignCenter);
        caption->setGeometry(place.geometry);
    }
    for (const StatusCellPlace& place : statusCells(groupLayout, areaLetter)) {
        cells_.insert(place.code.toUpper(),
                      new StatusValueCell(place.code, place.combined, place.geometry, group));
    }
}

QLabel* StatusBoardWindow::cell(const QString& code) const {
    return cells_.value(code.toUpper());
}

bool StatusBoardWindow::start() {
    using namespace StatusGeometry;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(kWindowWidth, kWindowHeight);
    else
        resize(kWindowWidth, kWindowHeight);

    // Connected, the captions and the type limits come from the session's catalogue snapshot and the
    // first readings are read on the worker, as every refresh is: a server that does not answer leaves the
    // window free.
    if (context_.serverState() == ServerState::Connected) {
        try {
            loadAreaCaptions();
            loadTypeLimits();
        } catch (const DatabaseError& e) {
            // The board keeps its design texts and still shows the readings it can read.
            context_.dialogs().error(this, e.text);
        }
        refreshValues();
        return true;
    }
    try {
        // A session the user closed is not reopened behind his back: the pages keep their design captions.
        // Before any login the catalogue answers that nothing is connected, and that is reported.
        if (context_.serverState() != ServerState::Disconnected) {
            loadAreaCaptions();
            loadTypeLimits();
        }
    } catch (const DatabaseError& e) {
        // The board stays open with its design texts; a later refresh fills it.
        context_.dialogs().error(this, e.text);
        return true;
    }
    context_.dialogs().message(this, ServerMessages::kDatabaseNotConnected);
    closeBoard();
    return false;
}

void StatusBoardWindow::loadAreaCaptions() {
    const QList<AreaRow> rows = context_.session().catalogue().areasInIdOrder();
    QStringList catalogueNames;
    for (const StatusPage& pageLayout : statusBoardPages())
        catalogueNames << pageLayout.catalogueName;
    for (const auto& [page, caption] : pageCaptionsFromCatalogue(rows, catalogueNames))
        areaPages_->setTabText(page, caption);
}

void StatusBoardWindow::loadTypeLimits() {
    typeLimits_.clear();
    for (const SensorTypeRow& type : context_.session().catalogue().sensorTypes())
        if (!typeLimits_.contains(type.id))
            typeLimits_.insert(type.id, type.limit);
}

void StatusBoardWindow::refreshValues() {
    // A refresh asked for while the previous one's error report is still open (a timer tick during the
    // modal report) is dropped, so reports never pile up.
    if (closed_ || errorReportOpen_ || context_.serverState() != ServerState::Connected)
        return;
    refreshStartedAt_ = QDateTime::currentDateTime();
    ServerSession& session = context_.session();
    // The session may connect elsewhere while the read runs; the read keeps a dialect of its own.
    const std::shared_ptr<const SqlDialect> dialect = session.dialect().copy();
    BoardReadRequest request;
    request.baseDates = InclinometerBaseDates::storedByArea(context_.chartSettingsPath());
    request.knownBases = knownBases_;
    refreshRunner_->run(
        [dialect, request, connections = WorkerConnections(session)](TaskControl&) {
            return readBoardReadings(connections.connection(DbConnection::Data), *dialect, request);
        },
        [this](const BoardReadings& readings) { showReadings(readings); });
}

// The values replace the previous ones only now, so a slow read leaves the last values in sight.
// A refresh that failed keeps the last known readings of the areas it did not reach, marked as not current.
void StatusBoardWindow::showReadings(const BoardReadings& latest) {
    const bool failed = !latest.error.isEmpty();
    const BoardReadings readings = failed ? withLastKnownAreas(latest, lastReadings_) : latest;
    if (!failed)
        lastGoodRefresh_ = dateTimeText(refreshStartedAt_);
    resetValues();
    showRefreshTime(failed);
    for (const AreaLatest& area : readings.areas) {
        for (const ChannelReading& reading : area.readings)
            showValue(reading.code, reading.value);
        showLatestReadingTime(area.letter, area.time);
        if (area.current && area.base)
            knownBases_.insert(area.letter, *area.base);
    }
    lastReadings_ = readings;
    lastShownAt_ = QDateTime::currentDateTime();
    applyMarks();
    if (QWidget* page = areaPages_->currentWidget())
        page->update();
    // Cells never read keep "0.00" and their pages no reading time; the next tick tries again.
    if (failed)
        reportError(readings.error);
}

void StatusBoardWindow::showRefreshTime(bool failed) {
    const QString started = dateTimeText(refreshStartedAt_);
    refreshTimeLabel_->setText(
        failed ? QStringLiteral("갱신 실패: %1 · 마지막 성공: %2")
                     .arg(started, lastGoodRefresh_.isEmpty() ? kNoTime : lastGoodRefresh_)
               : kRefreshTimeCaption.arg(started));
    const QString look = failed ? QStringLiteral("stale") : QStringLiteral("true");
    if (refreshTimeLabel_->property("statusTime").toString() != look) {
        refreshTimeLabel_->setProperty("statusTime", look);
        refreshTimeLabel_->style()->unpolish(refreshTimeLabel_);
        refreshTimeLabel_->style()->polish(refreshTimeLabel_);
    }
}

void StatusBoardWindow::applyMarks() {
    if (!lastShownAt_.isValid())
        return;
    QStringList pageLetters;
    for (const StatusPage& pageLayout : statusBoardPages())
        pageLetters << pageLayout.areaLetter;
    const LevelSettings& settings = context_.levelSettings(this);
    marks_ = markBoard(
        lastReadings_, settings.levels, settings.freshness, wallClockMilliseconds(lastShownAt_),
        [this](int type) { return typeLimits_.value(type, std::numeric_limits<double>::quiet_NaN()); },
        pageLetters);
    marks_.summary.lastGoodRefresh = lastGoodRefresh_;

    QHash<QString, AreaState> areaOf;
    for (const AreaState& area : std::as_const(marks_.areas))
        areaOf.insert(area.letter, area);
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
        const auto state = marks_.cells.constFind(it.key());
        if (state == marks_.cells.cend()) {
            it.value()->showMark(QString(), QString());
            continue;
        }
        const QString letter = it.key().left(1);
        it.value()->showMark(cellLook(*state), cellToolTip(*state, areaOf.value(letter).freshness));
    }
    for (int page = 0; page < statusBoardPages().size(); ++page) {
        const auto found = areaOf.constFind(pageLetters.at(page));
        markPage(page, found == areaOf.cend() ? nullptr : &*found);
    }
    context_.statusBar().showLevelSummary(marks_.summary);
    emit levelSummaryChanged(marks_.summary);
}

// The tab and the latest-reading line of a page: the age of the latest reading, and whether it is stale.
void StatusBoardWindow::markPage(int page, const AreaState* area) {
    const StatusPage& pageLayout = statusBoardPages().at(page);
    QLabel* label = latestReadingLabels_.value(pageLayout.areaLetter);
    const AreaFreshness* freshness = area ? &area->freshness : nullptr;
    const bool stale = freshness && freshness->state != Freshness::Fresh;
    const bool old = stale || (area && !area->current);
    std::optional<QDateTime> time;
    for (const AreaLatest& area : std::as_const(lastReadings_.areas))
        if (area.letter == pageLayout.areaLetter)
            time = area.time;
    QString toolTip;
    if (label)
        label->setText(kLatestReadingCaption.arg(timeOrNone(time)));
    const QString notRead = area && !area->current ? QStringLiteral(", 갱신 실패") : QString();
    if (freshness && freshness->state != Freshness::NoData) {
        const QString age =
            QStringLiteral(" (%1 전%2%3)")
                .arg(ageText(freshness->ageMs), stale ? QStringLiteral(", 지연") : QString(), notRead);
        if (label && time)
            label->setText(label->text() + age);
        toolTip = QStringLiteral("최근 데이터가 %1 전 것입니다. 지연 기준: %2")
                      .arg(ageText(freshness->ageMs), ageText(freshness->thresholdMs));
    } else if (freshness) {
        toolTip = QStringLiteral("데이터 없음");
    }
    if (!notRead.isEmpty())
        toolTip += QStringLiteral("\n갱신 실패: 앞서 읽은 값입니다");
    if (label && label->property("statusTime").toString() != (old ? "stale" : "true")) {
        label->setProperty("statusTime", old ? QStringLiteral("stale") : QStringLiteral("true"));
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
    if (label)
        label->setToolTip(toolTip);
    const QIcon icon = old ? staleIcon_ : QIcon();
    if (areaPages_->tabIcon(page).cacheKey() != icon.cacheKey())
        areaPages_->setTabIcon(page, icon);
    // Greyed, so the caption reads as "not current" beside the clock; an invalid colour is the default.
    areaPages_->tabBar()->setTabTextColor(page, old ? QColor(0x80, 0x80, 0x80) : QColor());
    areaPages_->setTabToolTip(page, toolTip);
}

void StatusBoardWindow::editLevels() {
    ::editLevels(context_, this);
}

void StatusBoardWindow::reportError(const QString& text) {
    errorReportOpen_ = true;
    context_.dialogs().error(this, text);
    errorReportOpen_ = false;
}

void StatusBoardWindow::showValue(const QString& code, double value) {
    const auto type = sensorTypeOf(code);
    StatusValueCell* target = cells_.value(code.toUpper());
    if (!type || !target)
        return;
    target->showText(formatReadingText(value, statusDecimals(*type)));
}

void StatusBoardWindow::resetValues() {
    for (StatusValueCell* target : std::as_const(cells_))
        target->showText(kResetText);
    for (QLabel* label : std::as_const(latestReadingLabels_))
        label->setText(kLatestReadingCaption.arg(kNoTime));
}

void StatusBoardWindow::showLatestReadingTime(const QString& areaLetter,
                                              const std::optional<QDateTime>& time) {
    if (QLabel* label = latestReadingLabels_.value(areaLetter))
        label->setText(kLatestReadingCaption.arg(timeOrNone(time)));
}

void StatusBoardWindow::closeEvent(QCloseEvent* event) {
    closed_ = true;
    refreshRunner_->cancel();
    QWidget::closeEvent(event);
}

void StatusBoardWindow::closeBoard() {
    closed_ = true;
    refreshRunner_->cancel();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}
