// Shared lookup tables that replace transcendental functions on the per-sample
// path: a two-cycle sine, the phazor feedback curve and cent-indexed ratios.
#pragma once

#include <array>
#include <cstdint>

namespace vortan {

// Read-only after buildTables(); safe to read from any thread afterwards.
struct EngineTables {
    static constexpr int kSinePerCycle = 8192;
    static constexpr int kSineSize = 2 * kSinePerCycle;  // two full cycles
    static constexpr int kFeedbackSize = 1000;
    static constexpr int kRatioSize = 12800;              // 0..12799 cents

    std::array<double, kSineSize> sine{};
    std::array<double, kFeedbackSize> feedbackCurve{};
    std::array<double, kRatioSize> ratioUp{};
    std::array<double, kRatioSize> ratioDown{};

    void buildTables();

    // One set for every engine of the process, built by the first caller;
    // callers on other threads wait for it.
    static const EngineTables& shared();

    // Linear interpolation at x * 8192; valid for 0 <= x < 2 - 1/8192.
    double sineAt(double x) const {
        const double position = x * kSinePerCycle;
        const int i = static_cast<int>(position);
        const double f = position - i;
        return (1 - f) * sine[i] + f * sine[i + 1];
    }

    // Cent-indexed reads clamped to the table: programs and hosts can produce
    // pitches outside it, and a read must never leave the table.
    static int clampCents(int64_t cents) {
        if (cents < 0) return 0;
        if (cents >= kRatioSize) return kRatioSize - 1;
        return static_cast<int>(cents);
    }
};

}  // namespace vortan
