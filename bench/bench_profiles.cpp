#include "BenchRunner.h"

#include "client/ServerSession.h"
#include "core/DateTimeText.h"
#include "data/ColumnReader.h"
#include "data/Statements.h"
#include "platform/RegistryStore.h"
#include "plot/PlotWidget.h"
#include "profiles/DisplacementProfileWindow.h"
#include "profiles/ProfileQueries.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "ui/UserDialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Answers the login dialog with the site folder and counts what would have been shown.
class BenchDialogs final : public UserDialogs {
public:
    explicit BenchDialogs(QString site) : site_(std::move(site)) {}
    void message(QWidget*, const QString& text) override { printNote(QStringLiteral("message: ") + text); }
    void error(QWidget*, const QString& text) override { printNote(QStringLiteral("error: ") + text); }
    QString saveFileName(QWidget*, const SaveFileRequest&) override { return {}; }
    void printPreview(QWidget*, const QString&, const std::function<void(QPrinter*)>&) override {}
    int execDialog(QDialog& dialog) override {
        dialog.findChild<QLineEdit*>(QStringLiteral("serverEdit"))->setText(site_);
        dialog.findChild<QSpinBox*>(QStringLiteral("refreshPeriodSpin"))->setValue(0);
        QMetaObject::invokeMethod(&dialog, "confirmLogin");
        return dialog.result();
    }

private:
    QString site_;
};

// The first and the last reading day of inclinometer A: the whole site, a year of a one-year site.
std::pair<QDate, QDate> readingDays(const QSqlDatabase& db) {
    const ReadingColumns dates = readReadingColumns(db, Statements::inclinometerDates(QStringLiteral("A")));
    if (dates.rowCount() == 0)
        return {QDate::currentDate(), QDate::currentDate()};
    return {fromWallClockMilliseconds(dates.times.front()).date(),
            fromWallClockMilliseconds(dates.times.back()).date()};
}

void run(const BenchContext& context) {
    QTemporaryDir scratch;
    BenchDialogs dialogs(context.siteFolder);
    MainWindow main(fileRegistryStore(QDir(scratch.path()).filePath("registry.json")), QStringLiteral("dflt"),
                    dialogs, QDir(scratch.path()).filePath(QStringLiteral("bench.INI")));
    main.connectToServer();
    if (!main.session().loggedIn()) {
        printNote(QStringLiteral("profiles: could not log on to the site"));
        return;
    }

    DisplacementProfileWindow view(main.context());
    view.resize(1600, 1000);
    view.start();
    view.show();
    QApplication::processEvents();
    const auto [start, end] = readingDays(main.session().dbConnection());
    view.findChild<QDateEdit*>(QStringLiteral("startDateEdit"))->setDate(start);
    view.findChild<QDateEdit*>(QStringLiteral("endDateEdit"))->setDate(end);

    const Inclinometer& inclinometer = inclinometers()[0];
    const auto sensors = ProfileQueries::sensors(main.session().catalogue(), inclinometer);
    view.loadProfiles(); // warms the page cache for both figures
    std::size_t rows = 0;
    const double raw = medianMilliseconds(3, [&] {
        rows = ProfileQueries::periodReadings(main.session().dbConnection(), main.session().dialect(),
                                              inclinometer, sensors, start, end)
                   .rowCount();
    });
    const double load = medianMilliseconds(3, [&] {
        view.loadProfiles();
        QApplication::processEvents();
    });
    printNote(QStringLiteral("profiles: one year of inclinometer A: %1 readings x %2 sensors")
                  .arg(rows)
                  .arg(sensors.size()));
    printFigure(QStringLiteral("profiles: one-year load into the grid"), load,
                QStringLiteral("raw read of the same rows"), raw);
    printBudgetFigure(QStringLiteral("profiles: one-year load into the grid"), load, 1000);

    auto* grid = view.findChild<QTableView*>(QStringLiteral("resultGrid"));
    const int count = view.resultModel().rowCount();
    const double draw = medianMilliseconds(5, [&] {
        grid->clearSelection();
        for (int i = 0; i < 20 && count > 0; ++i)
            grid->selectionModel()->select(view.resultModel().index((count - 1) * i / 19, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.chartWidget().repaint();
    });
    printBudgetFigure(QStringLiteral("profiles: select and draw 20 dates"), draw, 50);
}

BenchRegistration registration("profiles", run);

} // namespace
