// Per-sample stepping of the voice envelopes.
#include "engine/Envelope.h"

#include <cmath>

namespace vortan {

namespace {
constexpr double kFullLevel = 1.0;
constexpr double kHoldEnd = 1.0;
}  // namespace

Envelope::Envelope() { setSampleRate(kDefaultSampleRate); }

void Envelope::init(int32_t number, double sampleRate) {
    number_ = number;
    holdEnabled_ = (number == kEnvelope1);
    level_ = 0.0;
    holdPosition_ = 0.0;
    stage_.store(EnvelopeStage::Release, std::memory_order_relaxed);
    setSampleRate(sampleRate);
}

void Envelope::setSampleRate(double sampleRate) {
    if (!(std::isfinite(sampleRate) && sampleRate > 0.0)) return;
    holdStep_.store(1.0 / (kHoldSeconds * sampleRate), std::memory_order_relaxed);
}

void Envelope::stepEnvelope() {
    switch (stage_.load(std::memory_order_relaxed)) {
    case EnvelopeStage::Attack:
        level_ = level_ + attackStep_.load(std::memory_order_relaxed);
        // A level that is not a number fails this test and stays in Attack.
        if (level_ >= kFullLevel) {
            level_ = kFullLevel;
            if (holdEnabled_) {
                holdPosition_ = 0.0;
                stage_.store(EnvelopeStage::Hold, std::memory_order_relaxed);
            } else {
                stage_.store(EnvelopeStage::Decay, std::memory_order_relaxed);
            }
        }
        break;
    case EnvelopeStage::Hold:
        holdPosition_ = holdPosition_ + holdStep_.load(std::memory_order_relaxed);
        if (holdPosition_ >= kHoldEnd) stage_.store(EnvelopeStage::Decay, std::memory_order_relaxed);
        break;
    case EnvelopeStage::Decay:
        // Stays in Decay while the key is held, approaching the sustain level.
        level_ = level_ - (level_ - sustainLevel_.load(std::memory_order_relaxed)) *
                              decayCoefficient_.load(std::memory_order_relaxed);
        break;
    case EnvelopeStage::Release:
        level_ = level_ - level_ * releaseCoefficient_.load(std::memory_order_relaxed);
        break;
    case EnvelopeStage::Off:
        level_ = 0.0;
        break;
    }
}

}  // namespace vortan
