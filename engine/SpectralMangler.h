// The spectral mangler: the last stage before the output gain, replacing both
// stereo channels by their convolution with one of twenty fixed 256-tap filters.
#pragma once

#include "engine/data/ManglerTables.h"

namespace vortan {

// Both channels share the selected filter; each keeps its own ring of the
// last 256 samples.
class SpectralMangler {
public:
    // type 1..20 selects that type's filter; 0 and every other value select
    // none, so a damaged program or a host value never reaches past the tables.
    void selectMangler(int type);

    // Zeroes both rings and puts the newest position at 0; the choice is kept.
    void clearRings();

    // One sample, in place. With no type selected the values pass unchanged
    // and the rings keep the history of the last time a type was selected.
    void stepMangler(double& left, double& right);

private:
    static_assert((kManglerTapCount & (kManglerTapCount - 1)) == 0, "the ring wraps by masking");
    static constexpr int kRingMask = kManglerTapCount - 1;

    const double* coefficients_ = nullptr;

    int ringIndex_ = 0;  // position of the newest sample
    // How many of the newest samples written were silent on both channels.
    // Once the whole ring is silent, the filtered output is exactly 0 and the
    // sums are skipped until sound arrives again.
    int silentRun_ = 0;
    double leftRing_[kManglerTapCount] = {};
    double rightRing_[kManglerTapCount] = {};
};

}  // namespace vortan
