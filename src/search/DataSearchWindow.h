#pragma once

#include "data/Statements.h"
#include "search/DataSearch.h"

#include <memory>
#include <QPointer>
#include <QWidget>

class ReadingTableModel;
class ClientContext;
class TaskRunner;
struct SensorPanelTexts;

namespace Ui {
class DataSearchWindow;
}

// The data search window "데이터 보기": area, type and period on top, the result grid below, the sensor
// of the focused column in the "센서 정보" panel, and the export of the result to a workbook.
class DataSearchWindow : public QWidget {
    Q_OBJECT
public:
    explicit DataSearchWindow(ClientContext& context, QWidget* parent = nullptr);
    ~DataSearchWindow() override;

    // Fills the area and type lists and sets the default period.
    void start();

    // The result, 날짜 in column 0.
    ReadingTableModel& resultModel() const { return *model_; }
    // The search and the workbook export run off the window thread, one of each at a time.
    TaskRunner& searchRunner() const { return *searching_; }
    TaskRunner& exportRunner() const { return *exporting_; }
    bool isBusy() const;

public slots:
    void search();
    void exportToWorkbook();
    // Grid column indices count the indicator column as 0 and 날짜 as 1.
    void showSensorOfColumn(int fromColumn, int toColumn);
    // Puts the grid's selected cells on the clipboard as tab-separated text (Ctrl+C in the grid).
    void copySelectedCells();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectSignals();
    void setUpGrid();
    void setUpWork();
    void showWorkBar();
    void showSearchResult(const SearchRequest& request, bool raw, SearchResult result);
    void fillAreaAndTypeLists();
    void setDefaultPeriod();
    SearchRequest requestFromControls() const;
    void clearResult();
    void showResult();
    // A raw result looks like a converted one: the title (and the sheet name) say "(Raw)" for it.
    void showResultSource();
    void showSensorPanel(const SensorPanelTexts& texts);
    void clearSensorPanel();

    ClientContext& context_;
    std::unique_ptr<Ui::DataSearchWindow> ui_;
    ReadingTableModel* model_ = nullptr;
    TaskRunner* searching_ = nullptr;
    TaskRunner* exporting_ = nullptr;
    QList<Statements::ChannelColumn> channels_;
    // The search that produced the shown result; the lists may have changed since.
    SearchRequest shownRequest_;
    bool shownRaw_ = false; // the shown result came from the raw data
    QString plainTitle_;
};
