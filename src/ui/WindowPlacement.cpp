/*
 * Sizes and places MDI windows and packs panels closer. placeInsideMdiArea bounds a frame's size
 * by its visible area and clamps its position inside; tightenLayouts sets spacing and group
 * margins on every layout under a root; putOnOneRow moves widgets into a new horizontal row.
 */
#include "ui/WindowPlacement.h"

#include <algorithm>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>

void placeInsideMdiArea(QWidget* window, QSize designSize) {
    if (!window)
        return;
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QWidget* area = frame ? frame->parentWidget() : nullptr;
    if (frame && frame->isMaximized())
        return;
    // Without a visible area there is nothing to bound by, so only the design size is applied, to
    // the frame or to the window itself outside one.
    if (!area || !area->isVisible()) {
        if (designSize.isValid())
            (frame ? frame : window)->resize(designSize);
        return;
    }
    // For example, a design size of 800x600 in a 700x900 area gives a 700x600 frame.
    const QSize size = (designSize.isValid() ? designSize : frame->size()).boundedTo(area->size());
    frame->resize(size);
    // The max with 0 keeps each clamp's upper bound from falling below its lower one.
    frame->move(std::clamp(frame->x(), 0, std::max(0, area->width() - size.width())),
                std::clamp(frame->y(), 0, std::max(0, area->height() - size.height())));
}

void tightenLayouts(QWidget* root, int spacing, const QMargins& groupMargins) {
    QList<QLayout*> layouts = root->findChildren<QLayout*>();
    if (root->layout())
        layouts.append(root->layout());
    for (QLayout* layout : layouts) {
        layout->setSpacing(spacing);
        if (qobject_cast<QGroupBox*>(layout->parentWidget()))
            layout->setContentsMargins(groupMargins);
    }
}

void putOnOneRow(QBoxLayout* layout, const QList<QWidget*>& widgets) {
    if (widgets.isEmpty())
        return;
    int at = layout->count();
    for (QWidget* widget : widgets)
        at = std::min(at, layout->indexOf(widget) < 0 ? at : layout->indexOf(widget));
    auto* row = new QHBoxLayout;
    row->setSpacing(layout->spacing());
    for (QWidget* widget : widgets) {
        layout->removeWidget(widget);
        row->addWidget(widget, widget == widgets.back() ? 1 : 0);
    }
    layout->insertLayout(at, row);
}
