#pragma once

#include "inclinometer/ProfileComputation.h"
#include "plot/AxisRules.h"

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

// "맞춤": a displacement axis range around the drawn profiles' extent, with a tenth of the span to spare
// at each end; a profile without any span (all on one value) gets 1 mm at each side.
AxisRules::Range fittedRange(AxisRules::Range extent);

// Display format "0.###" of the result grid.
QString displacementText(double value);

// What the line under the profile chart says about a table's empty values (counted as 0 in the grid
// and the profiles): how many readings were empty, on how many dates, and how many base values; empty
// when there were none.
QString emptyValuesNote(const DisplacementTable& table);

} // namespace ProfileRules
