#include "shell/ViewFactories.h"

#include "search/TFDataView.h"
#include "shell/TMainForm.h"

QWidget* openChartView(TMainForm&) {
    return nullptr;
}

QWidget* openDataView(TMainForm& main) {
    auto* view = new TFDataView(main);
    main.addView(view);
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
