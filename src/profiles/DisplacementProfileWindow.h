#pragma once

#include "inclinometer/ProfileComputation.h"
#include "profiles/ProfileDrawQueue.h"
#include "profiles/ProfileQueries.h"
#include "profiles/ProfileResultModel.h"

#include <array>
#include <functional>
#include <memory>
#include <QItemSelection>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace Ui {
class DisplacementProfileWindow;
}
class ClientContext;
class ColorBand;
class MovementPage;
class PlotSeries;
class PlotWidget;
class QLabel;
class QTimer;
class TaskRunner;

// "지중경사계 변위 챠트": displacement depth profiles of the four inclinometers against a base date.
class DisplacementProfileWindow : public QWidget {
    Q_OBJECT
public:
    explicit DisplacementProfileWindow(ClientContext& context, QWidget* parent = nullptr);
    ~DisplacementProfileWindow() override;

    void start();
    void loadProfiles();
    void setProfileVisible(int row, bool selected);

    QString baseDate() const { return baseDate_; }
    double bottomDepth() const { return bottomDepth_; }
    const ProfileResultModel& resultModel() const { return *model_; }
    PlotWidget& chartWidget() const;
    ColorBand* xBand() const { return xBand_; }
    ColorBand* yBand() const { return yBand_; }
    // The series of a row; null until the row was first shown.
    PlotSeries* xSeries(int row) const;
    PlotSeries* ySeries(int row) const;

    // The displacement load, which the window waits for.
    TaskRunner& loadRunner() const { return *loading_; }
    // The workbook export, written off the window thread.
    TaskRunner& exportRunner() const { return *exporting_; }
    // The second page: movement over time of the shown result.
    MovementPage& movementPage() const { return *movement_; }
    // True while selected rows wait to be drawn.
    bool isDrawing() const { return drawQueue_.isDrawing(); }
    // Neither a read, an export nor drawing is under way.
    bool isIdle() const;
    // Rows whose profiles are shown (all selected rows, or the reduced choice of a large selection).
    int drawnRowCount() const;

    // Beyond this many selected rows every k-th is drawn, the first and the last always.
    static constexpr int kMostDrawnRows = ProfileDrawQueue::kMostDrawnRows;

public slots:
    void selectInclinometer();
    void chooseBaseDate();
    void chooseBaseDay();
    void showData();
    void closeWindow();
    void chooseAxes();
    void showSelectedRows(const QItemSelection& selected, const QItemSelection& deselected);
    void applyDepthRange();
    void applyDisplacementRange();
    void zoomOutDepth();
    void zoomInDepth();
    void zoomOutDisplacement();
    void zoomInDisplacement();
    void fitDisplacementToData();
    void applyLimits();
    void xBandResized();
    void yBandResized();
    void saveWorkbook();
    void printChart();
    void exportChartPicture();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectSignals();
    bool checkConnection();
    void resetDepthAxis(int inclinometer);
    struct ReadingEnds {
        QString oldest;
        QString latest;
    };
    void showReadingEnds(int inclinometer, const ReadingEnds& ends);
    void readBaseDay(QDate day);
    void showBaseDayTimes(const QStringList& times);
    void syncDrawnRows();
    void drawPendingRows();
    void showDrawnRowsNote(int selected, int drawn, int step);
    void applyDesignSize();
    void resetDisplacementAxes();
    void showStoredLimits();
    void applyAxisChoice(int tag);
    void discardSeries();
    void showResult(ProfileResult result, const InclinometerGeometry& geometry);
    void showExportWork(bool busy);
    void withoutLimitBands(const std::function<void()>& output);
    void bandResized(ColorBand* band, class QDoubleSpinBox* box, double& limit);
    class PlotAxis* chosenDisplacementAxis() const;
    void showDisplacementRange();
    int axisTag() const;
    QString iniPath() const;

    ClientContext& context_;
    std::unique_ptr<Ui::DisplacementProfileWindow> ui_;
    ProfileResultModel* model_;
    QString iniPath_;
    std::array<InclinometerGeometry, 4> geometry_{};
    double bottomDepth_ = InclinometerGeometry{}.bottomDepth();
    QString baseDate_;
    bool loaded_ = false;
    // Under the chart: how many values of the result were empty.
    QLabel* emptyValuesNote_ = nullptr;
    InclinometerGeometry loadedGeometry_;
    std::vector<PlotSeries*> xSeries_;
    std::vector<PlotSeries*> ySeries_;
    ColorBand* xBand_ = nullptr;
    ColorBand* yBand_ = nullptr;
    TaskRunner* loading_;
    TaskRunner* baseDates_;
    TaskRunner* baseDay_;
    TaskRunner* exporting_;
    MovementPage* movement_;
    QString latestReading_;
    // Which rows have their profiles drawn and which wait to be.
    ProfileDrawQueue drawQueue_;
    QTimer* drawTimer_;
};
