// The engine's pseudo-random source: 15-bit integers, seeded from the clock
// when the plug-in is built (a host or test may seed it again).
#pragma once

#include <cstdint>

namespace vortan {

// A small linear congruential generator (the classic 15-bit output of the C
// library's rand), kept inside the engine so it allocates nothing and takes no
// lock.
class Random {
public:
    static constexpr int kMax = 32767;

    void seed(uint32_t s) { state_ = s; }

    int next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) & kMax);
    }

    // Uniform in a..b, both ends reachable.
    double uniform(double a, double b) { return a + static_cast<double>(next()) / kMax * (b - a); }

private:
    uint32_t state_ = 1;
};

}  // namespace vortan
