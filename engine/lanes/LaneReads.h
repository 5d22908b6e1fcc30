// The small per-lane pieces the group kernels share: table reads by entry,
// the two-value reads of the interpolated sine, limits and cent indexes.
// Everything here is inlined into each kernel's own instruction-set unit
// (see Lanes.h for why no out-of-line copy may exist).
#pragma once

#include "engine/Cents.h"
#include "engine/lanes/Lanes.h"

namespace vortan::lanes {

// table[entry] in each lane, the entries given as doubles already within
// 0..size-1: each lane truncates its own, as the scalar reader does.
template <int L>
[[gnu::always_inline]] inline typename Lane<L>::D tableAtEntries(const double* table, typename Lane<L>::D entry) {
    typename Lane<L>::D v;
    for (int k = 0; k < L; ++k) v[k] = table[static_cast<int>(entry[k])];
    return v;
}

typedef double PairOfDoubles __attribute__((vector_size(16)));
typedef double FourDoubles __attribute__((vector_size(32)));

// table[i] and table[i + 1] as one load.
[[gnu::always_inline]] inline PairOfDoubles pairAt(const double* table, int i) {
    PairOfDoubles v;
    __builtin_memcpy(&v, table + i, sizeof v);
    return v;
}

// The linear interpolation of a table at x * perEntry, as the scalar reader
// does it: position, its truncation, the fraction, then
// (1 - f) * table[i] + f * table[i + 1]. The two values of a lane are read as
// one pair; the pairs are then split into the lower and the upper values.
template <int L>
[[gnu::always_inline]] inline typename Lane<L>::D interpolateAt(const double* table, typename Lane<L>::D x,
                                                                double perEntry) {
    using D = typename Lane<L>::D;
    using I = typename Lane<L>::I;
    const D position = x * perEntry;
    const I i = __builtin_convertvector(position, I);
    const D f = position - __builtin_convertvector(i, D);
    D lower;
    D upper;
    if constexpr (L == 2) {
        const PairOfDoubles p0 = pairAt(table, i[0]);
        const PairOfDoubles p1 = pairAt(table, i[1]);
        lower = __builtin_shufflevector(p0, p1, 0, 2);
        upper = __builtin_shufflevector(p0, p1, 1, 3);
    } else {
        FourDoubles q[L / 2];
        for (int k = 0; k < L / 2; ++k)
            q[k] = __builtin_shufflevector(pairAt(table, i[2 * k]), pairAt(table, i[2 * k + 1]), 0, 1, 2, 3);
        if constexpr (L == 4) {
            lower = __builtin_shufflevector(q[0], q[1], 0, 2, 4, 6);
            upper = __builtin_shufflevector(q[0], q[1], 1, 3, 5, 7);
        } else {
            const D r0 = __builtin_shufflevector(q[0], q[1], 0, 1, 2, 3, 4, 5, 6, 7);
            const D r1 = __builtin_shufflevector(q[2], q[3], 0, 1, 2, 3, 4, 5, 6, 7);
            lower = __builtin_shufflevector(r0, r1, 0, 2, 4, 6, 8, 10, 12, 14);
            upper = __builtin_shufflevector(r0, r1, 1, 3, 5, 7, 9, 11, 13, 15);
        }
    }
    return (1 - f) * lower + f * upper;
}

// x within low..high, a non-number (or anything not >= low) giving low.
template <int L>
[[gnu::always_inline]] inline typename Lane<L>::D limitLanes(typename Lane<L>::D x, typename Lane<L>::D low,
                                                             typename Lane<L>::D high) {
    return x >= low ? (x > high ? high : x) : low;
}

// The entry of a cent-indexed table of entries cents for semitones: 100 x
// semitones lifted by the truncation guard, clamped to 0..entries-1 and
// truncated (by tableAtEntries). Clamping the double before the truncation
// gives the index the scalar reader's clamp of the truncated value gives,
// for every number, and keeps the truncation in range.
template <int L>
[[gnu::always_inline]] inline typename Lane<L>::D centEntries(typename Lane<L>::D semitones, int entries) {
    using D = typename Lane<L>::D;
    using cents::kCentsPerSemitone;
    using cents::kCentTruncationGuard;
    const D zero = D{} + 0.0;
    const D last = zero + (entries - 1);
    const D cents = kCentsPerSemitone * semitones + kCentTruncationGuard;
    const D low = zero > cents ? zero : cents;
    return last < low ? last : low;
}

// The whole cents of centEntries() in each lane, still as doubles: the index
// each lane's table read truncates to, and what the kernels compare to tell
// whether a moved pitch still reads the same entry.
template <int L>
[[gnu::always_inline]] inline typename Lane<L>::D centIndexes(typename Lane<L>::D semitones, int entries) {
    using D = typename Lane<L>::D;
    using I = typename Lane<L>::I;
    return __builtin_convertvector(__builtin_convertvector(centEntries<L>(semitones, entries), I), D);
}

// Whether any lane of a comparison mask is set.
template <int L>
[[gnu::always_inline]] inline bool anyLane(typename Lane<L>::M m) {
    for (int k = 0; k < L; ++k)
        if (m[k] != 0) return true;
    return false;
}

// Whether every lane of a comparison mask is set.
template <int L>
[[gnu::always_inline]] inline bool allLanes(typename Lane<L>::M m) {
    for (int k = 0; k < L; ++k)
        if (m[k] == 0) return false;
    return true;
}

// changed ? fresh : kept, lane by lane; all lanes fresh when all changed
// (the usual case of a glide, which moves every voice at once).
template <int L>
[[gnu::always_inline]] inline void takeChanged(typename Lane<L>::D& kept, typename Lane<L>::M changed, bool all,
                                               typename Lane<L>::D fresh) {
    kept = all ? fresh : (changed ? fresh : kept);
}

}  // namespace vortan::lanes
