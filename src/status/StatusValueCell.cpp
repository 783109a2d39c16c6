#include "status/StatusValueCell.h"

#include <QFontMetrics>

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
    setToolTip(size < normalFont_.pixelSize() ? text : QString());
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
