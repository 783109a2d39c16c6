#pragma once

#include <QString>
#include <vector>

// One entry of the main window's menu bar or toolbar, as laid out: the component name, its own caption
// and hint (empty = taken from the bound action), its picture number and what it runs.
struct MenuEntry {
    QString menu;      // menu caption; empty for toolbar buttons
    QString component; // objectName; empty for a separator
    QString caption;
    QString hint;
    int picture = -1;
    QString command; // a bound action's name ("sensorChartAction") or a handler name ("connectToServer")
};

// The menu bar, in order.
const std::vector<MenuEntry>& mainMenuEntries();
// The toolbar, left to right.
const std::vector<MenuEntry>& mainToolbarEntries();

// The three actions: name, caption, hint.
struct ActionEntry {
    QString name;
    QString caption;
    QString hint;
};
const std::vector<ActionEntry>& mainActions();
