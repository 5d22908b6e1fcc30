// The spectral mangler's table choice and its 256-tap convolution, sample by
// sample and over a stretch of samples.
#include "engine/SpectralMangler.h"

#include <cstring>

namespace vortan {

void SpectralMangler::selectMangler(int type) {
    filterHeld();
    const double* table = nullptr;
    if (type >= 1 && type <= kManglerTypeCount) table = kManglerTables[type - 1];
    coefficients_ = table;
}

void SpectralMangler::clearRings() {
    filterHeld();
    // After a silent run as long as the ring it holds only zeros. Some may be
    // -0.0, but no sum can tell: every sum starts from +0.0, and adding a
    // zero of either sign to it or to a number that is not zero changes
    // nothing.
    if (silentRun_ >= kManglerTapCount) {
        ringIndex_ = 0;
        return;
    }
    for (int i = 0; i < kManglerTapCount; ++i) {
        leftRing_[i] = 0.0;
        rightRing_[i] = 0.0;
    }
    ringIndex_ = 0;
    silentRun_ = kManglerTapCount;
}

void SpectralMangler::stepMangler(double& left, double& right) {
    filterHeld();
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

namespace {
// Two doubles side by side: each operation is the IEEE operation of the
// scalar code on each of them (the build contracts no multiply-add).
typedef double Pair __attribute__((vector_size(16)));
constexpr int kPairs = 4;
constexpr int kGroup = 2 * kPairs;

Pair loadPair(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The sums of samples first .. first + kGroup - 1 of one channel: sum b is
// window[first + b - k] * c[k] over k = 0..kManglerTapCount - 1, added up
// from 0.0 in order of k as stepMangler() adds it.
void sumGroup(const double* c, const double* window, int first, double* out) {
    Pair sum[kPairs];
    for (int j = 0; j < kPairs; ++j) sum[j] = Pair{0.0, 0.0};
    for (int k = 0; k < kManglerTapCount; ++k) {
        const Pair weight = Pair{c[k], c[k]};
        const double* x = window + first - k;
        for (int j = 0; j < kPairs; ++j) sum[j] = sum[j] + weight * loadPair(x + 2 * j);
    }
    std::memcpy(out, sum, sizeof sum);
}
}  // namespace

void SpectralMangler::stepManglerStretch(double* left, double* right, int frames) {
    filterHeld();
    filterStretch(left, right, frames);
}

void SpectralMangler::holdSample(double left, double right) {
    // The caller takes the held samples before there are more than this;
    // the bound only keeps the writes inside the arrays.
    if (heldCount_ == kMaxStretch) return;
    heldLeft_[heldCount_] = left;
    heldRight_[heldCount_] = right;
    ++heldCount_;
}

void SpectralMangler::filterHeld() {
    if (filteredCount_ == heldCount_) return;
    const int first = filteredCount_;
    filteredCount_ = heldCount_;
    filterStretch(heldLeft_ + first, heldRight_ + first, heldCount_ - first);
}

void SpectralMangler::takeHeld(double* left, double* right) {
    filterHeld();
    for (int s = 0; s < heldCount_; ++s) {
        left[s] = heldLeft_[s];
        right[s] = heldRight_[s];
    }
    heldCount_ = 0;
    filteredCount_ = 0;
}

void SpectralMangler::filterStretch(double* left, double* right, int frames) {
    const double* c = coefficients_;
    if (c == nullptr) return;

    // The silent run as the per-sample steps leave it. A sample that finds
    // the run complete keeps the ring as it is; the ring then holds only
    // zeros, so the sums below give it +0.0 as the per-sample step does, and
    // writing its zero into the ring changes nothing a later sum can see (a
    // sum that starts from +0.0 never depends on the sign of a zero term).
    bool sound = silentRun_ < kManglerTapCount;
    for (int s = 0; s < frames; ++s) {
        if (left[s] == 0.0 && right[s] == 0.0) {
            if (silentRun_ < kManglerTapCount) ++silentRun_;
        } else {
            silentRun_ = 0;
            sound = true;
        }
    }
    if (!sound) {
        for (int s = 0; s < frames; ++s) {
            left[s] = 0.0;
            right[s] = 0.0;
        }
        ringIndex_ = (ringIndex_ + frames) & kRingMask;
        return;
    }

    // window[kHistory + s] is sample s of the stretch, window[kHistory - m]
    // the sample m steps before it.
    for (int m = 1; m <= kHistory; ++m) {
        const int i = (ringIndex_ - m) & kRingMask;
        leftWindow_[kHistory - m] = leftRing_[i];
        rightWindow_[kHistory - m] = rightRing_[i];
    }
    for (int s = 0; s < frames; ++s) {
        leftWindow_[kHistory + s] = left[s];
        rightWindow_[kHistory + s] = right[s];
        const int i = (ringIndex_ + s) & kRingMask;
        leftRing_[i] = left[s];
        rightRing_[i] = right[s];
    }
    ringIndex_ = (ringIndex_ + frames) & kRingMask;

    static_assert(kGroup == kSideBySide);
    for (int s = 0; s < frames; s += kSideBySide) {
        double l[kSideBySide];
        double r[kSideBySide];
        sumGroup(c, leftWindow_, kHistory + s, l);
        sumGroup(c, rightWindow_, kHistory + s, r);
        const int n = frames - s < kSideBySide ? frames - s : kSideBySide;
        for (int b = 0; b < n; ++b) {
            left[s + b] = l[b];
            right[s + b] = r[b];
        }
    }
}

}  // namespace vortan
