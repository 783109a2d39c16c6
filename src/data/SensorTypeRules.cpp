#include "data/SensorTypeRules.h"

#include "data/SensorCode.h"

#include <array>

namespace {

SensorTypeRule rule(int type) {
    SensorTypeRule r;
    r.type = type;
    return r;
}

const std::array<SensorTypeRule, 9>& rules() {
    static const std::array<SensorTypeRule, 9> table = [] {
        std::array<SensorTypeRule, 9> t{};
        SensorTypeRule two = rule(2);
        two.axisFromName = true;
        two.channelsPerLeaf = 2;
        two.axisChannels = true;
        t[0] = two;
        SensorTypeRule seven = rule(SensorType::TwoDecimals);
        seven.statusDecimals = 2;
        t[1] = seven;
        SensorTypeRule loadCell = rule(SensorType::LoadCell);
        loadCell.channelsPerLeaf = 4;
        t[2] = loadCell;
        SensorTypeRule nine = rule(9);
        nine.cataloguedWithoutAxisLetter = true;
        nine.axisFromName = true;
        nine.axisChannels = true;
        t[3] = nine;
        SensorTypeRule twelve = nine;
        twelve.type = 12;
        twelve.drawnAsSeries = false;
        t[4] = twelve;
        SensorTypeRule fifteen = rule(15);
        fifteen.channelsPerLeaf = 2;
        t[5] = fifteen;
        SensorTypeRule inclinometer = rule(SensorType::Inclinometer);
        inclinometer.drawnAsSeries = false;
        inclinometer.axisChannels = true;
        t[6] = inclinometer;
        SensorTypeRule twentyTwo = rule(22);
        twentyTwo.drawnAsSeries = false;
        twentyTwo.axisFromName = true;
        twentyTwo.channelsPerLeaf = 2;
        t[7] = twentyTwo;
        SensorTypeRule twentyEight = rule(28);
        twentyEight.channelsPerLeaf = 2;
        twentyEight.axisChannels = true;
        t[8] = twentyEight;
        return t;
    }();
    return table;
}

} // namespace

const SensorTypeRule& sensorTypeRule(int type) {
    for (const SensorTypeRule& r : rules())
        if (r.type == type)
            return r;
    static const SensorTypeRule defaults;
    return defaults;
}
