// The spectral mangler's table choice and its per-sample 256-tap convolution.
#include "engine/SpectralMangler.h"

namespace vortan {

void SpectralMangler::selectMangler(int type) {
    const double* table = nullptr;
    if (type >= 1 && type <= kManglerTypeCount) table = kManglerTables[type - 1];
    coefficients_ = table;
}

void SpectralMangler::clearRings() {
    for (int i = 0; i < kManglerTapCount; ++i) {
        leftRing_[i] = 0.0;
        rightRing_[i] = 0.0;
    }
    ringIndex_ = 0;
    silentRun_ = kManglerTapCount;
}

void SpectralMangler::stepMangler(double& left, double& right) {
    const double* c = coefficients_;
    if (c == nullptr) return;
    if (left == 0.0 && right == 0.0) {
        if (silentRun_ >= kManglerTapCount) {
            ringIndex_ = (ringIndex_ + 1) & (kManglerTapCount - 1);
            left = 0.0;
            right = 0.0;
            return;
        }
        ++silentRun_;
    } else {
        silentRun_ = 0;
    }

    const int newest = ringIndex_;
    leftRing_[newest] = left;
    rightRing_[newest] = right;

    // c[k] weighs the sample k steps back: walk the ring backwards from the
    // newest sample, wrapping once at its start. The sum runs in order of k.
    double l = 0.0;
    double r = 0.0;
    int k = 0;
    for (int i = newest; i >= 0; --i, ++k) {
        l += c[k] * leftRing_[i];
        r += c[k] * rightRing_[i];
    }
    for (int i = kManglerTapCount - 1; i > newest; --i, ++k) {
        l += c[k] * leftRing_[i];
        r += c[k] * rightRing_[i];
    }

    left = l;
    right = r;
    ringIndex_ = (newest + 1) & kRingMask;
}

}  // namespace vortan
