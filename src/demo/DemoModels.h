#pragma once

#include "demo/DemoLayout.h"
#include "demo/DemoRandom.h"
#include "demo/DemoSite.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace demo {

// What every sensor of the site feels at one reading time.
struct Moment {
    double days;        // since the first reading
    double season;      // -1 in late January .. +1 in late July
    double temperature; // air, deg C
    double wetness;     // recent rain, 0 = dry, about 1 after a heavy storm
    double rain;        // mm in the last 10 minutes
};

// Site-wide weather, advanced once per reading: seasonal and daily temperature with slow anomalies,
// rain events more frequent and heavier in the summer monsoon.
class Weather {
public:
    explicit Weather(std::uint64_t seed) : random_(seed) {}
    Moment advance(std::int64_t wallMinute, double days);

private:
    void advanceRain(double season);

    Random random_;
    double anomaly_ = 0.0;
    double wetness_ = 0.0;
    int rainStepsLeft_ = 0;
    double rainPerStep_ = 0.0;
};

// One instrument (a gauge, a load cell, or a whole inclinometer string): writes the values of its
// channels, in column order, for one moment.
class SensorModel {
public:
    virtual ~SensorModel() = default;
    virtual int channels() const = 0;
    virtual void sample(const Moment& moment, Random& noise, double* out) = 0;
};

// The instruments of one area in column order; their settings are drawn from parameters.
std::vector<std::unique_ptr<SensorModel>>
makeSensorModels(const QList<SensorInfo>& sensors, Random& parameters, const DemoCreepOptions& creep = {});

// The channel columns of one area in table order, with a few empty readings (NaN) scattered in.
class AreaModel {
public:
    AreaModel(const QString& areaId, std::uint64_t seed, const DemoCreepOptions& creep = {});
    int columns() const { return columns_; }
    void sample(const Moment& moment, bool allowGaps, double* out);

private:
    std::vector<std::unique_ptr<SensorModel>> sensors_;
    int columns_ = 0;
    Random noise_;
};

} // namespace demo
