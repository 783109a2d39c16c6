#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace demo {

// A small generator of our own (splitmix64 with Box-Muller normals) so that a seed gives the same
// site on every platform and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // In [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

    double normal() {
        if (hasSpare_) {
            hasSpare_ = false;
            return spare_;
        }
        const double u = 1.0 - uniform(); // (0, 1]: log stays finite
        const double radius = std::sqrt(-2.0 * std::log(u));
        const double angle = 2.0 * std::numbers::pi * uniform();
        spare_ = radius * std::sin(angle);
        hasSpare_ = true;
        return radius * std::cos(angle);
    }
    double normal(double mean, double sd) { return mean + sd * normal(); }

private:
    std::uint64_t state_;
    double spare_ = 0.0;
    bool hasSpare_ = false;
};

// Independent streams from one seed: the site seed mixed with a salt per purpose.
inline std::uint64_t streamSeed(std::uint64_t seed, std::uint64_t salt) {
    Random mixer(seed * 0x100000001B3ULL ^ salt);
    return mixer.next();
}

} // namespace demo
