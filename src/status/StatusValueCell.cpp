#include "status/StatusValueCell.h"

#include <QApplication>
#include <QFontMetrics>

namespace {

// The board was drawn for a Windows bitmap font that no machine of ours has; its substitutes are wider.
// NanumGothic comes with the program's fonts, and every text is measured in whatever font Qt resolves.
const QString kCellFontFamily = QStringLiteral("NanumGothic");
constexpr int kCellPixelSize = 13;

// Cells that show a value made of two readings have the tool tip's colour, as the board always had.
QColor cellBackground(bool combined) {
    return combined ? QApplication::palette().color(QPalette::ToolTipBase) : QColor(Qt::white);
}

} // namespace

StatusValueCell::StatusValueCell(const QString& code, bool combined, const QRect& geometry, QWidget* parent)
    : StatusMarkLabel(QStringLiteral("0"), cellBackground(combined), parent) {
    setObjectName(code);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The frame, and a pixel between the last digit and the frame.
    setContentsMargins(1, 1, 2, 1);
    setGeometry(geometry);
    setFixedSize(geometry.size());
    normalFont_ = QFont(kCellFontFamily);
    normalFont_.setPixelSize(kCellPixelSize);
    setFont(normalFont_);
}

void StatusValueCell::showText(const QString& text) {
    setText(text);
    fitText();
}

void StatusValueCell::showMark(const QString& mark, const QString& toolTip) {
    markTip_ = toolTip;
    updateToolTip();
    setMark(mark);
}

void StatusValueCell::markChanged() {
    // Bold digits are wider: the size is chosen again in the new look.
    fitText();
}

void StatusValueCell::fitText() {
    const QFont look = styled(normalFont_);
    const int size = fittingPixelSize(look, text(), contentsRect().width());
    QFont font = look;
    font.setPixelSize(size);
    if (font != this->font())
        setFont(font);
    valueTip_ = size < normalFont_.pixelSize() ? text() : QString();
    updateToolTip();
}

void StatusValueCell::updateToolTip() {
    QStringList parts;
    if (!valueTip_.isEmpty())
        parts << valueTip_;
    if (!markTip_.isEmpty())
        parts << markTip_;
    setToolTip(parts.join(QLatin1Char('\n')));
}

int StatusValueCell::fittingPixelSize(QFont font, const QString& text, int width) {
    int size = font.pixelSize();
    for (; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return size;
}
