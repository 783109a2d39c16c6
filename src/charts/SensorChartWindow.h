#pragma once

#include "charts/ChannelReadings.h"
#include "charts/ChannelReadPlan.h"
#include "charts/ChannelReadTask.h"
#include "charts/ChannelTable.h"
#include "charts/ChartSettings.h"
#include "data/AreaLetters.h"
#include "plot/AxisRules.h"

#include <array>
#include <memory>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <vector>

class ClientContext;
class ColorBand;
class PlotSeries;
class QTreeWidgetItem;
class TaskRunner;
namespace Ui {
class SensorChartWindow;
}

// The sensor chart window "챠트 보기": a fixed sensor tree whose ticked leaves show their channels as line
// series over a period, with value/time axis controls, the alarm-limit band, point options per sensor
// type and print preview. Readings are fetched per channel when its series is first shown, off the window
// thread: a ticked series appears when its readings arrive.
struct ChartOpeningReads;

class SensorChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit SensorChartWindow(ClientContext& context, QWidget* parent = nullptr);
    ~SensorChartWindow() override;

    // Creation steps after the window was added to the main window. What they read from the server is
    // read by the window's runner (readRunner() is busy meanwhile) and applied when it is in. False when
    // the catalogue could not be read at all (the error was reported); before any login that is known at
    // once, on a site it is known when the reads are in.
    bool start();
    void loadAreaNames();
    bool selectSensorCode(const QString& path);
    void fillChannelTable();
    void createSeries();

    // State for the main window and tests.
    const ChannelTable& channelTable() const { return channels_; }
    const std::vector<PlotSeries*>& areaSeries(int area) const { return areaSeries_[std::size_t(area)]; }
    int areaSeriesCount(int area) const { return int(areaSeries_[std::size_t(area)].size()); }
    QString currentSensorCode() const { return currentSensorCode_; }
    QTreeWidgetItem* node(int index) const { return nodes_[std::size_t(index)]; }
    // "area\position\type\sensor\" of a node.
    QString nodePath(int index) const;
    ColorBand* limitBand() const { return limitBand_; }
    // The alert and alarm levels of the shown series, each drawn as a pair of lines at +level and -level.
    QList<ColorBand*> levelLines() const;
    // The reads of readings for ticked series.
    TaskRunner* readRunner() const { return reading_; }
    // Whether ticked series still wait for their readings (a read is due or runs).
    bool isReading() const;

public slots:
    // A check box of the tree changed: a leaf hides its channels at once or shows them once their readings
    // are in; an unticked area forgets its readings.
    void applyNodeCheckState(QTreeWidgetItem* node, Qt::CheckState newState);
    // A node was pressed: its sensor code and series colour go to the "센서정보" group.
    void showNodeInfo(QTreeWidgetItem* node);
    // The current node moved: its text and indexes go to status panels 2 and 3.
    void showCurrentNodeInStatusBar(QTreeWidgetItem* node);
    // The type filter: unticks everything and expands the type's nodes only.
    void filterByType(int index);
    // The type of the chart controls: value axis, time span, alarm limit and point options of the type.
    void applyTypeSettings(int index);
    // "기간별 보기" and "전체 보기": the period from the date fields or the whole history, nothing ticked.
    void showPeriod();
    void showWholeHistory();
    // The value-axis fields changed (the sender's tag tells which one).
    void applyValueRange(double value);
    // The time-span field changed: a fixed time axis shows that many minutes from its start.
    void applyTimeSpan(int value);
    void zoomOutValueAxis();
    void zoomInValueAxis();
    void zoomOutTimeAxis();
    void zoomInTimeAxis();
    // The mouse zoomed or panned the chart: the fields follow the axes.
    void followChartZoom();
    void followChartPan();
    // The alarm-limit field or a dragged band edge sets the band and the stored limit.
    void applyAlarmLimit();
    void applyDraggedLimit();
    // Marker visibility and size for every series of the chosen type.
    void applyPointOptions();
    void printChart();
    // The colour picked for the current sensor: its series is recoloured and the colour stored.
    void applySeriesColor(const QColor& color);
    void leaveSensorTree();
    // The level dialog, offered the current sensor's channel.
    void editLevels();
    // Draws the levels of the shown series again (after a tick or a change of the levels).
    void showLevelLines();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A fixed time axis takes the step's range, and the time-span field follows it.
    void zoomTimeAxis(AxisRules::Range (*step)(AxisRules::Range));
    void buildTree();
    void applyDesignSize();
    // The field list of every area table, read by the opening task (creation step that opens the area
    // queries).
    void takeAreaFields(const QList<QStringList>& fields);
    // Channel table, series, stored axis range and type lists from the site's tables. Throws DatabaseError.
    void buildFromDatabase(const QList<QStringList>& areaFields);
    // The creation steps once the opening reads are in (or without them when there is nothing to read).
    bool finishStart(const ChartOpeningReads& reads);
    // The period, limit and axis settings that creation ends with.
    void applyStartSettings();
    // The installed sensor types in both type lists, the first one's settings applied. Throws DatabaseError.
    void fillTypeLists();
    void setUpChart();
    void connectSignals();
    bool dbConnected() const;
    void onItemChanged(QTreeWidgetItem* item);
    // Unchecks every check box without tree events.
    void uncheckAllSilently();
    void hideAllSeries();
    // The time of the latest reading of the shown series into the status bar, empty when none is shown.
    void showLatestReadingTime();
    void loadPeriod(std::optional<std::pair<QDate, QDate>> days);
    void showChannels(int area, const QStringList& codes, bool show);
    PlotSeries* seriesOf(int area, const QString& code) const;
    // The wanted series whose readings are held, shown.
    void showHeldSeries();
    // Asks for a read of the wanted channels not held yet; ticks made meanwhile join one read, and ticks
    // made while a read runs wait for it and are read together after it.
    void requestMissingReadings();
    void startRead();
    void takeReadings(std::vector<ChannelReadTask::AreaResult> results);
    void dropFailedRead();
    // Sets both value spins without the clamping a one-at-a-time change would cause.
    void setValueRange(double minimum, double maximum);
    void saveOnClose();
    // The marks tip of a reading: series name, time and value with the unit of the series' type.
    QString markTipText(const PlotSeries& series, double x, double y) const;

    ClientContext& context_;
    std::unique_ptr<Ui::SensorChartWindow> ui_;
    QString iniPath_;
    ChannelTable channels_;
    // What is wanted, held and being read; the window only shows it and starts the reads.
    ChannelReadPlan readPlan_;
    std::array<std::vector<PlotSeries*>, kAreaCount> areaSeries_;
    std::array<QStringList, kAreaCount> areaFields_;
    QString currentSensorCode_;
    QList<SensorTypeRow> sensorTypes_;
    int currentType_ = -1;
    std::vector<QTreeWidgetItem*> nodes_;
    std::vector<int> lastStates_; // -1 for nodes without a check box
    ColorBand* limitBand_ = nullptr;
    // Reused from one set of shown series to the next; those not needed are inactive.
    std::vector<ColorBand*> levelBands_;
    TaskRunner* reading_ = nullptr;
    // Starts a read once the ticks of one tree change (an area node ticks all its leaves) are in.
    QTimer readTimer_;
    bool closed_ = false;
};
