#pragma once

#include "levels/LevelSummary.h"
#include "status/StatusMarks.h"
#include "status/StatusReadings.h"

#include <optional>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QWidget>

class ClientContext;
class QGroupBox;
class QLabel;
class QTabWidget;
class StatusValueCell;
class TaskRunner;
struct BoardReadings;
struct StatusGroup;
struct StatusPage;

// The "데이터 수집 상황" board: the latest reading of every channel, one page per area, each value in
// the cell named by the channel's sensor code. The main window's refresh timer reloads the board opened
// last; the values are read off the window thread and shown when they arrive.
class StatusBoardWindow : public QWidget {
    Q_OBJECT
public:
    explicit StatusBoardWindow(ClientContext& context, QWidget* parent = nullptr);

    // Creation steps: window size, page captions, then a first refresh, or the "not connected" message
    // and closing. Returns false when the board closed itself.
    bool start();

    QTabWidget* areaPages() const { return areaPages_; }
    // The value cell named by a sensor code (letter case ignored); nullptr when the board has none.
    QLabel* cell(const QString& code) const;
    // The runner of the board's refreshes (busy while one is on its way).
    TaskRunner* refreshRunner() const { return refreshRunner_; }
    // What the last refresh found: channels over their levels and areas whose data stopped.
    const LevelSummary& levelSummary() const { return marks_.summary; }
    const BoardMarks& marks() const { return marks_; }

public slots:
    // Starts reading the latest values; a refresh still on its way is replaced by this one.
    void refreshValues();
    void showValue(const QString& code, double value);
    void resetValues();
    void loadAreaCaptions();
    // The level dialog; the board marks its cells again by the new levels at once.
    void editLevels();

signals:
    void levelSummaryChanged(const LevelSummary& summary);

protected:
    // The board is freed when closed; a closed board takes no more refreshes.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPages();
    QWidget* buildPage(const StatusPage& pageLayout);
    void addGroup(QWidget* page, const StatusGroup& groupLayout, const QString& areaLetter);
    void showLatestReadingTime(const QString& areaLetter, const std::optional<QDateTime>& time);
    void closeBoard();
    // The board's first read: the catalogue for the page captions and the levels, then the readings.
    void showReadings(const BoardReadings& readings);
    void reportError(const QString& text);
    QWidget* buildLegendLine();
    void loadTypeLimits();
    // Marks cells and pages by the last readings, the current levels and the time they were read.
    void applyMarks();
    void markPage(int page, const AreaState* area);
    void showRefreshTime(bool failed);

    ClientContext& context_;
    QTabWidget* areaPages_ = nullptr;
    QHash<QString, StatusValueCell*> cells_;      // by upper-case sensor code
    QHash<QString, QLabel*> latestReadingLabels_; // by area letter
    QLabel* refreshTimeLabel_ = nullptr;
    TaskRunner* refreshRunner_ = nullptr;
    QDateTime refreshStartedAt_; // of the refresh on its way
    BoardReadings lastReadings_;
    QDateTime lastShownAt_;
    QString lastGoodRefresh_; // when the last refresh that read every area started; empty: none yet
    QHash<QString, AreaBase> knownBases_; // the inclinometers' base readings, by area letter
    QIcon staleIcon_;
    BoardMarks marks_;
    QHash<int, double> typeLimits_; // the catalogue's Limit per sensor type
    bool closed_ = false;
    bool errorReportOpen_ = false;
};
