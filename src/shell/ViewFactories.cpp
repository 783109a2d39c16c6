/*
 * Opens each main view as an MDI child. Each function creates the view, adds it to the frame,
 * records it in its global reference and only then runs its FormCreate step, so that step already
 * sees itself inside the MDI area. The status opener returns nullptr when FormCreate reports
 * false.
 */
#include "shell/ViewFactories.h"

#include "charts/TFChartView.h"
#include "platform/ProgramPaths.h"
#include "profiles/TFSumChartView.h"
#include "search/TFDataView.h"
#include "shell/TMainForm.h"
#include "status/TFStatus.h"

#include <QMdiSubWindow>

QWidget* openChartView(TMainForm& main) {
    // The chart view gets the writable settings path for ".INI".
    auto* view = new TFChartView(writableSettingsPath(QStringLiteral(".INI")));
    main.addView(view);
    FChartView = view;
    view->FormCreate();
    return view;
}

QWidget* openDataView(TMainForm& main) {
    auto* view = new TFDataView(main);
    if (QMdiSubWindow* frame = main.addView(view))
        frame->resize(980, 650); // the window's outer size, frame included
    FDataView = view;
    view->FormCreate();
    return view;
}

QWidget* openStatusView(TMainForm& main) {
    auto* board = new TFStatus;
    main.addView(board);
    FStatus = board;
    // The board stays registered in FStatus even when FormCreate returns false.
    return board->FormCreate() ? board : nullptr;
}

QWidget* openSumChartView(TMainForm& main) {
    auto* view = new TFSumChartView;
    main.addView(view);
    FSumChartView = view;
    view->FormCreate();
    return FSumChartView.data();
}

void refreshLatestStatusView() {
    // Only the board recorded last by openStatusView is refreshed. The check covers the case where
    // no board has been recorded.
    if (FStatus)
        FStatus->RefreshValues();
}
