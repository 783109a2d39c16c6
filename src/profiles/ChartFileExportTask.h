#pragma once

class PlotWidget;
class QWidget;
class TaskRunner;
class UserDialogs;

// Saves a chart as a picture, a page or its data behind a window, as its workbooks are saved: the user
// picks the format and the file, then the runner's worker draws a copy of the chart (the window goes on
// with its own), shows a moving bar with the phase, gives up at "취소", and the file replaces an old one
// only when it is complete; a read-only or full target is reported in words for the user.
void startChartFileExport(TaskRunner& runner, PlotWidget& widget, UserDialogs& dialogs, QWidget* window);
