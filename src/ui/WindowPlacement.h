#pragma once

#include <QSize>

class QWidget;

// Gives a window its design size (the outer size of its MDI frame, or of the window itself outside one),
// bounded by the visible MDI area, and moves the frame so that it lies wholly inside that area: a
// cascaded place could otherwise put its buttons out of sight. An empty size keeps the frame's size.
void placeInsideMdiArea(QWidget* window, QSize designSize = QSize());
