#pragma once

#include "plot/SeriesData.h"
#include "profiles/MovementSeries.h"
#include "profiles/ProfileResultModel.h"

#include <memory>
#include <QWidget>
#include <utility>
#include <vector>

class LatestRateModel;
class PlotSeries;
class PlotWidget;
class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class TaskRunner;
class UserDialogs;

// The displacement window's page on movement over time: the picked levels' displacement against time,
// their rate over a chosen window with the latest rate of every level, the resultant profiles of the
// selected dates and the casing top's path in plan view. It works from the result the window holds;
// the arithmetic for the whole period runs on its task runner.
// The computed series and, in the order the page adds them (per picked level: history, then rate; each
// X, Y, resultant), their drawing data, built on the worker so that the window has nothing to build.
struct DrawnMovement {
    std::shared_ptr<const MovementSeries> series;
    std::vector<std::shared_ptr<const SeriesData>> timeSeries;
};

class MovementPage : public QWidget {
    Q_OBJECT
public:
    MovementPage(UserDialogs& dialogs, QProgressBar* statusProgress, QWidget* parent = nullptr);
    ~MovementPage() override;

    // A new result: the picks go back to the level that moved most and the top.
    void setResult(std::shared_ptr<const ProfileResult> result, const InclinometerGeometry& geometry);
    // The resultant profile of a result row (a date selected in the grid) is shown or hidden.
    void showProfile(int row, bool shown);

    void pickLevels(const std::vector<int>& levels);
    std::vector<int> pickedLevels() const;
    // The series last worked out; null before the first.
    const MovementSeries* series() const { return series_.get(); }
    const LatestRateModel& latestRates() const { return *latestRates_; }
    PlotWidget& historyPlot() const { return *historyPlot_; }
    PlotWidget& ratePlot() const { return *ratePlot_; }
    PlotWidget& resultantPlot() const { return *resultantPlot_; }
    PlotWidget& planPlot() const { return *planPlot_; }
    TaskRunner& computeRunner() const { return *computing_; }
    TaskRunner& exportRunner() const { return *exporting_; }
    bool isBusy() const;
    // Gives up the page's work (the window closes).
    void cancelWork();

public slots:
    // Works the series out again, at once when the page is shown, else when it is next shown.
    void recompute();
    void showDisplayChoice();
    void saveWorkbook();
    void printChart();
    void exportChartPicture();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeControls();
    void showSeries(DrawnMovement drawn);
    void fillLevelList();
    void clearCharts();
    void showPeriodOnTimeAxes();
    void applyProfile(int row, bool shown);
    void showExportWork(bool busy);
    PlotWidget* currentPlot() const;

    UserDialogs& dialogs_;
    std::shared_ptr<const ProfileResult> result_ = std::make_shared<const ProfileResult>();
    InclinometerGeometry geometry_;
    std::shared_ptr<const MovementSeries> series_;
    // The shown series belong to an older result, picks or window.
    bool stale_ = false;
    TaskRunner* computing_;
    TaskRunner* exporting_;

    QListWidget* levelList_;
    QRadioButton* partsRadio_;
    QRadioButton* resultantRadio_;
    QComboBox* rateWindowCombo_;
    QPushButton* saveButton_;
    QPushButton* pictureButton_;
    QPushButton* cancelExportButton_;
    QLabel* exportPhaseLabel_;
    QTabWidget* chartTabs_;
    PlotWidget* historyPlot_;
    PlotWidget* ratePlot_;
    PlotWidget* resultantPlot_;
    PlotWidget* planPlot_;
    QTableView* latestRateGrid_;
    LatestRateModel* latestRates_;
    // The X and Y series (parts) and the resultant series of the history and rate charts.
    std::vector<PlotSeries*> partSeries_;
    std::vector<PlotSeries*> resultantSeries_;
    // Per result row: its magnitude and azimuth profiles, made when the row is first shown.
    std::vector<std::pair<PlotSeries*, PlotSeries*>> profiles_;
    // Whether each row's profile is selected, and whether a hidden page still has to follow it.
    std::vector<bool> wantedProfiles_;
    std::size_t wantedCount_ = 0;
    bool profilesStale_ = false;
    // Over the resultant profiles until a date is picked: where to pick one.
    QLabel* resultantHint_;
    // Under the level list: how many levels have no base value to be compared with.
    QLabel* baseMissingNote_;
};
