/*
 * Builds the level dialog on a copy of the level settings and hands the edited copy back through
 * settings(). The type fields show one sensor type at a time. showType first folds the fields of
 * the type shown until now back into the copy, so edits survive switching, and settings() folds in
 * the type still shown. The channel table is filled from the copy at start and read back whole by
 * settings(), which drops rows with no level. editLevels gathers the types from the catalogue or
 * falls back to the board's list, preselects the type named by the channel code, runs the dialog
 * and writes an accepted result to the level book.
 */
#include "client/LevelDialog.h"

#include "client/ClientContext.h"
#include "client/ServerSession.h"
#include "data/DatabaseError.h"
#include "data/SiteCatalogue.h"
#include "ui/UserDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indexes of the channel table, in the order the header labels are set.
enum ChannelColumn { CodeColumn, AlertColumn, AlarmColumn };

// Example: " 12.5 " trims and parses to 12.5, which is kept only if isLevel accepts it. Text that
// does not parse, or a value isLevel rejects, becomes no level. An empty field therefore counts as
// unset.
std::optional<double> levelIn(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && isLevel(value) ? std::optional<double>(value) : std::nullopt;
}

// Example: 0.1 is written as "0.1", using up to 10 significant digits with no trailing zeros. No
// level gives an empty field, which lets the placeholder show.
QString levelText(const std::optional<double>& level) {
    return level ? QString::number(*level, 'g', 10) : QString();
}

// The types of the status board, for a catalogue that cannot be read.
QList<LevelTypeChoice> boardTypes() {
    // Every fallback type carries a Limit of 0, so the alarm placeholder depends on whether
    // isLevel accepts 0.
    return {{3, QStringLiteral("변형률계"), 0},
            {5, QStringLiteral("지하수위계"), 0},
            {8, QStringLiteral("하중계"), 0},
            {20, QStringLiteral("지중경사계"), 0}};
}

} // namespace

