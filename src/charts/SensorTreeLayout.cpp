/*
 * Returns the fixed layout of the chart window's sensor tree as a flat list in depth-first order,
 * where a node's parent is the nearest earlier node whose depth is one less. The list holds 56
 * nodes in seven depth-0 branches, at indexes 0, 4, 8, 26, 30, 34 and 51, and each of them opens
 * with a depth-1 "Point_A" node. The four branches whose depth-3 node names a range such as
 * "INC1_A00~A68" have no check box; the other three, which hold the individual sensors, are
 * checkable throughout.
 */
#include "charts/SensorTreeLayout.h"

const std::vector<SensorTreeNode>& sensorTreeLayout() {
    // A function-local static is built once, on the first call, and C++ makes that first
    // initialisation thread-safe; every later call skips the initialiser.
    static const std::vector<SensorTreeNode> nodes{
        {0, QStringLiteral("출입구1 INC_1"), false}, {1, QStringLiteral("Point_A"), false},
        {2, QStringLiteral("지중경사계"), false},    {3, QStringLiteral("INC1_A00~A68"), false},
        {0, QStringLiteral("출입구1 INC_2"), false}, {1, QStringLiteral("Point_A"), false},
        {2, QStringLiteral("지중경사계"), false},    {3, QStringLiteral("INC2_B00~B68"), false},
        {0, QStringLiteral("출입구1"), true},        {1, QStringLiteral("Point_A"), true},
        {2, QStringLiteral("변형률계"), true},       {3, QStringLiteral("변형률_C01"), true},
        {3, QStringLiteral("변형률_C02"), true},     {3, QStringLiteral("변형률_C03"), true},
        {3, QStringLiteral("변형률_C04"), true},     {3, QStringLiteral("변형률_C05"), true},
        {3, QStringLiteral("변형률_C06"), true},     {2, QStringLiteral("지하수위계"), true},
        {3, QStringLiteral("W1_C01"), true},         {3, QStringLiteral("W1_1_C02"), true},
        {3, QStringLiteral("W2_C03"), true},         {2, QStringLiteral("하중계"), true},
        {3, QStringLiteral("하중_C01"), true},       {3, QStringLiteral("하중_C02"), true},
        {3, QStringLiteral("하중_C03"), true},       {3, QStringLiteral("하중_C04"), true},
        {0, QStringLiteral("출입구2 INC_1"), false}, {1, QStringLiteral("Point_A"), false},
        {2, QStringLiteral("지중경사계"), false},    {3, QStringLiteral("INC1_D00~D68"), false},
        {0, QStringLiteral("출입구2 INC_2"), false}, {1, QStringLiteral("Point_A"), false},
        {2, QStringLiteral("지중경사계"), false},    {3, QStringLiteral("INC2_E00~E68"), false},
        {0, QStringLiteral("출입구2"), true},        {1, QStringLiteral("Point_A"), true},
        {2, QStringLiteral("변형률계"), true},       {3, QStringLiteral("변형률_F01"), true},
        {3, QStringLiteral("변형률_F02"), true},     {3, QStringLiteral("변형률_F03"), true},
        {3, QStringLiteral("변형률_F04"), true},     {3, QStringLiteral("변형률_F05"), true},
        {2, QStringLiteral("지하수위계"), true},     {3, QStringLiteral("W2_F03"), true},
        {2, QStringLiteral("하중계"), true},         {3, QStringLiteral("하중_F01"), true},
        {3, QStringLiteral("하중_F02"), true},       {3, QStringLiteral("하중_F03"), true},
        {3, QStringLiteral("하중_F04"), true},       {3, QStringLiteral("하중_F05"), true},
        {3, QStringLiteral("하중_F06"), true},       {0, QStringLiteral("출입구2 지하수위"), true},
        {1, QStringLiteral("Point_A"), true},        {2, QStringLiteral("지하수위계"), true},
        {3, QStringLiteral("W1_G01"), true},         {3, QStringLiteral("W1_1_G02"), true},
    };
    // Callers get a reference to the one shared vector, so absolute indexes stay the same for the
    // whole run and nothing is copied per call.
    return nodes;
}
