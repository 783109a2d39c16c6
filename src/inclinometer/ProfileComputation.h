#pragma once

#include "data/InclinometerLayout.h"

#include <cstdint>
#include <vector>

// Depth layout of one inclinometer. Depths are metres below its top, carried as negative numbers.
struct InclinometerGeometry {
    double topDepth = 0.0;  // depth of the top sensor level
    double anchorGap = 2.0; // from the lowest level down to the fixed bottom point
    int levelCount = InclinometerLayout::kLevels;
    double levelInterval = InclinometerLayout::kLevelSpacingMetres;

    // Signed depth of the fixed bottom point: -70 for the 35 levels of every inclinometer.
    double bottomDepth() const { return -(anchorGap + topDepth + (levelCount - 1) * levelInterval); }
    // Depth of level k (0 = top) of a string of levels levels, counted up from the bottom point.
    double levelDepth(int k, int levels) const {
        return bottomDepth() + anchorGap + (levels - 1 - k) * levelInterval;
    }
};

enum class DisplacementMode { Simple, Cumulative };

// Displacements of every sensor at every reading. Sensor columns come in level pairs from the top down:
// column 2k is the X (A-B) sensor of level k, column 2k + 1 its Y (C-D) sensor.
struct DisplacementTable {
    std::vector<double> times;                // one per reading, wall-clock milliseconds
    std::vector<std::vector<double>> columns; // columns[sensor][row]
    // gaps[level][row] is 1 where the level's displacement rests on an empty or non-finite reading or
    // base value (in cumulative mode also one of a lower level): the grid counts the empty value as 0
    // and marks the cell, movement over time skips it.
    std::vector<std::vector<std::uint8_t>> gaps;
    // emptyReadings[sensor][row] is 1 where the reading itself was empty; baseMissing[sensor] where the
    // base value was.
    std::vector<std::vector<std::uint8_t>> emptyReadings;
    // The empty readings of each row, and of the whole table, counted with the table (off the window
    // thread): the grid asks for a row's count at every paint, and a site has years of rows.
    std::vector<std::uint16_t> emptyByRow;
    std::size_t emptyTotal = 0;
    std::vector<std::uint8_t> baseMissing;
    DisplacementMode mode = DisplacementMode::Simple;

    std::size_t rowCount() const { return times.size(); }
    int levelCount() const { return int(columns.size() / 2); }
    bool isGap(std::size_t sensor, std::size_t row) const {
        return sensor / 2 < gaps.size() && gaps[sensor / 2][row];
    }
    bool isEmptyReading(std::size_t sensor, std::size_t row) const {
        return sensor < emptyReadings.size() && emptyReadings[sensor][row];
    }
    bool isBaseMissing(std::size_t sensor) const {
        return sensor < baseMissing.size() && baseMissing[sensor];
    }
    // The empty readings of a row, and of the whole table.
    int emptyReadingsOf(std::size_t row) const { return row < emptyByRow.size() ? emptyByRow[row] : 0; }
    std::size_t emptyReadingCount() const { return emptyTotal; }
    // The rows that have at least one empty reading.
    std::size_t rowsWithEmptyReadings() const;
};

// The displacement of every sensor from its base reading, computed from the bottom level up. In
// cumulative mode a level carries the sum of its own and all lower levels' displacements. Empty
// readings count as 0. A level whose reading or base cannot give a finite displacement is written as 0
// in both directions and the cumulative sums start again from zero above it. A sensor without a partner
// (an odd sensor count) is written as 0. base holds one value per sensor (NaN = none, counted as 0).
DisplacementTable computeDisplacements(const std::vector<double>& times,
                                       const std::vector<std::vector<double>>& readings,
                                       const std::vector<double>& base, DisplacementMode mode);

// One row drawn as a depth profile: the fixed bottom point (0, bottomDepth), then every level from the
// bottom up. direction 0 = X, 1 = Y.
struct ProfilePoints {
    std::vector<double> displacement;
    std::vector<double> depth;
};
ProfilePoints profilePoints(const DisplacementTable& table, std::size_t row, int direction,
                            const InclinometerGeometry& geometry);
