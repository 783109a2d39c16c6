#include "shell/ViewFactories.h"

#include "profiles/TFSumChartView.h"
#include "shell/TMainForm.h"

QWidget* openChartView(TMainForm&) {
    return nullptr;
}

QWidget* openDataView(TMainForm&) {
    return nullptr;
}

QWidget* openStatusView(TMainForm&) {
    return nullptr;
}

QWidget* openSumChartView(TMainForm& main) {
    auto* view = new TFSumChartView;
    main.addView(view);
    FSumChartView = view;
    view->FormCreate();
    return FSumChartView.data();
}

void refreshLatestStatusView() {}
