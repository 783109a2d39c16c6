#pragma once

class QWidget;
class TMainForm;

// The views the main window opens. Each function creates its window, adds it to the frame, stores it in
// its global reference and runs its creation steps; it returns the window, or nullptr when it closed itself.
QWidget* openChartView(TMainForm& main);
QWidget* openDataView(TMainForm& main);
QWidget* openStatusView(TMainForm& main);
QWidget* openSumChartView(TMainForm& main);

// Refreshes the status board opened last, if it is still open.
void refreshLatestStatusView();
