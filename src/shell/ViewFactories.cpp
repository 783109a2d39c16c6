#include "shell/ViewFactories.h"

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

QWidget* openSumChartView(TMainForm&) {
    return nullptr;
}

void refreshLatestStatusView() {}
