#include "shell/ViewFactories.h"

#include "search/TFDataView.h"
#include "shell/TMainForm.h"

#include <QMdiSubWindow>

QWidget* openChartView(TMainForm&) {
    return nullptr;
}

QWidget* openDataView(TMainForm& main) {
    auto* view = new TFDataView(main);
    if (QMdiSubWindow* frame = main.addView(view))
        frame->resize(980, 650); // the window's outer size, frame included
    FDataView = view;
    view->FormCreate();
    return view;
}

QWidget* openStatusView(TMainForm&) {
    return nullptr;
}

QWidget* openSumChartView(TMainForm&) {
    return nullptr;
}

void refreshLatestStatusView() {}
