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

    // The longest stretch stepManglerStretch() takes, and the most samples
    // held at once.
    static constexpr int kMaxStretch = 64;
    // frames (1..kMaxStretch) samples in place, giving every sample the value
    // stepMangler() gives it and leaving the same history behind. Several
    // samples' sums run side by side, each still added up in order of k.
    void stepManglerStretch(double* left, double* right, int frames);

    // Held stepping, for samples rendered one at a time: holdSample() keeps
    // a sample back (at most kMaxStretch), and takeHeld() filters the held
    // samples as a stretch. The held samples are filtered, in order, before
    // anything else changes the mangler: a type choice, a clear or a step.
    void holdSample(double left, double right);
    int heldCount() const { return heldCount_; }
    // Writes the held samples' values, oldest first, and forgets them.
    void takeHeld(double* left, double* right);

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

    // The samples of a stretch work on one channel's history laid out in
    // order: the kHistory samples before the stretch, then the stretch, then
    // room for the last group of side-by-side sums to run over (its extra
    // sums are thrown away).
    static constexpr int kHistory = kManglerTapCount - 1;
    static constexpr int kSideBySide = 8;
    static constexpr int kWindowSize = kHistory + kMaxStretch + kSideBySide;
    double leftWindow_[kWindowSize] = {};
    double rightWindow_[kWindowSize] = {};

    void filterStretch(double* left, double* right, int frames);
    // Filters the held samples not filtered yet.
    void filterHeld();
    // heldLeft_[0..filteredCount_-1] hold filtered values, the rest up to
    // heldCount_ inputs still to filter.
    int heldCount_ = 0;
    int filteredCount_ = 0;
    double heldLeft_[kMaxStretch] = {};
    double heldRight_[kMaxStretch] = {};
};

}  // namespace vortan
