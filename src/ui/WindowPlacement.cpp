#include "ui/WindowPlacement.h"

#include <algorithm>
#include <QMdiArea>
#include <QMdiSubWindow>

void placeInsideMdiArea(QWidget* window, QSize designSize) {
    if (!window)
        return;
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QWidget* area = frame ? frame->parentWidget() : nullptr;
    if (frame && frame->isMaximized())
        return;
    if (!area || !area->isVisible()) {
        if (designSize.isValid())
            (frame ? frame : window)->resize(designSize);
        return;
    }
    const QSize size = (designSize.isValid() ? designSize : frame->size()).boundedTo(area->size());
    frame->resize(size);
    frame->move(std::clamp(frame->x(), 0, std::max(0, area->width() - size.width())),
                std::clamp(frame->y(), 0, std::max(0, area->height() - size.height())));
}
