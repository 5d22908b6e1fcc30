// Per-sample stepping of the voice and master LFOs and their restart on a note.
#include "engine/Lfo.h"

#include <cmath>

#include "engine/EngineTables.h"
#include "engine/LfoShape.h"
#include "engine/Random.h"

namespace vortan {

namespace {
using namespace lfo_shape;

// The number of additions of step to from, at most steps, before the sum
// first reaches wrap; each addition rounded as stepLfo() rounds it. When from
// and step are non-negative, each sum below wrap (1) is rounded by at most
// 2^-54, so a real sum from + steps x step below wrap by more than that much
// per addition (and the rounding of the sum itself) keeps every rounded sum
// below it; otherwise the additions are made one by one.
int stepsBeforeWrap(double from, double step, double wrap, int steps) {
    const double slack = (steps + 1) * 0x1p-50;
    if (from >= 0.0 && step >= 0.0 && from + steps * step < wrap - slack) return steps;
    double x = from;
    for (int n = 0; n < steps; ++n) {
        x = x + step;
        if (x >= wrap) return n;
    }
    return steps;
}
}  // namespace

Lfo::Lfo() { init(); }

void Lfo::wire(const EngineTables* tables, Random* random, const Lfo* master) {
    tables_ = tables;
    random_ = random;
    master_ = master;
}

void Lfo::init() {
    output_ = 0.0;
    waveform_ = static_cast<int32_t>(LfoWaveform::Ramp);
    mode_ = static_cast<int32_t>(kMasterLfoMode);
    phase_ = 0.0;
    phaseStep_ = 0.0;
    fadePosition_ = 0.0;
    fadeStep_ = 0.0;
    fadeGain_ = 0.0;
    value_ = 0.0;
    wanderClock_ = 1.0;
    wanderSpeedTarget_ = 0.0;
    wanderDepthTarget_ = 0.0;
    wanderSpeed_ = 0.0;
    wanderDepth_ = 0.0;
    heldValue_ = 0.0;
}

void Lfo::startLfo(bool isOldestHeld, double oldestPhase) {
    // Every mode fades in anew for every note.
    fadePosition_ = 0.0;
    switch (static_cast<LfoMode>(mode_)) {
    case LfoMode::Master:
        break;
    case LfoMode::SyncToFirst:
        phase_ = isOldestHeld ? 0.0 : oldestPhase;
        break;
    case LfoMode::Random:
        phase_ = static_cast<double>(random_->next()) / Random::kMax;
        break;
    case LfoMode::SyncToNote:
    default:
        phase_ = 0.0;
        break;
    }
}

// The sine of a phase that normally lies in 0..1. A phase from outside that
// range (handed over by another voice, or pushed past the wrap by an extreme
// rate) is folded back into it, so the read never leaves the table.
double Lfo::sineOfPhase(double phase) const {
    if (!(phase >= 0.0 && phase <= kPhaseWrap)) phase = std::isfinite(phase) ? phase - std::floor(phase) : 0.0;
    return tables_->sineAt(phase);
}

int Lfo::drawFreeSteps(int steps) const {
    if (!drawsRandom()) return steps;
    if (waveform_ == static_cast<int32_t>(LfoWaveform::SampHold))
        return stepsBeforeWrap(phase_, phaseStep_, kPhaseWrap, steps);
    return stepsBeforeWrap(wanderClock_, kWanderClockStep, kWanderClockWrap, steps);
}

void Lfo::stepLfo(double masterValue) {
    fadePosition_ = fadePosition_ + fadeStep_;
    if (fadePosition_ < kFadeSilentShare)
        fadeGain_ = 0.0;
    else if (fadePosition_ < kFadeFull)
        fadeGain_ = (fadePosition_ - kFadeSilentShare) / kFadeRiseShare;
    else
        fadeGain_ = kFadeFull;

    const double step = phaseStep_;
    // An unknown waveform keeps the previous value.
    double w = value_;
    if (mode_ == static_cast<int32_t>(LfoMode::Master) && master_ != nullptr) {
        // Already includes the master's own fade gain.
        w = masterValue;
    } else {
        switch (static_cast<LfoWaveform>(waveform_)) {
        case LfoWaveform::Sine:
            w = sineOfPhase(phase_);
            phase_ = phase_ + step;
            if (phase_ >= kPhaseWrap) phase_ = phase_ - kPhaseWrap;
            break;
        case LfoWaveform::Square:
            // The sign comes from the advanced phase.
            phase_ = phase_ + step;
            if (phase_ < kSquareHalf) {
                w = -1.0;
            } else {
                w = 1.0;
                if (phase_ >= kPhaseWrap) phase_ = phase_ - kPhaseWrap;
            }
            break;
        case LfoWaveform::Ramp:
            w = 2.0 * phase_ - 1.0;
            phase_ = phase_ + step;
            if (phase_ >= kPhaseWrap) phase_ = phase_ - kPhaseWrap;
            break;
        case LfoWaveform::SampHold:
            phase_ = phase_ + step;
            if (phase_ >= kPhaseWrap) {
                phase_ = phase_ - kPhaseWrap;
                heldValue_ = random_->uniform(kHoldLow, kHoldHigh);
            }
            w = heldValue_;
            break;
        case LfoWaveform::Wander:
            // The clock starts at 1, so the first targets are drawn on the
            // first sample while speed and depth still start from 0.
            wanderClock_ = wanderClock_ + kWanderClockStep;
            if (wanderClock_ >= kWanderClockWrap) {
                wanderClock_ = wanderClock_ - kWanderClockWrap;
                wanderSpeedTarget_ = random_->uniform(kWanderSpeedLow, kWanderSpeedHigh);
                wanderDepthTarget_ = random_->uniform(kWanderDepthLow, kWanderDepthHigh);
            }
            wanderSpeed_ = wanderSpeedTarget_ * kWanderFollow + wanderSpeed_ * kWanderRetain;
            wanderDepth_ = wanderDepthTarget_ * kWanderFollow + wanderDepth_ * kWanderRetain;
            w = sineOfPhase(phase_) * wanderDepth_;
            phase_ = phase_ + step * wanderSpeed_;
            if (phase_ >= kPhaseWrap) phase_ = phase_ - kPhaseWrap;
            break;
        default:
            break;
        }
    }

    value_ = w * fadeGain_;
    output_ = value_ * kSmoothNew + output_ * kSmoothKeep;
}

}  // namespace vortan
