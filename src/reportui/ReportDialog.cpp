/*
 * A dialog that gathers a report's period, areas, sections and file, and runs the report on a
 * TaskRunner. The constructor builds the widgets and fills them from the saved choices. makeReport
 * checks the inputs, saves the choices, plans the read on the window thread and hands the request
 * to the runner's worker, whose result reaches finish. The runner's signals keep the phase text,
 * the buttons and the failure messages in step, and closing the dialog cancels a running report.
 * The file name follows the period only while it is still the proposed one.
 */
#include "reportui/ReportDialog.h"

#include "client/ClientContext.h"
#include "client/ServerSession.h"
#include "core/DateTimeText.h"
#include "data/DatabaseError.h"
#include "data/WorkerConnections.h"
#include "platform/ShellOpen.h"
#include "ui/BusyIndicator.h"
#include "ui/UserDialogs.h"
#include "work/TaskRunner.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#ifndef GEO_PROGRAM_VERSION
// When no version is given at build time, the program text reads version 0.
#define GEO_PROGRAM_VERSION "0"
#endif

namespace {

QString programText() {
    // Goes into the report's metadata, together with the site name and the time of making.
    return QStringLiteral("GeovantrixDLSTClient %1").arg(QStringLiteral(GEO_PROGRAM_VERSION));
}

} // namespace

ReportDialog::ReportDialog(ClientContext& context, BaseDateOf baseDateOf, QWidget* parent)
    : QDialog(parent), context_(context), baseDateOf_(std::move(baseDateOf)),
      runner_(new TaskRunner(QStringLiteral("보고서 만들기"), this)) {
    setObjectName(QStringLiteral("ReportDialog"));
    setWindowTitle(QStringLiteral("보고서"));
    buildWidgets();
    // The widgets must already exist, because this fills them.
    applyChoices();
    new BusyIndicator(*runner_, this, progressBar_, cancelButton_);
    connect(runner_, &TaskRunner::phaseChanged, phaseLabel_, &QLabel::setText);
    connect(runner_, &TaskRunner::busyChanged, this, &ReportDialog::showWorking);
    // A failure clears the phase text, so it no longer shows the last step, and reports the error
    // through the dialogs.
    connect(runner_, &TaskRunner::failed, this, [this](const TaskError& error) {
        phaseLabel_->clear();
        context_.dialogs().message(this, error.text);
    });
    connect(runner_, &TaskRunner::cancelled, this,
            [this] { phaseLabel_->setText(QStringLiteral("취소했습니다. 파일은 바뀌지 않았습니다.")); });
    // Starts idle, with 만들기 enabled and 취소 disabled, until the runner reports that it is busy.
    showWorking(false);
}

ReportDialog::~ReportDialog() = default;

