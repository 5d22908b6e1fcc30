// Building and initialising the voice pool, and the active list's links.
#include "engine/VoicePool.h"

#include "engine/EngineTables.h"
#include "engine/Random.h"

namespace vortan {

// Sets index and nextInPool before anything else runs: wire() derives each voice's phazor line
// from index. The links point into voices_ itself, which stays valid because the pool cannot be
// copied. Voice 86 links to voice 87, whose own link is null.
VoicePool::VoicePool() {
    for (int v = 0; v < kVoiceCount; ++v) {
        voices_[v].index = v;
        voices_[v].nextInPool = v + 1 < kVoiceCount ? &voices_[v + 1] : nullptr;
    }
}

void VoicePool::wire(const EngineTables& tables, Random& random, const Lfo& masterLfo1, const Lfo& masterLfo2) {
    const Lfo* masters[Voice::kLfoCount] = {&masterLfo1, &masterLfo2};
    for (Voice& voice : voices_) {
        for (int n = 0; n < Voice::kLfoCount; ++n) voice.lfos[n].wire(&tables, &random, masters[n]);
        voice.oscillator1.wire(&tables, true);
        voice.oscillator2.wire(&tables, false);
        // Each voice gets its own stretch of kLineSize doubles: voice 0 starts at offset 0, voice
        // 3 at 3 * kLineSize. No two voices share a line.
        voice.phazor.wire(&tables, phazorLines_.data() + static_cast<size_t>(voice.index) * Phazor::kLineSize);
    }
}

void VoicePool::init(double sampleRate) {
    for (int v = 0; v < kVoiceCount; ++v) {
        Voice& voice = voices_[v];
        voice.level = 0.0;
        voice.index = v;
        voice.nextInPool = v + 1 < kVoiceCount ? &voices_[v + 1] : nullptr;
        voice.nextActive = nullptr;
        voice.isActive = false;
        voice.envelopes[0].init(Envelope::kEnvelope1, sampleRate);
        voice.envelopes[1].init(Envelope::kEnvelope2, sampleRate);
        for (Lfo& lfo : voice.lfos) lfo.init();
    }
    // The LFOs' initialisation gave them these settings; the envelopes keep
    // theirs. Every voice then holds the settings.
    settings_.lfos = {};
    ++settingsGeneration_;
    for (Voice& voice : voices_) {
        copySettings(voice);
        // Stamped without calling applyStage, so a release or turn-off given before init is not
        // replayed by catchUp over the state the envelopes were just initialised to.
        voice.stageGeneration = stageGeneration_;
    }
    activeHead_ = nullptr;
    activeTail_ = nullptr;
    setSampleRate(sampleRate);
}

// Reaches every voice at once, on the active list or not. The rate has no generation counter, so
// catchUp would not deliver it later.
void VoicePool::setSampleRate(double sampleRate) {
    for (Voice& voice : voices_) {
        for (Envelope& envelope : voice.envelopes) envelope.setSampleRate(sampleRate);
        voice.oscillator1.setSampleRate(sampleRate);
        voice.oscillator2.setSampleRate(sampleRate);
        voice.phazor.setSampleRate(sampleRate);
    }
}

void VoicePool::copySettings(Voice& voice) {
    for (int n = 0; n < Voice::kEnvelopeCount; ++n) {
        const EnvelopeUnitSettings& s = settings_.envelopes[n];
        Envelope& e = voice.envelopes[n];
        e.setAttackStep(s.attackStep);
        e.setDecayCoefficient(s.decayCoefficient);
        e.setSustainLevel(s.sustainLevel);
        e.setReleaseCoefficient(s.releaseCoefficient);
        e.setOscillatorRestart(s.oscillatorRestart);
    }
    for (int n = 0; n < Voice::kLfoCount; ++n) {
        const LfoUnitSettings& s = settings_.lfos[n];
        Lfo& l = voice.lfos[n];
        l.setPhaseStep(s.phaseStep);
        l.setFadeStep(s.fadeStep);
        l.setWaveform(s.waveform);
        l.setMode(s.mode);
    }
    // From here catchUp skips the copy until changeSettings or init raises the pool's counter
    // again.
    voice.unitSettingsGeneration = settingsGeneration_;
}

void VoicePool::applyStage(Voice& voice) {
    for (Envelope& envelope : voice.envelopes) {
        if (everyStage_ == StageChange::Release)
            envelope.release();
        else
            envelope.turnOff();
    }
    voice.stageGeneration = stageGeneration_;
}

// The stage and its generation are both set before the walk, because applyStage reads the first
// and stamps the voice with the second.
void VoicePool::changeEveryStage(StageChange change) {
    everyStage_ = change;
    ++stageGeneration_;
    // A voice on the list that was behind took every earlier change when it
    // was appended, so this one is all it misses.
    for (Voice* v = activeHead_; v != nullptr; v = v->nextActive) applyStage(*v);
}

void VoicePool::appendActive(Voice& voice) {
    // Appending a listed voice again would clear its nextActive and cut off the voices behind it.
    if (voice.isActive) return;
    // The voices on the list follow every change of the settings and stages.
    catchUp(voice);
    voice.isActive = true;
    voice.nextActive = nullptr;
    if (activeTail_ == nullptr)
        activeHead_ = &voice;
    else
        activeTail_->nextActive = &voice;
    activeTail_ = &voice;
}

Voice* VoicePool::removeActive(Voice* previous, Voice& voice) {
    // Read before the link is cleared below, so the caller's walk can continue from the returned
    // voice.
    Voice* const next = voice.nextActive;
    if (!voice.isActive) return next;
    if (previous == nullptr)
        activeHead_ = next;
    else
        previous->nextActive = next;
    // With A, B, C listed, removing C makes B the tail. Removing the only voice, with previous
    // null, leaves head and tail both null.
    if (activeTail_ == &voice) activeTail_ = previous;
    voice.nextActive = nullptr;
    voice.isActive = false;
    return next;
}

// Leaves the envelopes, LFOs, level and list links alone, so a sounding voice stays on the list.
void VoicePool::resetVoice(Voice& voice) {
    voice.phazor.reset();
    voice.oscillator1.reset();
    voice.oscillator2.reset();
    voice.highPassedOutput = 0;
    voice.dcBlockerState = 0;
    voice.resetGeneration = resetGeneration_;
}

void VoicePool::resetEveryVoice() {
    // Raised before the walk so that resetVoice stamps listed voices with the new number; the
    // others now differ from it, which is how catchUp finds them.
    ++resetGeneration_;
    // The voices on the list render on after the reset.
    for (Voice* v = activeHead_; v != nullptr; v = v->nextActive) resetVoice(*v);
}

}  // namespace vortan
