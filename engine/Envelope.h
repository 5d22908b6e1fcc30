// The attack-hold-decay-release contour of one voice, stepped once per sample;
// its level is the "Envelope 1" or "Envelope 2" modulation source.
#pragma once

#include <cstdint>

namespace vortan {

namespace lanes {
struct EnvelopeAccess;
}

// Value 4 is unused; the numbers are those the rest of the engine stores.
enum class EnvelopeStage : int32_t { Attack = 0, Hold = 1, Decay = 2, Release = 3, Off = 5 };

// Two per voice. Attack -> (Hold) -> Decay is driven by the envelope itself;
// Release and Off are entered only from outside.
class Envelope {
public:
    static constexpr int32_t kEnvelope1 = 0;
    static constexpr int32_t kEnvelope2 = 1;
    static constexpr double kDefaultSampleRate = 44100.0;
    // Envelope 1 stays at full level this long after the attack, at any rate.
    static constexpr double kHoldSeconds = 0.02;

    Envelope();

    // Engine initialisation: level 0, stage Release; only Envelope 1 holds.
    void init(int32_t number, double sampleRate);

    void stepEnvelope();

    // Starting a note does not reset the level: the attack rises from
    // wherever the envelope stands.
    void startAttack() { stage_ = EnvelopeStage::Attack; }
    void release() { stage_ = EnvelopeStage::Release; }
    // The level drops to 0 on the next step; a note released or started
    // before that step goes on from where the level stands.
    void turnOff() { stage_ = EnvelopeStage::Off; }

    // Recomputes the hold step; rates that are not positive and finite are
    // ignored, so the hold keeps its last valid length.
    void setSampleRate(double sampleRate);

    // Added to the level per sample in Attack (1 gives an instant attack).
    void setAttackStep(double step) { attackStep_ = step; }
    // Share of the distance to the sustain level covered per sample.
    void setDecayCoefficient(double c) { decayCoefficient_ = c; }
    // 0..1.
    void setSustainLevel(double level) { sustainLevel_ = level; }
    // Share of the level lost per sample in Release.
    void setReleaseCoefficient(double c) { releaseCoefficient_ = c; }
    // Read when the voice starts: restart the oscillators with the note.
    void setOscillatorRestart(bool restart) { oscillatorRestart_ = restart; }

    double level() const { return level_; }
    EnvelopeStage stage() const { return stage_; }
    double holdPosition() const { return holdPosition_; }
    bool oscillatorRestart() const { return oscillatorRestart_; }
    bool holdEnabled() const { return holdEnabled_; }
    int32_t number() const { return number_; }

private:
    // The voice groups load and store the stepped state.
    friend struct lanes::EnvelopeAccess;

    double level_ = 0.0;
    double attackStep_ = 0.0;
    double holdStep_ = 0.0;
    double holdPosition_ = 0.0;
    double decayCoefficient_ = 0.0;
    double sustainLevel_ = 0.0;
    double releaseCoefficient_ = 0.0;
    bool oscillatorRestart_ = false;
    bool holdEnabled_ = true;
    EnvelopeStage stage_ = EnvelopeStage::Release;
    int32_t number_ = kEnvelope1;
};

}  // namespace vortan
