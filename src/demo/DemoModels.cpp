#include "demo/DemoModels.h"

#include "demo/DemoClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace demo {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDaysPerYear = 365.2425;
// Probability that one reading of one channel is missing.
constexpr double kGapChance = 1.0 / 5000.0;

double decayPerStep(double timeConstantMinutes) {
    return std::exp(-kStepMinutes / timeConstantMinutes);
}

// Strain gauge on concrete: follows the structure's temperature, which lags the air by hours, plus a
// slow shrinkage or creep drift.
class StrainModel final : public SensorModel {
public:
    explicit StrainModel(Random& p)
        : base_(p.uniform(-60, 60)), perDegree_(p.uniform(4, 8)), driftPerYear_(p.uniform(-25, 10)),
          lag_(decayPerStep(p.uniform(240, 480))) {}
    int channels() const override { return 1; }
    void sample(const Moment& m, Random& noise, double* out) override {
        structure_ =
            std::isnan(structure_) ? m.temperature : m.temperature + (structure_ - m.temperature) * lag_;
        out[0] = base_ + perDegree_ * (structure_ - 15.0) + driftPerYear_ * m.days / kDaysPerYear +
                 noise.normal(0, 0.6);
    }

private:
    double base_, perDegree_, driftPerYear_, lag_;
    double structure_ = std::numeric_limits<double>::quiet_NaN();
};

// Water level in metres (negative = below ground): a seasonal swing plus recharge after rain that
// drains away over days; it never rises above the ground.
class WaterLevelModel final : public SensorModel {
public:
    explicit WaterLevelModel(Random& p)
        : base_(p.uniform(-8, -4.5)), seasonal_(p.uniform(0.3, 0.7)), metresPerMm_(p.uniform(0.008, 0.02)),
          drain_(decayPerStep(p.uniform(3, 8) * 1440)) {}
    int channels() const override { return 1; }
    void sample(const Moment& m, Random& noise, double* out) override {
        recharge_ = recharge_ * drain_ + metresPerMm_ * m.rain;
        out[0] = std::min(-0.2, base_ + seasonal_ * m.season + recharge_ + noise.normal(0, 0.004));
    }

private:
    double base_, seasonal_, metresPerMm_, drain_;
    double recharge_ = 0.0;
};

// Anchor load cell in tonnes: three gauges share the load unevenly; the load relaxes quickly at first,
// then logarithmically, and breathes a little with temperature. Channel order: R (the sum), a, b, c.
class LoadCellModel final : public SensorModel {
public:
    explicit LoadCellModel(Random& p) : lockOff_(p.uniform(40, 70)) {
        double total = 0.0;
        for (double& share : shares_) {
            share = p.normal(1.0, 0.08);
            total += share;
        }
        for (double& share : shares_) {
            share /= total;
        }
    }
    int channels() const override { return 4; }
    void sample(const Moment& m, Random& noise, double* out) override {
        const double relaxed = 1.0 - 0.05 * (1.0 - std::exp(-m.days / 30.0)) - 0.012 * std::log1p(m.days);
        const double load = lockOff_ * relaxed + 0.03 * (m.temperature - 15.0);
        out[0] = 0.0;
        for (int gauge = 0; gauge < 3; ++gauge) {
            out[gauge + 1] = load * shares_[gauge] + noise.normal(0, 0.03);
            out[0] += out[gauge + 1];
        }
    }

private:
    double lockOff_;
    double shares_[3];
};

// In-place inclinometer string, levels from the top. A level reads the deflection of its segment in mm
// (X and Y): a fixed casing offset plus its share of the movement, which is concentrated around a shear
// zone with a little surface creep, grows steadily and speeds up while the ground is wet.
class InclinometerModel final : public SensorModel {
public:
    InclinometerModel(int levels, Random& p, const DemoCreepOptions& creep)
        : mmPerStep_(p.uniform(3, 9) / (kDaysPerYear * kStepsPerDay)), direction_(p.uniform(0, kTwoPi)) {
        // Every parameter is drawn, set or not, so that a set one leaves the others as they were.
        const double zone = creep.shearDepth.value_or(p.uniform(14, 46));
        const double width = creep.shearWidth.value_or(p.uniform(1.5, 3.5));
        if (creep.mmPerYear) {
            mmPerStep_ = *creep.mmPerYear / (kDaysPerYear * kStepsPerDay);
            steady_ = true;
        }
        std::vector<double> shear(levels);
        double total = 0.0;
        for (int k = 0; k < levels; ++k) {
            const double z = (2.0 * k - zone) / width;
            shear[k] = std::exp(-0.5 * z * z);
            total += shear[k];
        }
        for (int k = 0; k < levels; ++k) {
            const double surface = k < 4 ? 0.15 / 4 : 0.0;
            shares_.push_back(0.85 * shear[k] / total + surface);
            offsets_.push_back({p.normal(0, 2.0), p.normal(0, 2.0)});
        }
    }
    int channels() const override { return static_cast<int>(shares_.size()) * 2; }
    void sample(const Moment& m, Random& noise, double* out) override {
        movement_ += steady_ ? mmPerStep_ : mmPerStep_ * (0.6 + 0.8 * std::min(1.0, m.wetness));
        const double x = movement_ * std::cos(direction_);
        const double y = movement_ * std::sin(direction_);
        for (std::size_t k = 0; k < shares_.size(); ++k) {
            out[2 * k] = offsets_[k][0] + shares_[k] * x + noise.normal(0, 0.02);
            out[2 * k + 1] = offsets_[k][1] + shares_[k] * y + noise.normal(0, 0.02);
        }
    }

private:
    double mmPerStep_, direction_;
    bool steady_ = false;
    double movement_ = 0.0;
    std::vector<double> shares_;
    std::vector<std::array<double, 2>> offsets_;
};

} // namespace

