// The fixed pool of 88 voices and the list of active voices threaded through it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/Voice.h"
#include "engine/ZeroedBlock.h"

namespace vortan {

struct EngineTables;
class Random;

// The settings the parameter laws give every voice's envelopes and LFOs; they
// are the same for all voices.
struct EnvelopeUnitSettings {
    double attackStep = 0.0;
    double decayCoefficient = 0.0;
    double sustainLevel = 0.0;
    double releaseCoefficient = 0.0;
    bool oscillatorRestart = false;
};
struct LfoUnitSettings {
    double phaseStep = 0.0;
    double fadeStep = 0.0;
    int32_t waveform = static_cast<int32_t>(LfoWaveform::Ramp);
    int32_t mode = static_cast<int32_t>(Lfo::kMasterLfoMode);
};
struct VoiceUnitSettings {
    std::array<EnvelopeUnitSettings, Voice::kEnvelopeCount> envelopes;
    std::array<LfoUnitSettings, Voice::kLfoCount> lfos;
};

// Owns the voices; nothing is created or destroyed after construction.
// The active list is in order of activation: voices are appended at the tail
// and leave it only through removeActive, which the render loop calls when it
// culls a silent voice.
//
// wire() and init() at construction.
//
// The envelope and LFO settings are kept once, here, and a change of them
// (changeSettings) reaches only the voices on the active list, the only ones
// stepped. Every other voice takes the settings when it is next reached
// through voice() or appended to the active list, so whoever reads or starts
// it sees the current ones. A settings generation per voice tells whether it
// is behind. Writing a voice's settings directly through its units' setters
// holds until the next change made here. The envelope stage every voice is
// given at once (releaseEveryVoice, turnEveryVoiceOff) and the engine reset
// of the phazor, oscillators and DC blocker (resetEveryVoice) reach the
// voices off the list the same way.
class VoicePool {
public:
    static constexpr int kVoiceCount = 88;

    VoicePool();
    VoicePool(const VoicePool&) = delete;
    VoicePool& operator=(const VoicePool&) = delete;

    // tables, random and the two master LFOs must outlive the pool. Voice LFO n
    // follows master LFO n.
    void wire(const EngineTables& tables, Random& random, const Lfo& masterLfo1, const Lfo& masterLfo2);

    // Engine initialisation of every voice: level 0, index and pool chain,
    // envelopes at level 0 in Release (only Envelope 1 holds), LFOs in their
    // initial state, every modulation slot unused at depth 0.5. Leaves the
    // active list empty.
    void init(double sampleRate);

    // Envelope hold, oscillators and phazor follow the host's rate.
    void setSampleRate(double sampleRate);

    // index 0..kVoiceCount-1. The voice holds the current settings, envelope
    // stages and reset.
    Voice& voice(int index) {
        Voice& v = voices_[index];
        catchUp(v);
        return v;
    }
    const Voice& voice(int index) const { return const_cast<VoicePool*>(this)->voice(index); }
    // The voice as it stands, its envelope and LFO settings and stages and
    // its phazor, oscillator and DC blocker state possibly behind: for the
    // walks over every voice that touch none of them.
    Voice& voiceAsStored(int index) { return voices_[index]; }
    // Start of the pool chain (voice 0). A voice reached along the chain may
    // be behind as voiceAsStored says.
    Voice* firstInPool() { return &voices_[0]; }

    const VoiceUnitSettings& settings() const { return settings_; }
    // store(VoiceUnitSettings&) changes the settings; apply(Voice&) makes the same
    // change on one voice through its units' setters, and is called for the
    // voices on the active list.
    template <typename Store, typename Apply>
    void changeSettings(Store&& store, Apply&& apply) {
        const uint64_t before = settingsGeneration_;
        store(settings_);
        ++settingsGeneration_;
        for (Voice* v = activeHead_; v != nullptr; v = v->nextActive) {
            if (v->unitSettingsGeneration == before) {
                apply(*v);
                v->unitSettingsGeneration = settingsGeneration_;
            } else {
                copySettings(*v);
            }
        }
    }

    // Both envelopes of every voice go to Release, as their release() does.
    void releaseEveryVoice() { changeEveryStage(StageChange::Release); }
    // Both envelopes of every voice go Off, as their turnOff() does.
    void turnEveryVoiceOff() { changeEveryStage(StageChange::Off); }
    // The engine reset of every voice's phazor, both oscillators and the DC
    // blocker (resetVoice). Those move only while the voice is on the list
    // or when a note starts it, so a voice off the list takes the reset when
    // it is next reached: it holds the same state then as if reset now.
    void resetEveryVoice();

    Voice* activeHead() const { return activeHead_; }
    // Appends the voice at the tail unless it is already on the list.
    void appendActive(Voice& voice);
    // Unlinks voice, which follows previous on the list (previous is null for
    // the head). Returns the voice that followed it, so a walk can go on.
    Voice* removeActive(Voice* previous, Voice& voice);

private:
    enum class StageChange : uint8_t { Release, Off };
    // Brings a voice that is behind up to date.
    void catchUp(Voice& voice) {
        if (voice.unitSettingsGeneration != settingsGeneration_) copySettings(voice);
        if (voice.stageGeneration != stageGeneration_) applyStage(voice);
        if (voice.resetGeneration != resetGeneration_) resetVoice(voice);
    }
    void copySettings(Voice& voice);
    void applyStage(Voice& voice);
    void changeEveryStage(StageChange change);
    // Sets the phazor, oscillators and DC blocker as the engine reset leaves
    // them. The reset sets fixed values only, so resetting a voice again that
    // has not moved since changes nothing, and any number of resets a voice
    // off the list missed come to one.
    void resetVoice(Voice& voice);

    std::array<Voice, kVoiceCount> voices_;
    VoiceUnitSettings settings_;
    uint64_t settingsGeneration_ = 0;
    // Each stage change given to every voice counts one generation; a voice
    // behind takes the last one, which overrides whatever came before it.
    StageChange everyStage_ = StageChange::Off;
    uint64_t stageGeneration_ = 0;
    // Each resetEveryVoice counts one generation.
    uint64_t resetGeneration_ = 0;
    // The voices' phazor lines, one after the other.
    ZeroedBlock phazorLines_{static_cast<size_t>(kVoiceCount) * Phazor::kLineSize};
    Voice* activeHead_ = nullptr;
    Voice* activeTail_ = nullptr;
};

}  // namespace vortan
