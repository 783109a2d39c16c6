#pragma once

#include <QString>

namespace demo {

// Writes the Sensor_ID database: Area, Position_Name, Sensor_Type, Sensor_Name and Sensor_Info, all
// from the demo layout, into a new file at path.
void writeCatalogue(const QString& path);

} // namespace demo
