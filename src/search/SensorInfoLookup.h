#pragma once

#include "data/SiteCatalogue.h"

#include <QString>

// What the "센서 정보" panel shows for one result column.
struct SensorPanelTexts {
    QString area;
    QString position;
    QString type;
    QString channel;
    QString name;
};

// Looks the parts of a sensor code up in the catalogue (Sensor_ID): area, type and position names, with
// the panel's placeholders where a row is missing, and the channel text. `name` is the column's heading.
// Throws DatabaseError on a failed statement or a code whose numbers are not digits.
SensorPanelTexts lookUpSensorPanel(const SiteCatalogue& catalogue, const QString& code, const QString& name);