Moment Weather::advance(std::int64_t wallMinute, double days) {
    const double day = static_cast<double>(wallMinute) / 1440.0;
    const double hour = static_cast<double>(wallMinute % 1440) / 60.0;
    // Day 115 of the count puts the warmest time in late July.
    const double season = std::sin(kTwoPi * (day - 115.0) / kDaysPerYear);
    anomaly_ = 0.9985 * anomaly_ + random_.normal(0, 0.07);
    advanceRain(season);
    const double rain = rainStepsLeft_ > 0 ? rainPerStep_ : 0.0;
    // About 1 after a 50 mm storm, draining over days.
    wetness_ = wetness_ * decayPerStep(5 * 1440) + 0.02 * rain;
    const double cooling = rain > 0 ? 1.5 : 0.0;
    const double temperature =
        12.5 + 13.5 * season + 4.5 * std::sin(kTwoPi * (hour - 9.0) / 24.0) + anomaly_ - cooling;
    return Moment{days, season, temperature, wetness_, rain};
}

void Weather::advanceRain(double season) {
    if (rainStepsLeft_ > 0) {
        --rainStepsLeft_;
        return;
    }
    const double summer = std::max(0.0, season);
    const double eventsPerDay = 0.18 + 0.35 * summer * summer;
    if (random_.uniform() < eventsPerDay / kStepsPerDay) {
        // Hours of rain and mm per hour: a few mm a day in winter, about 12 mm a day in the monsoon.
        rainStepsLeft_ = static_cast<int>(random_.uniform(1, 12 + 12 * summer) * 6);
        rainPerStep_ = std::exp(random_.normal(0.0, 0.8)) * (1.0 + summer) / 6.0;
    }
}

std::vector<std::unique_ptr<SensorModel>>
makeSensorModels(const QList<SensorInfo>& sensors, Random& parameters, const DemoCreepOptions& creep) {
    std::vector<std::unique_ptr<SensorModel>> models;
    int levels = 0;
    for (const SensorInfo& sensor : sensors) {
        switch (sensorType(sensor.type).kind) {
        case SensorKind::Strain:
            models.push_back(std::make_unique<StrainModel>(parameters));
            break;
        case SensorKind::WaterLevel:
            models.push_back(std::make_unique<WaterLevelModel>(parameters));
            break;
        case SensorKind::LoadCell:
            models.push_back(std::make_unique<LoadCellModel>(parameters));
            break;
        case SensorKind::Inclinometer:
            ++levels;
            break;
        }
    }
    // The levels of an area form one string; they come last in column order (type 20 sorts after the rest).
    if (levels > 0) {
        models.push_back(std::make_unique<InclinometerModel>(levels, parameters, creep));
    }
    return models;
}

AreaModel::AreaModel(const QString& areaId, std::uint64_t seed, const DemoCreepOptions& creep)
    : noise_(streamSeed(seed, 2 * static_cast<std::uint64_t>(areaId.at(0).unicode()) + 1)) {
    Random parameters(streamSeed(seed, 2 * static_cast<std::uint64_t>(areaId.at(0).unicode())));
    sensors_ = makeSensorModels(sensorsOf(areaId), parameters, creep);
    for (const auto& sensor : sensors_) {
        columns_ += sensor->channels();
    }
}

void AreaModel::sample(const Moment& moment, bool allowGaps, double* out) {
    double* next = out;
    for (const auto& sensor : sensors_) {
        sensor->sample(moment, noise_, next);
        next += sensor->channels();
    }
    for (int column = 0; column < columns_; ++column) {
        // Drawn for every cell, gaps allowed or not, so the noise stream does not depend on the row.
        const bool gap = noise_.uniform() < kGapChance;
        if (gap && allowGaps) {
            out[column] = std::numeric_limits<double>::quiet_NaN();
        }
    }
}

} // namespace demo
