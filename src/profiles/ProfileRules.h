#pragma once

#include <QString>

// Small rules of the displacement window's controls, kept apart from the widgets.
namespace ProfileRules {

struct Range {
    double minimum;
    double maximum;
};

// "축소" widens a range by 2.5 % of it on each side, "확대" narrows it by the same.
Range zoomedOut(Range range);
Range zoomedIn(Range range);

// After an edge of a symmetric limit band was dragged: the new limit. When the band's start, to two
// decimals, no longer matches the limit shown, the start line moved; otherwise the end line did.
double draggedLimit(double bandStart, double bandEnd, double shownLimit);

// The axis buttons "X" (0), "Y" (1) and "X,Y" (2).
struct AxisChoice {
    bool xShown;
    bool yShown;
    bool placeX; // custom axis 0 moves to xFrom..xTo
    bool placeY; // custom axis 1 moves to yFrom..yTo
    double xFrom, xTo, yFrom, yTo;
    bool displacementOnX; // the displacement group acts on X (else on Y)
};
AxisChoice axisChoice(int tag);

// Display format "0.###" of the result grid.
QString displacementText(double value);

} // namespace ProfileRules
