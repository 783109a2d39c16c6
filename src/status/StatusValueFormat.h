#pragma once

#include <QString>

// Text of a reading in a status board cell: at least one integer digit, at most `maxDecimals` decimals,
// rounded half away from zero on the reading's shortest decimal form (15 significant digits, so 1.0005
// becomes "1.001" although its binary value lies just below the half), trailing zeros and a bare decimal
// point left out. A result that rounds to zero reads "0", never "-0"; an empty reading (NaN) reads "0".
QString formatReadingText(double value, int maxDecimals);

// Decimals a cell of the given sensor type shows: two for type 7, three for every other type.
int statusDecimals(int sensorType);
