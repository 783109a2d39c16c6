#pragma once

#include "profiles/ProfileComputation.h"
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
class PlotSeries;
class PlotWidget;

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

public slots:
    void selectInclinometer();
    void chooseBaseDate();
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
    void showEvent(QShowEvent* event) override;

private:
    void connectSignals();
    bool checkConnection();
    void resetDepthAxis(int inclinometer);
    void showBaseDate(const QStringList& dates);
    void applyDesignSize();
    void resetDisplacementAxes();
    void showStoredLimits();
    void applyAxisChoice(int tag);
    void discardSeries();
    DisplacementTable readDisplacements(const Inclinometer& inclinometer,
                                        const QList<Statements::ChannelColumn>& sensors) const;
    void showResult(ProfileResult result, const InclinometerGeometry& geometry);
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
    int levelCount_ = 35;
    double levelInterval_ = 2.0;
    double bottomDepth_ = -70.0;
    QString baseDate_;
    bool shownOnce_ = false;
    bool loaded_ = false;
    InclinometerGeometry loadedGeometry_;
    std::vector<PlotSeries*> xSeries_;
    std::vector<PlotSeries*> ySeries_;
    ColorBand* xBand_ = nullptr;
    ColorBand* yBand_ = nullptr;
};
