#pragma once

#include "profiles/ProfileComputation.h"
#include "profiles/ProfileResultModel.h"

#include <array>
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
    void LoadProfiles();
    void SetProfileVisible(int row, bool selected);

    QString BaseDate() const { return baseDate_; }
    double BottomDepth() const { return bottomDepth_; }
    const ProfileResultModel& resultModel() const { return *model_; }
    PlotWidget& chartWidget() const;
    ColorBand* xBand() const { return xBand_; }
    ColorBand* yBand() const { return yBand_; }
    // The series of a row; null until the row was first shown.
    PlotSeries* xSeries(int row) const;
    PlotSeries* ySeries(int row) const;

public slots:
    void ComboBox2Change();
    void ComboBox1xChange();
    void Button6Click();
    void RzButton1Click();
    void RzRadioButton4Click();
    void DBGridEh2SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void AdvSpinEdit1Change();
    void AdvSpinEdit3Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void RzButton7Click();
    void ChartTool1Resized();
    void ChartTool2Resized();
    void RzButton2Click();
    void Button5Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectSignals();
    bool checkConnection();
    void resetDepthAxis(int inclinometer);
    void applyAxisChoice(int tag);
    void discardSeries();
    void bandResized(ColorBand* band, class QDoubleSpinBox* box, double& limit);
    class PlotAxis* chosenDisplacementAxis() const;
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
    std::vector<PlotSeries*> XSeries;
    std::vector<PlotSeries*> YSeries;
    ColorBand* xBand_ = nullptr;
    ColorBand* yBand_ = nullptr;
};
