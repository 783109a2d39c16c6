#include "shell/ViewFactories.h"

#include "charts/TFChartView.h"
#include "platform/ProgramPaths.h"
#include "shell/TMainForm.h"

QWidget* openChartView(TMainForm& main) {
    auto* view = new TFChartView(writableSettingsPath(QStringLiteral(".INI")));
    main.addView(view);
    FChartView = view;
    view->FormCreate();
    return view;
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
