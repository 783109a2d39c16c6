#pragma once

#include <QList>
#include <QSize>

class QBoxLayout;
class QMargins;
class QWidget;

// Gives a window its design size (the outer size of its MDI frame, or of the window itself outside one),
// bounded by the visible MDI area, and moves the frame so that it lies wholly inside that area: a
// cascaded place could otherwise put its buttons out of sight. An empty size keeps the frame's size.
void placeInsideMdiArea(QWidget* window, QSize designSize = QSize());

// Packs a panel of controls closer: every layout under root gets the given spacing, and those of group
// boxes the given margins below their titles, so a tall panel fits a lower window.
void tightenLayouts(QWidget* root, int spacing, const QMargins& groupMargins);
// Puts widgets that are items of a vertical layout side by side on one row, where the first was; the
// last one takes the room left over.
void putOnOneRow(QBoxLayout* layout, const QList<QWidget*>& widgets);
