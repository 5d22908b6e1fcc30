// Low-frequency oscillator of a voice or of the engine (master LFO): five
// waveforms, a fade-in per note and a one-pole smoother on the output.
#pragma once

#include <cstdint>

namespace vortan {

struct EngineTables;
class Random;
class Lfo;

namespace lanes {
template <int L>
struct LfoLanes;
template <int L>
void gatherLfo(LfoLanes<L>&, int, const Lfo&);
template <int L>
void scatterLfo(const LfoLanes<L>&, int, Lfo&);
}  // namespace lanes

enum class LfoWaveform : int32_t { Sine = 0, Square, Ramp, SampHold, Wander };
enum class LfoMode : int32_t { Master = 0, SyncToFirst, SyncToNote, Random };

// Two per voice, plus one master LFO per LFO number that runs every sample and
// that a voice LFO in mode "Master" follows.
//
// Waveform and mode are kept as plain numbers: a damaged program or a host can
// set values outside the lists. An unknown waveform holds the previous value;
// an unknown mode runs the LFO's own waveform and restarts the phase at 0 on
// a note, like "Sync. To Note".
//
// wire() and init() run before the first step (construction, engine
// initialisation).
class Lfo {
public:
    // A master LFO always runs its own waveform, so its mode is fixed to one
    // that is not "Master"; voice LFOs start from the same state.
    static constexpr LfoMode kMasterLfoMode = LfoMode::SyncToNote;

    Lfo();

    // tables and random must outlive the LFO; master is null for a master LFO.
    void wire(const EngineTables* tables, Random* random, const Lfo* master);

    // Engine initialisation: waveform "Ramp", mode kMasterLfoMode, phase, steps,
    // fade and values 0, wander clock 1 so the first targets come on the first
    // sample. Steps and waveform are then written by the parameter laws.
    void init();

    // A note starts on the voice. For "Sync. To First" the caller says whether
    // this voice is the keyboard's oldest held voice and, if not, passes the
    // phase of the same-numbered LFO of that voice; other modes ignore both.
    void startLfo(bool isOldestHeld, double oldestPhase);

    void stepLfo() { stepLfo(master_ != nullptr ? master_->value_ : 0.0); }
    // The same step with the master's value passed in: the value the master
    // LFO had after its step of the same sample.
    void stepLfo(double masterValue);
    // Whether the next steps may draw random numbers ("Samp Hold" and
    // "Wander" running their own waveform).
    bool drawsRandom() const {
        const bool follows = mode_ == static_cast<int32_t>(LfoMode::Master) && master_ != nullptr;
        return !follows && (waveform_ == static_cast<int32_t>(LfoWaveform::SampHold) ||
                            waveform_ == static_cast<int32_t>(LfoWaveform::Wander));
    }

    // How many of the next steps, at most steps, run without a random draw:
    // steps when none of them draws, otherwise the number before the first
    // that does ("Samp Hold" when its phase wraps, "Wander" when its clock
    // wraps). Exact: the steps' additions are followed as stepLfo() makes
    // them, unless a bound proves they stay short of the wrap.
    int drawFreeSteps(int steps) const;

    // Phase advance per sample (1 / (period x sample rate)).
    void setPhaseStep(double step) { phaseStep_ = step; }
    // Fade position advance per sample (1 / (fade time x sample rate)).
    void setFadeStep(double step) { fadeStep_ = step; }
    void setWaveform(int32_t waveform) { waveform_ = waveform; }
    void setMode(int32_t mode) { mode_ = mode; }

    // The smoothed value: the modulation source of a voice LFO.
    double output() const { return output_; }
    // Waveform times fade gain before smoothing; what "Master" mode follows.
    double value() const { return value_; }
    double phase() const { return phase_; }
    int32_t waveform() const { return waveform_; }
    int32_t mode() const { return mode_; }
    double fadePosition() const { return fadePosition_; }
    double fadeGain() const { return fadeGain_; }
    double heldValue() const { return heldValue_; }
    double wanderClock() const { return wanderClock_; }
    double wanderSpeedTarget() const { return wanderSpeedTarget_; }
    double wanderDepthTarget() const { return wanderDepthTarget_; }
    double wanderSpeed() const { return wanderSpeed_; }
    double wanderDepth() const { return wanderDepth_; }

private:
    // The lane groups step several LFOs at once on copies of this state.
    template <int L>
    friend void lanes::gatherLfo(lanes::LfoLanes<L>&, int, const Lfo&);
    template <int L>
    friend void lanes::scatterLfo(const lanes::LfoLanes<L>&, int, Lfo&);

    double sineOfPhase(double phase) const;

    const EngineTables* tables_ = nullptr;
    Random* random_ = nullptr;
    const Lfo* master_ = nullptr;

    double output_ = 0.0;
    int32_t waveform_ = static_cast<int32_t>(LfoWaveform::Ramp);
    int32_t mode_ = static_cast<int32_t>(kMasterLfoMode);
    double phase_ = 0.0;
    double phaseStep_ = 0.0;
    double fadePosition_ = 0.0;
    double fadeStep_ = 0.0;
    double fadeGain_ = 0.0;
    double value_ = 0.0;
    double wanderClock_ = 1.0;
    double wanderSpeedTarget_ = 0.0;
    double wanderDepthTarget_ = 0.0;
    double wanderSpeed_ = 0.0;
    double wanderDepth_ = 0.0;
    // "Samp Hold": the value drawn at the most recent wrap.
    double heldValue_ = 0.0;

};

}  // namespace vortan
