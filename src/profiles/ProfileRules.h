#pragma once

#include <QString>

// Small rules of the displacement window's controls, kept apart from the widgets.
namespace ProfileRules {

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
