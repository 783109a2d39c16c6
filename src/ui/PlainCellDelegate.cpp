/*
 * Draws an item view cell in three steps: the style's panel with background and selection, then
 * the text on a single line elided to fit, then the focus frame. When asked, the focused cell's
 * text is bold. paint runs initStyleOption on its own copy of the option, so the bold font and the
 * data of the index reach both the drawing and the size hint.
 */
#include "ui/PlainCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

PlainCellDelegate::PlainCellDelegate(QObject* parent, bool boldFocus)
    : QStyledItemDelegate(parent), boldFocus_(boldFocus) {}

void PlainCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // QStyledItemDelegate also calls initStyleOption for sizeHint, so the wider bold font counts
    // there too.
    if (boldFocus_ && (option->state & QStyle::State_HasFocus))
        option->font.setBold(true);
}

void PlainCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    // The panel primitive draws only the background and the selection; the text is drawn below.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);

    // A disabled cell uses the Disabled group; otherwise the group depends on whether its window
    // is active.
    const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (cell.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    if (!cell.text.isEmpty()) {
        // The same margin the style's own item drawing leaves either side of the text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
        const QFontMetrics metrics(cell.font);
        // Text that fits is drawn unchanged; longer text is cut with the cell's elide mode to the
        // width inside the margins.
        const QString text = metrics.horizontalAdvance(cell.text) <= textRect.width()
                                 ? cell.text
                                 : metrics.elidedText(cell.text, cell.textElideMode, textRect.width());
        painter->save();
        painter->setFont(cell.font);
        painter->setPen(cell.palette.color(
            group, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        // TextSingleLine keeps line breaks in the text from adding lines.
        painter->drawText(textRect, int(cell.displayAlignment) | Qt::TextSingleLine, text);
        painter->restore();
    }

    if (cell.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the fields common to every QStyleOption, which are the rect, state, palette
        // and widget direction.
        focus.QStyleOption::operator=(cell);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &cell, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        // The focus frame is drawn against the selection colour on a selected cell, and against
        // the window colour otherwise.
        focus.backgroundColor = cell.palette.color(
            group, (cell.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}
