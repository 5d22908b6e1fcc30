// How a pitch in semitones becomes the whole cent that indexes the ratio
// tables: read by the oscillators, the phazor and their lane kernels, so all
// of them truncate alike. Plain constants only: the lane kernels include this
// from units built for wider instruction sets.
#pragma once

namespace vortan::cents {

inline constexpr double kCentsPerSemitone = 100.0;
// Pitches arrive as products like 100 x 0.29, a hair below the whole cent;
// this lifts them back over it before truncation without reaching the next
// cent (pitch 60.009 still plays 60.00).
inline constexpr double kCentTruncationGuard = 1e-6;

}  // namespace vortan::cents
