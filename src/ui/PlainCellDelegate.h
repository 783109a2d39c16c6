#pragma once

#include <QStyledItemDelegate>

// Draws a grid cell as one line of plain text over the style's cell background (selection, the model's
// colour) with the style's focus frame: the text in its alignment and colour, cut with an ellipsis where
// the column is too narrow. Qt's own delegate lays each cell's text out in a text layout several times
// to measure and place it; a screen of a wide result took 22-28 ms to draw that way. Optionally the
// focused cell's text is bold.
class PlainCellDelegate : public QStyledItemDelegate {
public:
    explicit PlainCellDelegate(QObject* parent, bool boldFocus = false);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool boldFocus_;
};
