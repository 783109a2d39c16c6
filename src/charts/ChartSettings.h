#pragma once

#include "data/SiteCatalogue.h"
#include <memory>
#include <QColor>

#include <QList>
#include <QString>
#include <vector>

// Value-axis range and time span kept in section "ChartRange" of the INI file.
struct ChartRange {
    double vMin = -24;
    double vMax = 24;
    int mTime = 60;
};

// Reads "ChartRange"; on the first run (no "VMax") writes and returns -24, 24 and 60. Missing or
// unreadable values take the given axis range and 60 minutes.
ChartRange loadChartRange(const QString& iniPath, double axisMinimum, double axisMaximum);
// False and a reason (with the file's path) when the file could not be written.
bool saveChartRange(const QString& iniPath, const ChartRange& range, QString* error = nullptr);

// Series colours, section "<letter>Series Color", key = sensor code. A channel without a key gets a new
// colour from the series palette, unlike those of its area, which is written so it keeps it from then on.
// Call save() once at the end.
class SeriesColors {
public:
    explicit SeriesColors(const QString& iniPath);
    ~SeriesColors();
    SeriesColors(const SeriesColors&) = delete;
    SeriesColors& operator=(const SeriesColors&) = delete;
    QColor colorFor(const QString& areaLetter, const QString& code);
    void setColor(const QString& areaLetter, const QString& code, const QColor& color);
    bool save(QString* error = nullptr);

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

// The installed sensor types offered by the chart window, in type-number order: every type with sensors
// but the inclinometer-like ones, which have no time series. Throws DatabaseError.
QList<SensorTypeRow> chartSensorTypes(const SiteCatalogue& catalogue);
