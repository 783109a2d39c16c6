#pragma once

#include <QList>
#include <QRect>
#include <QString>

// The status board's fixed layout: pages, group boxes, captions and value cells with their positions.
// It is the board's form in table form; the window only turns these rows into widgets.

// A sensor column of a group: its point number, caption and left edge; `block` selects the row band.
struct StatusColumn {
    int point;
    QString caption;
    int x;
    int block = 0;
};

// A channel row of a group: its channel digit, caption (empty = none) and the top of its cells.
struct StatusRow {
    int channel;
    QString caption;
    int y;
};

struct StatusGroup {
    QString objectName;
    QString caption;
    QRect geometry; // on the page
    int sensorType;
    int captionY; // top of the column captions (within a block)
    QList<StatusColumn> columns;
    QList<StatusRow> rows;
    QList<int> blockOffsets; // vertical offset of each row band
    QRect rowCaption;        // left edge and size of a row caption; its top is one below its cells
};

struct StatusPage {
    QString objectName;
    QString areaLetter;
    // The name the catalogue's captions look for ("Area" + letter); empty for a page that keeps its
    // design caption whatever the catalogue holds.
    QString catalogueName;
    QString designCaption;
    int titleBarWidth;
    QList<StatusGroup> groups;
};

// A value cell: the sensor code that names it, its place in its group, and whether it is the combined
// (R) channel of a load cell, shown on the tooltip colour.
struct StatusCellPlace {
    QString code;
    QRect geometry;
    bool combined = false;
};

// A caption inside a group box.
struct StatusCaptionPlace {
    QString text;
    QRect geometry;
    bool bold = false;
};

// The seven pages in tab order.
const QList<StatusPage>& statusBoardPages();

// The cells and captions of a group, at their places within the group box.
QList<StatusCellPlace> statusCells(const StatusGroup& group, const QString& areaLetter);
QList<StatusCaptionPlace> statusCaptions(const StatusGroup& group);

namespace StatusGeometry {
inline constexpr int kCellWidth = 65;
inline constexpr int kCellHeight = 18;
inline constexpr int kCaptionHeight = 16;
inline constexpr int kTitleBarLeft = 14;
inline constexpr int kTitleBarTop = 18;
inline constexpr int kTitleBarHeight = 22;
inline constexpr int kWindowWidth = 830;
inline constexpr int kWindowHeight = 460;
} // namespace StatusGeometry
