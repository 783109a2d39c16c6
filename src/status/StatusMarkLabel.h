#pragma once

#include <QColor>
#include <QLabel>

// How a board cell looks by its mark ("", "alert", "alarm", "novalue", "stale", "staleAlarm",
// "staleAlert"). Levels and freshness differ in lightness, not only in hue, so they read in grey print
// too: alert a mid-light amber, alarm a dark red under white bold digits, a stopped area light grey under
// grey italic digits, a missing value a dashed frame. An old value over a level keeps its level's colour,
// striped with a darker shade of it, under the italic digits of a stopped area: the alarm stays in sight
// as not current.
struct StatusMarkLook {
    QColor fill;   // invalid: the cell's own background
    QColor stripe; // invalid: no stripes
    QColor frame;
    bool dashedFrame = false;
    QColor text;
    bool bold = false;
    bool italic = false;
};
// The look of `mark`; an unknown mark looks as an unmarked cell.
const StatusMarkLook& statusMarkLook(const QString& mark);

// A label drawn in the look of its mark. It paints itself rather than through the board's style sheet:
// a new mark then costs a repaint, where a style sheet would match every rule again for the label, and a
// refresh that marks a whole site at once would hold the window for a tenth of a second.
class StatusMarkLabel : public QLabel {
    Q_OBJECT
public:
    StatusMarkLabel(const QString& text, const QColor& background, QWidget* parent);

    // Shows the look of `mark` (kept as the "statusMark" property too).
    void setMark(const QString& mark);
    QString mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // `font` in the weight and slant of the look.
    QFont styled(QFont font) const;
    // Called when the mark changed, after the look is in place.
    virtual void markChanged() {}

private:
    QColor background_;
    QString mark_;
};
