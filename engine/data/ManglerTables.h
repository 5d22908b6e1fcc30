// The twenty fixed 256-tap filters of the spectral mangler, one per "Type".
// The values live in ManglerTables.cpp, written by tools/mangler-tables.
#pragma once

namespace vortan {

inline constexpr int kManglerTypeCount = 20;
inline constexpr int kManglerTapCount = 256;

// kManglerTables[k - 1] is the filter of "Type k"; entry 0 weighs the newest
// sample. Constant data, readable from any thread.
extern const double kManglerTables[kManglerTypeCount][kManglerTapCount];

}  // namespace vortan
