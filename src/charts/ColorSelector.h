#pragma once

#include <QColor>
#include <QToolButton>

class UserDialogs;

// Drop-down colour picker: an "Automatic" entry, 40 preset colours and "More Colors..." (the colour
// dialog, run through the application's dialogs). It shows the current colour on its face.
class ColorSelector : public QToolButton {
    Q_OBJECT
public:
    explicit ColorSelector(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    // Sets the colour shown without telling anyone.
    void setColor(const QColor& color);
    // The dialogs that run "More Colors..."; without them the entry does nothing.
    void setDialogs(UserDialogs* dialogs) { dialogs_ = dialogs; }

signals:
    // The user picked a colour.
    void colorSelected(const QColor& color);

private:
    void pick(const QColor& color);
    void pickMore();

    QColor color_ = Qt::black;
    UserDialogs* dialogs_ = nullptr;
};
