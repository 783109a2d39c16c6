#pragma once

#include <QString>
#include <vector>

// One node of the chart window's fixed sensor tree, in depth-first order.
struct SensorTreeNode {
    int depth;      // 0 area, 1 position, 2 sensor type, 3 sensor
    QString text;   // as designed; area texts are replaced by the catalogue's area names
    bool checkable; // nodes without a check box are disabled
};

// The 56 nodes of the sensor tree (absolute indexes 0-55).
const std::vector<SensorTreeNode>& sensorTreeLayout();
inline constexpr int kSensorTreeNodeCount = 56;
