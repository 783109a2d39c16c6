#pragma once

#include "charts/ChannelReadings.h"
#include "charts/ChannelTable.h"
#include "charts/ChartSettings.h"
#include "data/AreaLetters.h"

#include <array>
#include <memory>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <vector>

class ClientContext;
class ColorBand;
class PlotSeries;
class QTreeWidgetItem;
namespace Ui {
class SensorChartWindow;
}

// The sensor chart window "챠트 보기": a fixed sensor tree whose ticked leaves show their channels as line
// series over a period, with value/time axis controls, the alarm-limit band, point options per sensor
// type and print preview. Readings are fetched per channel when its series is first shown.
class SensorChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit SensorChartWindow(ClientContext& context, QWidget* parent = nullptr);
    ~SensorChartWindow() override;

    // Creation steps after the window was added to the main window; false when the catalogue could not be
    // read at all (the error was reported).
    bool start();
    void LoadAreaNames();
    bool BuildSensorCode(const QString& path);
    void FillChannelTable();
    void CreateSeries();

    // State for the main window and tests.
    const ChannelTable& channelTable() const { return channels_; }
    const std::vector<PlotSeries*>& areaSeries(int area) const { return AreaSeries[std::size_t(area)]; }
    int areaSeriesCount(int area) const { return AreaSeriesCount[std::size_t(area)]; }
    QString currentSensorCode() const { return CurrentSensorCode; }
    QTreeWidgetItem* node(int index) const { return nodes_[std::size_t(index)]; }
    // "area\position\type\sensor\" of a node.
    QString nodePath(int index) const;
    ColorBand* limitBand() const { return band_; }

public slots:
    void RzCheckTree1StateChange(QTreeWidgetItem* node, Qt::CheckState newState);
    void RzCheckTree1MouseDown(QTreeWidgetItem* node);
    void RzCheckTree1Change(QTreeWidgetItem* node);
    void RzComboBox1Change(int index);
    void RzComboBox2Change(int index);
    void RzButton3Click();
    void RzButton4Click();
    void RzSpinEdit3Change(double value);
    void RzSpinEdit5Change(int value);
    void RzButton1Click();
    void RzButton2Click();
    void RzButton5Click();
    void RzButton6Click();
    void DBChart1Zoom();
    void DBChart1Scroll();
    void RzButton7Click();
    void ChartTool4Resized();
    void RzButton8Click();
    void Button2Click();
    void AdvOfficeColorSelector1SelectColor(const QColor& color);
    void RzCheckTree1MouseLeave();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTree();
    void applyDesignSize();
    // The field list of every area table (creation step that opens the area queries). Throws DatabaseError.
    void readAreaFields();
    void setUpChart();
    void connectSignals();
    bool dbConnected() const;
    void onItemChanged(QTreeWidgetItem* item);
    // Unchecks every check box without tree events.
    void uncheckAllSilently();
    void hideAllSeries();
    void loadPeriod(std::optional<std::pair<QDate, QDate>> days);
    void showChannels(int area, const QStringList& codes, bool show);
    // Sets both value spins without the clamping a one-at-a-time change would cause.
    void setValueRange(double minimum, double maximum);
    void FormClose();

    ClientContext& context_;
    std::unique_ptr<Ui::SensorChartWindow> ui;
    QString iniPath_;
    ChannelTable channels_;
    ChannelReadings readings_;
    std::array<std::vector<PlotSeries*>, kAreaCount> AreaSeries;
    std::array<int, kAreaCount> AreaSeriesCount{};
    std::array<QStringList, kAreaCount> areaFields_;
    QString CurrentSensorCode;
    QList<SensorTypeRow> sensorTypes_;
    int currentType_ = -1;
    std::vector<QTreeWidgetItem*> nodes_;
    std::vector<int> lastStates_; // -1 for nodes without a check box
    ColorBand* band_ = nullptr;
    bool closed_ = false;
};
