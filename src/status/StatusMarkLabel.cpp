/*
 * Maps a mark name to a look of fill, stripes, frame and font, and draws a label in that look.
 * `setMark` stores the mark, then sets the palette and font from its look, calls `markChanged` and
 * asks for a repaint. `paintEvent` and `styled` look the mark up again on each call, so they
 * always follow `mark_`. An unknown or empty mark gets the plain look.
 */
#include "status/StatusMarkLabel.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>

namespace {

// A default QColor is invalid; in a look it means "use the label's own background" or "no
// stripes".
const QColor kNone;

StatusMarkLook plainLook() {
    return {kNone, kNone, QColor(0x9C, 0x9C, 0x9C), false, Qt::black, false, false};
}

// Diagonal stripes across the cell, as wide as the cell's shape makes them.
QBrush stripes(const QColor& fill, const QColor& stripe) {
    // In bounding-box units the stripes run from corner (0,0) towards (0.12,0.5) and repeat. Each
    // period is 60% fill and 40% stripe, with a hard edge between 0.6 and 0.61.
    QLinearGradient gradient(0, 0, 0.12, 0.5);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setSpread(QGradient::RepeatSpread);
    gradient.setColorAt(0, fill);
    gradient.setColorAt(0.6, fill);
    gradient.setColorAt(0.61, stripe);
    gradient.setColorAt(1, stripe);
    return QBrush(gradient);
}

} // namespace

const StatusMarkLook& statusMarkLook(const QString& mark) {
    // fill, stripe, frame, dashed frame, text, bold, italic
    static const QHash<QString, StatusMarkLook> looks{
        {QStringLiteral("alert"),
         {QColor(0xF2, 0xB3, 0x3D), kNone, QColor(0x8C, 0x62, 0x00), false, Qt::black, false, false}},
        {QStringLiteral("alarm"),
         {QColor(0xA3, 0x00, 0x1B), kNone, QColor(0x4D, 0x00, 0x0C), false, Qt::white, true, false}},
        {QStringLiteral("stale"),
         {QColor(0xE4, 0xE4, 0xE4), kNone, QColor(0xB8, 0xB8, 0xB8), false, QColor(0x7A, 0x7A, 0x7A), false,
          true}},
        {QStringLiteral("novalue"),
         {kNone, kNone, QColor(0x50, 0x50, 0x50), true, QColor(0x6A, 0x6A, 0x6A), false, false}},
        {QStringLiteral("staleAlarm"),
         {QColor(0xA3, 0x00, 0x1B), QColor(0x6A, 0x00, 0x12), QColor(0x4D, 0x00, 0x0C), true, Qt::white, true,
          true}},
        {QStringLiteral("staleAlert"),
         {QColor(0xF2, 0xB3, 0x3D), QColor(0xD1, 0x94, 0x20), QColor(0x8C, 0x62, 0x00), true, Qt::black,
          false, true}},
    };
    // Both statics are built on the first call, so the reference returned stays valid for the
    // program's life.
    static const StatusMarkLook plain = plainLook();
    const auto found = looks.constFind(mark);
    return found == looks.cend() ? plain : *found;
}

StatusMarkLabel::StatusMarkLabel(const QString& text, const QColor& background, QWidget* parent)
    : QLabel(text, parent), background_(background) {
    setProperty("statusMark", QString());
    // Room for the one-pixel frame.
    setContentsMargins(1, 1, 1, 1);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background_);
    palette.setColor(QPalette::WindowText, plainLook().text);
    setPalette(palette);
}

void StatusMarkLabel::setMark(const QString& mark) {
    // The same mark again skips the palette, font, `markChanged` and repaint.
    if (mark == mark_)
        return;
    mark_ = mark;
    setProperty("statusMark", mark);
    const StatusMarkLook& look = statusMarkLook(mark);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, look.fill.isValid() ? look.fill : background_);
    palette.setColor(QPalette::WindowText, look.text);
    setPalette(palette);
    // `styled` reads `mark_`, so the new mark must be stored before this line.
    const QFont font = styled(this->font());
    if (font != this->font())
        setFont(font);
    markChanged();
    update();
}

QFont StatusMarkLabel::styled(QFont font) const {
    const StatusMarkLook& look = statusMarkLook(mark_);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    return font;
}

void StatusMarkLabel::paintEvent(QPaintEvent*) {
    const StatusMarkLook& look = statusMarkLook(mark_);
    QPainter painter(this);
    const QRect whole = rect();
    painter.fillRect(whole, look.fill.isValid() ? look.fill : background_);
    // The stripe brush paints over the fill. Every look with stripes also has a valid fill.
    if (look.stripe.isValid())
        painter.fillRect(whole, stripes(look.fill, look.stripe));
    QPen frame(look.frame, 1);
    if (look.dashedFrame)
        frame.setDashPattern({2, 2});
    painter.setPen(frame);
    // Shrinking by one keeps the one-pixel frame inside the widget. A 65-pixel-wide cell gets its
    // frame at x 0 and x 64.
    painter.drawRect(whole.adjusted(0, 0, -1, -1));
    painter.setPen(look.text);
    painter.setFont(font());
    painter.drawText(contentsRect(), int(alignment()), text());
}
