#include "status/StatusValueCell.h"

#include <QFontMetrics>
#include <QStyle>

namespace {

// The board was drawn for a Windows bitmap font that no machine of ours has; its substitutes are wider.
// NanumGothic comes with the program's fonts, and every text is measured in whatever font Qt resolves.
const QString kCellFontFamily = QStringLiteral("NanumGothic");
constexpr int kCellPixelSize = 13;

} // namespace

StatusValueCell::StatusValueCell(const QString& code, bool combined, const QRect& geometry, QWidget* parent)
    : QLabel(parent) {
    setObjectName(code);
    setProperty("statusCell", combined ? QStringLiteral("combined") : QStringLiteral("true"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setGeometry(geometry);
    setFixedSize(geometry.size());
    normalFont_ = QFont(kCellFontFamily);
    normalFont_.setPixelSize(kCellPixelSize);
    setFont(normalFont_);
    setProperty("statusMark", QString());
    setText(QStringLiteral("0"));
}

void StatusValueCell::showText(const QString& text) {
    // The style sheet's border and padding decide the room for the text.
    ensurePolished();
    const int size = fittingPixelSize(normalFont_, text, contentsRect().width());
    QFont font = normalFont_;
    font.setPixelSize(size);
    if (font != this->font())
        setFont(font);
    setText(text);
    valueTip_ = size < normalFont_.pixelSize() ? text : QString();
    updateToolTip();
}

void StatusValueCell::showMark(const QString& mark, const QString& toolTip) {
    markTip_ = toolTip;
    updateToolTip();
    if (property("statusMark").toString() == mark)
        return;
    setProperty("statusMark", mark);
    // The style sheet picks the look by the property; it is read again only on a new polish.
    style()->unpolish(this);
    style()->polish(this);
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
