/*
 * Keeps the per-type exceptions in one constant table that sensorTypeRule searches in order; every
 * type without a row shares one default rule.
 */
#include "data/SensorTypeRules.h"

#include "data/SensorCode.h"

namespace {

// Fields in order: type, drawnAsSeries, cataloguedWithoutAxisLetter, axisFromName, channelsPerLeaf,
// axisChannels, statusDecimals.
constexpr SensorTypeRule kRules[] = {
    {2, true, false, true, 2, true, 3},
    {SensorType::TwoDecimals, true, false, false, 1, false, 2},
    {SensorType::LoadCell, true, false, false, 4, false, 3},
    {9, true, true, true, 1, true, 3},
    {12, false, true, true, 1, true, 3},
    {15, true, false, false, 2, false, 3},
    {SensorType::Inclinometer, false, false, false, 1, true, 3},
    {22, false, false, true, 2, false, 3},
    {28, true, false, false, 2, true, 3},
};

constexpr SensorTypeRule kDefaults{};

} // namespace

// The first row with that type wins. The default returned for an unlisted type carries type 0, not
// the type asked for.
const SensorTypeRule& sensorTypeRule(int type) {
    for (const SensorTypeRule& r : kRules)
        if (r.type == type)
            return r;
    return kDefaults;
}
