// What the lane kernel tests share: the widths, the CPU check that skips a
// width the machine cannot run, and bitwise comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "engine/EngineTables.h"
#include "engine/lanes/Lanes.h"

namespace vortan::lanes::testing {

using Widths =
    ::testing::Types<std::integral_constant<int, 2>, std::integral_constant<int, 4>, std::integral_constant<int, 8>>;

inline bool cpuRuns(int width) {
    if (width == 4) return __builtin_cpu_supports("avx2");
    if (width == 8) return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return true;
}

#define VORTAN_SKIP_WIDTH_THE_CPU_LACKS(L) \
    if (!cpuRuns(L)) GTEST_SKIP() << "this CPU cannot run " << (L) << " lanes"

inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <typename T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline LaneTables laneTables(const EngineTables& t) {
    return LaneTables{t.sine.data(), t.feedbackCurve.data(), t.ratioUp.data(), t.ratioDown.data()};
}

}  // namespace vortan::lanes::testing
