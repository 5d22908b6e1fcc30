// Several voices' values side by side in one register: L doubles per lane
// vector, written with the compiler's vector extensions. Every operation is the
// IEEE operation of the scalar code, done in each lane; there is no fused
// multiply-add (the build turns contraction off) and no reassociation.
//
// The group kernels that use these types are compiled once per instruction
// set, each in its own translation unit with its own flags. Such a unit must
// instantiate only its own width and call no inline function of another
// header: the linker keeps one copy of an inline function for the whole
// library, and the copy from an AVX unit would then run on machines without
// AVX. Kernels therefore work on plain arrays of doubles and these templates.
#pragma once

#include <cstdint>
#include <cstring>

namespace vortan::lanes {

// The vector types of each width, spelled out: the vector size of a typedef
// cannot depend on a template parameter.
template <int L>
struct LaneVectors;
template <>
struct LaneVectors<2> {
    typedef double D __attribute__((vector_size(16)));
    typedef int64_t M __attribute__((vector_size(16)));
    typedef int32_t I __attribute__((vector_size(8)));
};
template <>
struct LaneVectors<4> {
    typedef double D __attribute__((vector_size(32)));
    typedef int64_t M __attribute__((vector_size(32)));
    typedef int32_t I __attribute__((vector_size(16)));
};
template <>
struct LaneVectors<8> {
    typedef double D __attribute__((vector_size(64)));
    typedef int64_t M __attribute__((vector_size(64)));
    typedef int32_t I __attribute__((vector_size(32)));
};

template <int L>
struct Lane {
    static constexpr int kWidth = L;
    // Doubles, their comparison masks (all bits set where true) and the int32
    // values of a truncation.
    using D = typename LaneVectors<L>::D;
    using M = typename LaneVectors<L>::M;
    using I = typename LaneVectors<L>::I;

    [[gnu::always_inline]] static D load(const double* p) {
        D v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    [[gnu::always_inline]] static void store(double* p, D v) { std::memcpy(p, &v, sizeof v); }
    [[gnu::always_inline]] static D broadcast(double x) {
        D v;
        for (int i = 0; i < L; ++i) v[i] = x;
        return v;
    }
    // m ? a : b, lane by lane; m comes from a comparison of D values.
    [[gnu::always_inline]] static D select(M m, D a, D b) { return m ? a : b; }
    // static_cast<int32_t>(x) in each lane, for values that fit an int32.
    [[gnu::always_inline]] static I truncate(D x) { return __builtin_convertvector(x, I); }
    [[gnu::always_inline]] static D toDouble(I x) { return __builtin_convertvector(x, D); }
    [[gnu::always_inline]] static bool any(M m) {
        for (int i = 0; i < L; ++i)
            if (m[i] != 0) return true;
        return false;
    }
    // std::fabs in each lane: the sign bit cleared.
    [[gnu::always_inline]] static D abs(D x) {
        M bits;
        std::memcpy(&bits, &x, sizeof bits);
        bits &= ~(M{} + INT64_MIN);
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    // The linear interpolation of a table at x * perCycle, lane by lane, as
    // the scalar readers do it; x must keep every read inside the table.
    [[gnu::always_inline]] static D interpolate(const double* table, D x, double perCycle) {
        const D position = x * perCycle;
        const I i = truncate(position);
        const D f = position - toDouble(i);
        D a, b;
        for (int k = 0; k < L; ++k) {
            a[k] = table[i[k]];
            b[k] = table[i[k] + 1];
        }
        return (1.0 - f) * a + f * b;
    }
};

// The engine's shared tables as plain pointers, for kernels that may not call
// the tables' own inline readers (see above).
struct LaneTables {
    const double* sine;           // two cycles, 8192 entries per cycle
    const double* feedbackCurve;  // 1000 entries
    const double* ratioUp;        // cent-indexed, 12800 entries
    const double* ratioDown;
};

}  // namespace vortan::lanes