// settings_ is a copy, so nothing the user does reaches the caller's settings until settings() is
// taken.
LevelDialog::LevelDialog(const LevelSettings& settings, QList<LevelTypeChoice> types, const QString& channel,
                         QWidget* parent)
    : QDialog(parent), settings_(settings), types_(std::move(types)) {
    setObjectName(QStringLiteral("levelDialog"));
    setWindowTitle(QStringLiteral("경보 수준 설정"));
    auto* layout = new QVBoxLayout(this);

    auto* typeBox = new QGroupBox(QStringLiteral("센서 종류별 수준 (절댓값)"), this);
    auto* typeForm = new QFormLayout(typeBox);
    typeChoice_ = new QComboBox(typeBox);
    typeChoice_->setObjectName(QStringLiteral("levelTypeChoice"));
    // The id is padded to two digits, so type 3 is listed as "03" followed by its name; the combo
    // index matches the index into types_.
    for (const LevelTypeChoice& type : std::as_const(types_))
        typeChoice_->addItem(QStringLiteral("%1 %2").arg(type.id, 2, 10, QLatin1Char('0')).arg(type.name));
    typeAlert_ = new QLineEdit(typeBox);
    typeAlert_->setObjectName(QStringLiteral("typeAlertLevel"));
    typeAlarm_ = new QLineEdit(typeBox);
    typeAlarm_->setObjectName(QStringLiteral("typeAlarmLevel"));
    typeForm->addRow(QStringLiteral("센서 종류"), typeChoice_);
    typeForm->addRow(QStringLiteral("주의 수준"), typeAlert_);
    typeForm->addRow(QStringLiteral("경보 수준"), typeAlarm_);
    layout->addWidget(typeBox);

    auto* channelBox = new QGroupBox(QStringLiteral("채널별 수준 (종류별 수준보다 우선)"), this);
    auto* channelLayout = new QVBoxLayout(channelBox);
    channelTable_ = new QTableWidget(0, 3, channelBox);
    channelTable_->setObjectName(QStringLiteral("channelLevels"));
    channelTable_->setHorizontalHeaderLabels(
        {QStringLiteral("센서코드"), QStringLiteral("주의"), QStringLiteral("경보")});
    channelTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    channelTable_->verticalHeader()->hide();
    channelTable_->setMinimumHeight(120);
    channelLayout->addWidget(channelTable_);
    auto* addLine = new QHBoxLayout;
    // The channel passed in is prefilled, so one click on add offers it as an override.
    channelCode_ = new QLineEdit(channel, channelBox);
    channelCode_->setObjectName(QStringLiteral("channelCode"));
    channelCode_->setPlaceholderText(QStringLiteral("센서코드 (예: C0311011)"));
    auto* add = new QPushButton(QStringLiteral("추가"), channelBox);
    add->setObjectName(QStringLiteral("addChannelLevel"));
    auto* remove = new QPushButton(QStringLiteral("삭제"), channelBox);
    remove->setObjectName(QStringLiteral("removeChannelLevel"));
    addLine->addWidget(channelCode_, 1);
    addLine->addWidget(add);
    addLine->addWidget(remove);
    channelLayout->addLayout(addLine);
    layout->addWidget(channelBox);

    auto* staleBox = new QGroupBox(QStringLiteral("데이터 지연 기준"), this);
    auto* staleForm = new QFormLayout(staleBox);
    staleFactor_ = new QDoubleSpinBox(staleBox);
    staleFactor_->setObjectName(QStringLiteral("staleFactor"));
    staleFactor_->setRange(1.0, 1000.0);
    staleFactor_->setDecimals(1);
    // The box rounds and clamps to its own range and decimals. For example, a stored factor of
    // 2.25 shows as 2.3, and a stored 0.5 shows as 1.0.
    staleFactor_->setValue(settings_.freshness.factor);
    // The file holds any positive factor, the box one decimal between 1 and 1000: a factor it cannot show
    // is kept as it is unless the user sets another.
    factorShown_ = staleFactor_->value();
    auto* factorNote = new QLabel(staleBox);
    factorNote->setObjectName(QStringLiteral("staleFactorNote"));
    factorNote->setWordWrap(true);
    if (factorShown_ != settings_.freshness.factor)
        factorNote->setText(
            QStringLiteral("설정 파일의 배수는 %1입니다. 이 칸을 바꾸지 않으면 그대로 둡니다.")
                .arg(QString::number(settings_.freshness.factor, 'g', 10)));
    // The note row is shown only when the stored factor differs from the one the box shows.
    factorNote->setVisible(!factorNote->text().isEmpty());
    staleMinutes_ = new QLineEdit(levelText(settings_.freshness.fixedMinutes), staleBox);
    staleMinutes_->setObjectName(QStringLiteral("staleMinutes"));
    staleMinutes_->setPlaceholderText(QStringLiteral("비우면 평소 간격 기준"));
    staleForm->addRow(QStringLiteral("평소 간격의 배수"), staleFactor_);
    staleForm->addRow(QString(), factorNote);
    staleForm->addRow(QStringLiteral("고정 기준 (분)"), staleMinutes_);
    layout->addWidget(staleBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("확인"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("취소"));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The type items are added before this connect, so the index change made by the first addItem
    // reaches no slot; the explicit showType call at the end takes its place.
    connect(typeChoice_, &QComboBox::currentIndexChanged, this, &LevelDialog::showType);
    connect(add, &QPushButton::clicked, this, [this] { addChannel(channelCode_->text()); });
    connect(remove, &QPushButton::clicked, this, &LevelDialog::removeSelectedChannels);

    // The channel rows come from the copy as loaded; later edits live only in the table until
    // settings() reads it back.
    buildChannelRows();
    // On this first call shownType_ is still -1, so takeTypeFields writes nothing and only the
    // fields get filled.
    showType(typeChoice_->currentIndex());
}

// A shownType_ outside types_ means no type has been shown yet, or the combo is empty, and then
// nothing is written.
void LevelDialog::takeTypeFields(LevelSettings& into) const {
    if (shownType_ < 0 || shownType_ >= types_.size())
        return;
    const LevelChoice choice{levelIn(typeAlert_->text()), levelIn(typeAlarm_->text())};
    const int id = types_.at(shownType_).id;
    // When both fields are unset the type's entry is removed rather than stored empty, so the
    // defaults apply again.
    if (choice.isEmpty())
        into.levels.types.remove(id);
    else
        into.levels.types.insert(id, choice);
}

// The fields still show the previous type here, so they are saved into settings_ under that type
// before shownType_ moves on.
void LevelDialog::showType(int index) {
    takeTypeFields(settings_);
    shownType_ = index;
    if (index < 0 || index >= types_.size())
        return;
    const LevelTypeChoice& type = types_.at(index);
    const LevelChoice choice = settings_.levels.types.value(type.id);
    typeAlert_->setText(levelText(choice.alert));
    typeAlarm_->setText(levelText(choice.alarm));
    // The defaults show through while the fields are empty.
    const double alarm = choice.alarm.value_or(type.limit);
    typeAlarm_->setPlaceholderText(isLevel(type.limit) ? QStringLiteral("카탈로그 Limit %1").arg(type.limit)
                                                       : QStringLiteral("없음"));
    typeAlert_->setPlaceholderText(
        isLevel(alarm) ? QStringLiteral("경보 수준의 80 % (%1)").arg(kDefaultAlertShare * alarm)
                       : QStringLiteral("없음"));
}

void LevelDialog::buildChannelRows() {
    channelTable_->setRowCount(0);
    for (auto it = settings_.levels.channels.cbegin(); it != settings_.levels.channels.cend(); ++it) {
        const int row = channelTable_->rowCount();
        channelTable_->insertRow(row);
        auto* code = new QTableWidgetItem(it.key());
        // The code is read-only, so a channel is renamed only by removing its row and adding
        // another; only the two level cells can be edited.
        code->setFlags(code->flags() & ~Qt::ItemIsEditable);
        channelTable_->setItem(row, CodeColumn, code);
        channelTable_->setItem(row, AlertColumn, new QTableWidgetItem(levelText(it.value().alert)));
        channelTable_->setItem(row, AlarmColumn, new QTableWidgetItem(levelText(it.value().alarm)));
    }
}

// Example: " c0311011" trims and uppercases to "C0311011", which matches one capital letter
// followed by seven digits. Text that does not match is ignored without a message.
void LevelDialog::addChannel(const QString& code) {
    static const QRegularExpression valid(QStringLiteral("^[A-Z]\\d{7}$"));
    const QString wanted = code.trimmed().toUpper();
    if (!valid.match(wanted).hasMatch())
        return;
    // A code already in the table is selected instead of added again, so each code has at most one
    // row.
    for (int row = 0; row < channelTable_->rowCount(); ++row) {
        if (channelTable_->item(row, CodeColumn)->text() == wanted) {
            channelTable_->selectRow(row);
            return;
        }
    }
    const int row = channelTable_->rowCount();
    channelTable_->insertRow(row);
    auto* item = new QTableWidgetItem(wanted);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    channelTable_->setItem(row, CodeColumn, item);
    channelTable_->setItem(row, AlertColumn, new QTableWidgetItem);
    channelTable_->setItem(row, AlarmColumn, new QTableWidgetItem);
    // The new row has no levels; unless one is entered, settings() leaves it out.
    channelTable_->setCurrentCell(row, AlarmColumn);
}

// Whole selected rows are removed. With no row selected, the current row is removed instead, if
// there is one.
void LevelDialog::removeSelectedChannels() {
    QList<int> rows;
    for (const QModelIndex& index : channelTable_->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && channelTable_->currentRow() >= 0)
        rows << channelTable_->currentRow();
    // Rows are removed from the bottom up so that the earlier indexes stay valid. For example,
    // with rows 2 and 5 selected, removing 5 first leaves row 2 where it was.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        channelTable_->removeRow(row);
}

LevelSettings LevelDialog::settings() const {
    LevelSettings result = settings_;
    // The type shown at the moment is saved only here, because showType saves a type only when the
    // user switches away from it.
    takeTypeFields(result);
    // The channel map is rebuilt from the table, so removed rows drop out and rows with neither
    // level are not stored.
    result.levels.channels.clear();
    for (int row = 0; row < channelTable_->rowCount(); ++row) {
        const auto text = [&](int column) {
            const QTableWidgetItem* item = channelTable_->item(row, column);
            return item ? item->text() : QString();
        };
        const LevelChoice choice{levelIn(text(AlertColumn)), levelIn(text(AlarmColumn))};
        if (!choice.isEmpty())
            result.levels.channels.insert(text(CodeColumn), choice);
    }
    if (staleFactor_->value() != factorShown_)
        result.freshness.factor = staleFactor_->value();
    // An empty minutes field gives no fixed limit.
    result.freshness.fixedMinutes = levelIn(staleMinutes_->text());
    return result;
}

void editLevels(ClientContext& context, QWidget* parent, const QString& channel) {
    QList<LevelTypeChoice> types;
    // Types come from the catalogue only when the session is connected. A DatabaseError is
    // reported and leaves the list empty, which falls back to the board's types.
    try {
        if (context.serverState() == ServerState::Connected) {
            for (const SensorTypeRow& row : context.session().catalogue().installedSensorTypes())
                types.append({row.id, row.type, row.limit});
        }
    } catch (const DatabaseError& e) {
        context.dialogs().error(parent, e.text);
    }
    if (types.isEmpty())
        types = boardTypes();
    // levelSettings may already have reported unreadable values before the dialog opens.
    LevelDialog dialog(context.levelSettings(parent), types, channel, parent);
    // Characters 1 and 2 of the code name its type: "C0311011" gives "03", which is 3. An empty
    // code gives 0 and preselects nothing. Changing the index runs showType, so the fields follow
    // the selection.
    if (const int preferred = channel.mid(1, 2).toInt(); preferred > 0) {
        for (int i = 0; i < types.size(); ++i)
            if (types.at(i).id == preferred)
                dialog.typeChoice()->setCurrentIndex(i);
    }
    if (context.dialogs().execDialog(dialog) != QDialog::Accepted)
        return;
    QString error;
    // Only an accepted dialog reaches the book; a failed write is reported with the book's reason.
    if (!context.levelBook().replace(dialog.settings(), &error))
        context.dialogs().error(parent, error);
}
