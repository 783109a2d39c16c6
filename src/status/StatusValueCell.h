#pragma once

#include "status/StatusMarkLabel.h"

#include <QFont>

// A value cell of the status board: the value right-aligned in the board's cell font. A value wider than
// the cell is drawn in a smaller font rather than cut, so its sign and every digit stay in sight; the tool
// tip then carries the full value at a readable size.
class StatusValueCell : public StatusMarkLabel {
    Q_OBJECT
public:
    StatusValueCell(const QString& code, bool combined, const QRect& geometry, QWidget* parent);

    void showText(const QString& text);
    // The look of the cell by its level or its area's freshness (see StatusMarkLook), and what the tool
    // tip says about it.
    void showMark(const QString& mark, const QString& toolTip);

    // The largest pixel size, at most the font's own, at which the text is no wider than `width`.
    static int fittingPixelSize(QFont font, const QString& text, int width);

protected:
    void markChanged() override;

private:
    // Sets the font that fits the text in the look of the mark.
    void fitText();
    void updateToolTip();

    QFont normalFont_;
    QString valueTip_; // the full value, when it is drawn smaller
    QString markTip_;
};
