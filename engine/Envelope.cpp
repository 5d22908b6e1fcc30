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
    stage_ = EnvelopeStage::Release;
    setSampleRate(sampleRate);
}

void Envelope::setSampleRate(double sampleRate) {
    if (!(std::isfinite(sampleRate) && sampleRate > 0.0)) return;
    holdStep_ = 1.0 / (kHoldSeconds * sampleRate);
}

void Envelope::stepEnvelope() {
    switch (stage_) {
    case EnvelopeStage::Attack:
        level_ = level_ + attackStep_;
        // A level that is not a number fails this test and stays in Attack.
        if (level_ >= kFullLevel) {
            level_ = kFullLevel;
            if (holdEnabled_) {
                holdPosition_ = 0.0;
                stage_ = EnvelopeStage::Hold;
            } else {
                stage_ = EnvelopeStage::Decay;
            }
        }
        break;
    case EnvelopeStage::Hold:
        holdPosition_ = holdPosition_ + holdStep_;
        if (holdPosition_ >= kHoldEnd) stage_ = EnvelopeStage::Decay;
        break;
    case EnvelopeStage::Decay:
        // Stays in Decay while the key is held, approaching the sustain level.
        level_ = level_ - (level_ - sustainLevel_) * decayCoefficient_;
        break;
    case EnvelopeStage::Release:
        level_ = level_ - level_ * releaseCoefficient_;
        break;
    case EnvelopeStage::Off:
        level_ = 0.0;
        break;
    }
}

}  // namespace vortan
