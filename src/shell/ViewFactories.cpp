#include "shell/ViewFactories.h"

#include "shell/TMainForm.h"
#include "status/TFStatus.h"

QWidget* openChartView(TMainForm&) {
    return nullptr;
}

QWidget* openDataView(TMainForm&) {
    return nullptr;
}

QWidget* openStatusView(TMainForm& main) {
    auto* board = new TFStatus;
    main.addView(board);
    FStatus = board;
    return board->FormCreate() ? board : nullptr;
}

QWidget* openSumChartView(TMainForm&) {
    return nullptr;
}

void refreshLatestStatusView() {
    if (FStatus)
        FStatus->RefreshValues();
}
