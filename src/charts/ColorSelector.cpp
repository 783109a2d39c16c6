/*
 * Builds a tool button whose drop-down menu opens on the first click and offers an "Automatic"
 * entry, a grid of preset colour buttons and "More Colors...", which runs a QColorDialog. Every
 * choice ends in pick(), which updates the face through setColor and then emits colorSelected;
 * setColor alone changes the face without a signal. The face is a swatch icon redrawn on each
 * change at the button's 32×14 icon size.
 */
#include "charts/ColorSelector.h"

#include "ui/UserDialogs.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWidgetAction>

namespace {

// A gray one-pixel border on a filled pixmap; adjusted(0, 0, -1, -1) keeps the right and bottom
// edges of the outline inside the 32×14 pixmap.
QIcon swatch(const QColor& color) {
    QPixmap pixmap(32, 14);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

// The 40 preset colours, five rows of eight.
const QList<QColor>& presets() {
    // Built once, on the first call, from the name table; every later call returns the same list.
    static const QList<QColor> colors = [] {
        QList<QColor> list;
        const char* names[] = {"#000000", "#993300", "#333300", "#003300", "#003366", "#000080", "#333399",
                               "#333333", "#800000", "#FF6600", "#808000", "#008000", "#008080", "#0000FF",
                               "#666699", "#808080", "#FF0000", "#FF9900", "#99CC00", "#339966", "#33CCCC",
                               "#3366FF", "#800080", "#969696", "#FF00FF", "#FFCC00", "#FFFF00", "#00FF00",
                               "#00FFFF", "#00CCFF", "#993366", "#C0C0C0", "#FF99CC", "#FFCC99", "#FFFF99",
                               "#CCFFCC", "#CCFFFF", "#99CCFF", "#CC99FF", "#FFFFFF"};
        for (const char* name : names)
            list << QColor(QLatin1String(name));
        return list;
    }();
    return colors;
}

} // namespace

ColorSelector::ColorSelector(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    setIconSize(QSize(32, 14));
    auto* menu = new QMenu(this);
    // "Automatic" is black, the same colour the button starts with.
    menu->addAction(tr("Automatic"), this, [this] { pick(Qt::black); });
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    // Index i goes to row i / 8, column i % 8; index 9, for example, lands in row 1, column 1.
    for (int i = 0; i < presets().size(); ++i) {
        auto* button = new QPushButton(grid);
        button->setFixedSize(18, 18);
        button->setFlat(true);
        button->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid gray;").arg(presets()[i].name()));
        // Each lambda holds its own copy of the preset colour.
        const QColor color = presets()[i];
        // The grid is a plain widget placed in the menu, so its button clicks do not close the
        // menu by themselves; the lambda closes it before the colour is taken.
        connect(button, &QPushButton::clicked, this, [this, menu, color] {
            menu->close();
            pick(color);
        });
        layout->addWidget(button, i / 8, i % 8);
    }
    auto* gridAction = new QWidgetAction(menu);
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);
    menu->addAction(tr("More Colors..."), this, &ColorSelector::pickMore);
    setMenu(menu);
    // setColor, not pick: building the button emits no colorSelected.
    setColor(Qt::black);
}

void ColorSelector::setColor(const QColor& color) {
    color_ = color;
    setIcon(swatch(color));
}

void ColorSelector::pick(const QColor& color) {
    setColor(color);
    emit colorSelected(color);
}

void ColorSelector::pickMore() {
    // The dialog starts on the current colour.
    QColorDialog dialog(color_, this);
    // Without dialogs_ the entry does nothing; a dialog that is not accepted leaves the colour as
    // it was.
    if (dialogs_ && dialogs_->execDialog(dialog) == QDialog::Accepted)
        pick(dialog.selectedColor());
}