void ReportDialog::buildWidgets() {
    auto* layout = new QVBoxLayout(this);

    auto* period = new QGroupBox(QStringLiteral("기간"), this);
    auto* periodLayout = new QGridLayout(period);
    firstEdit_ = new QDateEdit(period);
    firstEdit_->setObjectName(QStringLiteral("firstDayEdit"));
    lastEdit_ = new QDateEdit(period);
    lastEdit_->setObjectName(QStringLiteral("lastDayEdit"));
    for (QDateEdit* edit : {firstEdit_, lastEdit_}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
        // Every date change may rename a proposed file; see proposeFile.
        connect(edit, &QDateEdit::dateChanged, this, &ReportDialog::proposeFile);
    }
    periodLayout->addWidget(new QLabel(QStringLiteral("시작"), period), 0, 0);
    periodLayout->addWidget(firstEdit_, 0, 1);
    periodLayout->addWidget(new QLabel(QStringLiteral("끝"), period), 0, 2);
    periodLayout->addWidget(lastEdit_, 0, 3);
    const std::vector<std::tuple<QString, QString, PeriodShortcut>> shortcuts{
        {QStringLiteral("last7DaysButton"), QStringLiteral("최근 7일"), PeriodShortcut::Last7Days},
        {QStringLiteral("last30DaysButton"), QStringLiteral("최근 30일"), PeriodShortcut::Last30Days},
        {QStringLiteral("thisMonthButton"), QStringLiteral("이번 달"), PeriodShortcut::ThisMonth},
        {QStringLiteral("lastMonthButton"), QStringLiteral("지난 달"), PeriodShortcut::LastMonth}};
    int column = 0;
    for (const auto& [name, caption, shortcut] : shortcuts) {
        auto* button = new QPushButton(caption, period);
        button->setObjectName(name);
        // Not auto-default, so Enter keeps going to 만들기, the dialog's default button.
        button->setAutoDefault(false);
        // Each button holds its own copy of its shortcut.
        connect(button, &QPushButton::clicked, this,
                [this, shortcut = shortcut] { applyShortcut(shortcut); });
        periodLayout->addWidget(button, 1, column++);
    }
    layout->addWidget(period);

    auto* middle = new QHBoxLayout;
    auto* areas = new QGroupBox(QStringLiteral("지역"), this);
    auto* areaLayout = new QVBoxLayout(areas);
    areaList_ = new QListWidget(areas);
    areaList_->setObjectName(QStringLiteral("areaList"));
    areaLayout->addWidget(areaList_);
    middle->addWidget(areas, 1);
    auto* sections = new QGroupBox(QStringLiteral("내용"), this);
    auto* sectionLayout = new QVBoxLayout(sections);
    auto addCheck = [&](const QString& name, const QString& caption) {
        auto* check = new QCheckBox(caption, sections);
        check->setObjectName(name);
        sectionLayout->addWidget(check);
        return check;
    };
    summaryCheck_ = addCheck(QStringLiteral("summaryCheck"), QStringLiteral("요약"));
    eventsCheck_ = addCheck(QStringLiteral("eventsCheck"), QStringLiteral("경보 · 주의 발생"));
    completenessCheck_ = addCheck(QStringLiteral("completenessCheck"), QStringLiteral("데이터 수신"));
    chartsCheck_ = addCheck(QStringLiteral("chartsCheck"), QStringLiteral("차트"));
    inclinometersCheck_ = addCheck(QStringLiteral("inclinometersCheck"), QStringLiteral("지중경사계"));
    sectionLayout->addStretch();
    middle->addWidget(sections);
    layout->addLayout(middle);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("파일"), this));
    fileEdit_ = new QLineEdit(this);
    fileEdit_->setObjectName(QStringLiteral("fileEdit"));
    fileRow->addWidget(fileEdit_, 1);
    auto* browse = new QPushButton(QStringLiteral("찾아보기..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &ReportDialog::chooseFile);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);

    auto* work = new QHBoxLayout;
    phaseLabel_ = new QLabel(this);
    phaseLabel_->setObjectName(QStringLiteral("phaseLabel"));
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    work->addWidget(phaseLabel_, 1);
    work->addWidget(progressBar_, 1);
    layout->addLayout(work);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    makeButton_ = new QPushButton(QStringLiteral("만들기"), this);
    makeButton_->setObjectName(QStringLiteral("makeButton"));
    makeButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("취소"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    closeButton_ = new QPushButton(QStringLiteral("닫기"), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    connect(makeButton_, &QPushButton::clicked, this, &ReportDialog::makeReport);
    connect(closeButton_, &QPushButton::clicked, this, &ReportDialog::reject);
    for (QPushButton* button : {makeButton_, cancelButton_, closeButton_})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    resize(560, 480);
}

QString ReportDialog::siteName() const {
    // The site is named after the server address: for an existing folder, its last part; otherwise
    // the address as typed.
    const QString address = context_.settings().values().serverAddress.trimmed();
    const QFileInfo folder(address);
    if (folder.isDir())
        return folder.fileName().isEmpty() ? QDir(address).dirName() : folder.fileName();
    return address;
}

void ReportDialog::applyChoices() {
    const ReportChoices choices = loadReportChoices(context_.settings().registry());
    // Without saved dates, the period is last month.
    const ReportPeriod period = choices.first ? ReportPeriod{*choices.first, *choices.last}
                                              : periodOf(PeriodShortcut::LastMonth, QDate::currentDate());
    firstEdit_->setDate(period.first);
    lastEdit_->setDate(period.last);
    try {
        // Areas come in id order, and each item carries its id for chosenAreas. With no saved
        // list, every area is checked.
        for (const AreaRow& area : context_.session().catalogue().areasInIdOrder()) {
            auto* item = new QListWidgetItem(QStringLiteral("%1 · %2").arg(area.id, area.name), areaList_);
            item->setData(Qt::UserRole, area.id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(!choices.areas || choices.areas->contains(area.id) ? Qt::Checked
                                                                                   : Qt::Unchecked);
        }
    } catch (const DatabaseError& e) {
        // A catalogue failure is shown and the dialog still opens, with the areas read before the
        // failure listed.
        context_.dialogs().error(this, e.text);
    }
    summaryCheck_->setChecked(choices.sections.summary);
    eventsCheck_->setChecked(choices.sections.events);
    completenessCheck_->setChecked(choices.sections.completeness);
    chartsCheck_->setChecked(choices.sections.charts);
    inclinometersCheck_->setChecked(choices.sections.inclinometers);
    // A folder that is there: an account need not have a documents folder.
    QString folder = choices.folder;
    // Tries the saved folder, then the documents folder, keeping each only if it is a directory;
    // home is the last resort.
    for (const QString& candidate :
         {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            break;
        folder = candidate;
    }
    // proposedPath_ holds the text exactly as proposed, so proposeFile can tell a proposed name
    // from one the user has changed.
    proposedPath_.clear();
    fileEdit_->setText(QDir(folder).filePath(proposedFileName(siteName(), period)));
    proposedPath_ = fileEdit_->text();
}

void ReportDialog::applyShortcut(PeriodShortcut shortcut) {
    // Setting both dates fires dateChanged for each, and proposeFile follows each change.
    const ReportPeriod period = periodOf(shortcut, QDate::currentDate());
    firstEdit_->setDate(period.first);
    lastEdit_->setDate(period.last);
}

QString ReportDialog::proposedFileName(const QString& site, const ReportPeriod& period) {
    QString name = site;
    // Characters no file system takes are left out of the site's part of the name.
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    // A site named a:b? becomes ab; control characters below 0x20 are removed too.
    name.removeIf([](QChar c) { return forbidden.contains(c) || c.unicode() < 0x20; });
    // The underscore follows only a non-empty site part, so with no site the name starts with
    // 보고서_.
    if (!name.isEmpty())
        name += QLatin1Char('_');
    return name + QStringLiteral("보고서_%1_%2.pdf")
                      .arg(period.first.toString(QStringLiteral("yyyy-MM-dd")),
                           period.last.toString(QStringLiteral("yyyy-MM-dd")));
}

void ReportDialog::proposeFile() {
    // A name the user typed is kept; a proposed one follows the period.
    if (proposedPath_.isEmpty() || fileEdit_->text() != proposedPath_)
        return;
    // Keeps the folder of the current path and replaces only the name.
    const QString folder = QFileInfo(fileEdit_->text()).absolutePath();
    fileEdit_->setText(
        QDir(folder).filePath(proposedFileName(siteName(), {firstEdit_->date(), lastEdit_->date()})));
    proposedPath_ = fileEdit_->text();
}

void ReportDialog::chooseFile() {
    SaveFileRequest request;
    request.title = QStringLiteral("보고서 저장");
    request.defaultSuffix = QStringLiteral("pdf");
    request.filters = {QStringLiteral("PDF 파일 (*.pdf)")};
    request.suggestedName = fileEdit_->text();
    const QString path = context_.dialogs().saveFileName(this, request);
    // An empty result leaves the text as it was.
    if (!path.isEmpty())
        fileEdit_->setText(path);
}

QStringList ReportDialog::chosenAreas() const {
    QStringList letters;
    // Collects the checked area ids in list order.
    for (int row = 0; row < areaList_->count(); ++row) {
        const QListWidgetItem* item = areaList_->item(row);
        if (item->checkState() == Qt::Checked)
            letters << item->data(Qt::UserRole).toString();
    }
    return letters;
}

ReportChoices ReportDialog::currentChoices() const {
    ReportChoices choices;
    choices.first = firstEdit_->date();
    choices.last = lastEdit_->date();
    const QStringList letters = chosenAreas();
    // A list is saved only when some area is unchecked. With every area checked, none is saved,
    // and applyChoices reads that as checking every area, including areas added to the catalogue
    // later.
    if (letters.size() != areaList_->count())
        choices.areas = letters;
    choices.sections = {summaryCheck_->isChecked(), eventsCheck_->isChecked(),
                        completenessCheck_->isChecked(), chartsCheck_->isChecked(),
                        inclinometersCheck_->isChecked()};
    // Saves the file's absolute folder, which applyChoices uses next time if it is still a
    // directory.
    choices.folder = QFileInfo(fileEdit_->text().trimmed()).absolutePath();
    return choices;
}

bool ReportDialog::makeReport() {
    // The checks run in order, and each one stops with a message: login, date order, at least one
    // area, a file name, and then the folder.
    if (!context_.session().loggedIn()) {
        context_.dialogs().message(this, QStringLiteral("로그인 되어 있지 않습니다."));
        return false;
    }
    // The edits' dates as whole days, both included; a start after the end is refused.
    const ReportPeriod period{firstEdit_->date(), lastEdit_->date()};
    if (!period.isValid()) {
        context_.dialogs().message(this, QStringLiteral("시작날짜가 끝날짜보다 늦습니다."));
        return false;
    }
    const QStringList letters = chosenAreas();
    if (letters.isEmpty()) {
        context_.dialogs().message(this, QStringLiteral("지역을 하나 이상 고르십시오."));
        return false;
    }
    QString path = fileEdit_->text().trimmed();
    if (path.isEmpty()) {
        context_.dialogs().message(this, QStringLiteral("파일 이름을 넣으십시오."));
        return false;
    }
    // The check ignores letter case, so report becomes report.pdf and report.PDF is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // Checked before the reading, which can take a while, not when the file is written.
    if (!QFileInfo(path).absoluteDir().exists()) {
        context_.dialogs().message(this, QStringLiteral("보고서를 저장할 폴더가 없습니다.\n%1")
                                             .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        return false;
    }
    const ReportChoices choices = currentChoices();
    QString error;
    // A failure to save the choices is reported but does not stop the report.
    if (!saveReportChoices(context_.settings().registry(), choices, &error))
        context_.dialogs().error(this, error);

    ReportRequest request;
    try {
        // The read is planned on the window thread from the catalogue, the dialect and the level
        // settings, with the current wall-clock time as now. A database error here ends the
        // attempt before anything runs.
        request.read = planReportRead(
            context_.session().catalogue(), context_.session().dialect(), context_.levelSettings(this),
            period, wallClockMilliseconds(QDateTime::currentDateTime()), letters, baseDateOf_);
    } catch (const DatabaseError& e) {
        context_.dialogs().error(this, e.text);
        return false;
    }
    // Metadata: the site name, the making time as text, and the program name with its version.
    request.meta = {siteName(), dateTimeText(QDateTime::currentDateTime()), programText()};
    request.sections = choices.sections;
    // An absolute path, so the worker does not depend on the current directory.
    request.path = QFileInfo(path).absoluteFilePath();
    phaseLabel_->setText(QStringLiteral("데이터 읽는 중"));
    // The request is moved into the task, and the task gets its own WorkerConnections made from
    // the session; finish receives the result on the dialog's side.
    runner_->run(
        [request = std::move(request),
         connections = WorkerConnections(context_.session())](TaskControl& task) {
            // ::makeReport names the free function, because a plain makeReport here would find
            // this member. The worker reads through the Data connection.
            return ::makeReport(connections.connection(DbConnection::Data), request, &task);
        },
        [this](ReportResult result) { finish(result); });
    // True means the report was started, not that it has finished.
    return true;
}

void ReportDialog::finish(const ReportResult& result) {
    lastResult_ = result;
    // The size is shown in KB, rounded up: 1,025 bytes shows as 2 KB.
    phaseLabel_->setText(
        QStringLiteral("%1쪽, %2 KB").arg(result.pageCount).arg((result.bytes + 1023) / 1024));
    QMessageBox ask(
        QMessageBox::Question, QStringLiteral("보고서"),
        QStringLiteral("보고서를 만들었습니다 (%1쪽).\n파일을 여시겠습니까?").arg(result.pageCount),
        QMessageBox::Yes | QMessageBox::No, this);
    ask.setObjectName(QStringLiteral("openReportQuestion"));
    ask.button(QMessageBox::Yes)->setText(QStringLiteral("열기"));
    ask.button(QMessageBox::No)->setText(QStringLiteral("닫기"));
    // Only 열기 passes the report's path to shellOpen.
    if (context_.dialogs().execDialog(ask) == QMessageBox::Yes)
        shellOpen(this, result.path);
}

void ReportDialog::showWorking(bool working) {
    // 만들기 and 취소 are never enabled at the same time.
    makeButton_->setEnabled(!working);
    cancelButton_->setEnabled(working);
}

void ReportDialog::reject() {
    // Closing while a report is written cancels it: the old file stays.
    runner_->cancel();
    QDialog::reject();
}
