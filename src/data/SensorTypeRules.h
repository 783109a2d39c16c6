#pragma once

// What the windows do differently for a sensor type number, in one table. A type without a row of its
// own follows the defaults.
struct SensorTypeRule {
    int type = 0;
    // The chart window draws a time series for each of its columns (not for profiles-only types).
    bool drawnAsSeries = true;
    // Catalogued in Sensor_Name under the sensor name without its last (axis) letter.
    bool cataloguedWithoutAxisLetter = false;
    // The channel digit of a tree leaf comes from the sensor name's last letter (Y 2, Z 3, else 1).
    bool axisFromName = false;
    // Channels of one tree leaf: 1; 2 (the first code, then the one ending in 2); 4 (digits 0 to 3).
    int channelsPerLeaf = 1;
    // Channel 1 and 2 are the X and Y axes ("X축" / "Y축") rather than ports.
    bool axisChannels = false;
    // Decimals shown on the status board.
    int statusDecimals = 3;
};

const SensorTypeRule& sensorTypeRule(int type);
