// Note handling of the four keyboard modes, voice start, glide and smoothing.
#include "engine/Keyboard.h"

#include <limits>

#include "engine/EngineTables.h"

namespace vortan {

namespace {
constexpr int kVoiceZero = 0;
constexpr bool kGlide = true;
constexpr bool kNoGlide = false;
}  // namespace

Keyboard::Keyboard(VoicePool& pool, const EngineTables& tables) : pool_(pool), tables_(tables) { init(); }

void Keyboard::init() {
    for (int i = 0; i < VoicePool::kVoiceCount; ++i) {
        noteStates_[i] = NoteState{};
        noteStates_[i].voiceIndex = i;
        pool_.voice(i).noteState = &noteStates_[i];
    }
    bendTarget_ = 0.0;
    bend_ = 0.0;
    mode_ = static_cast<int32_t>(KeyboardMode::Poly);
    bendRange_ = kInitialBendRange;
    transpose_ = 0.0;
    detune_ = 0.0;
    oldestHeldVoice_ = 0;
    glideRate_ = kInitialGlideRate;
    noteStackCount_ = 0;
}

void Keyboard::noteOn(int key, int velocity) {
    switch (static_cast<KeyboardMode>(keyboardMode())) {
        case KeyboardMode::Poly:
            if (key < kLowestPolyKey || key > kHighestPolyKey) return;
            startVoice(key, key - kLowestPolyKey, kNoGlide, velocity);
            return;
        case KeyboardMode::Mono:
            startVoice(key, kVoiceZero, kGlide, velocity);
            return;
        case KeyboardMode::AutoGlide: {
            NoteState& n = noteStates_[kVoiceZero];
            if (!n.held) {
                startVoice(key, kVoiceZero, kNoGlide, velocity);
                return;
            }
            // Legato: the running envelopes, LFOs and velocity carry on.
            n.age = 0;
            n.key = key;
            n.held = true;
            n.targetPitch = key;
            n.glideHalfSpan = (n.currentPitch - key) / 2;
            n.glidePosition = kGlideStartPosition;
            activateVoice(kVoiceZero);
            return;
        }
        case KeyboardMode::Multi:
            pushNote(key, velocity);
            noteStates_[kVoiceZero].held = true;
            startVoice(key, kVoiceZero, kGlide, velocity);
            return;
    }
}

void Keyboard::noteOff(int key) {
    switch (static_cast<KeyboardMode>(keyboardMode())) {
        case KeyboardMode::Poly:
            if (key < kLowestPolyKey || key > kHighestPolyKey) return;
            releaseVoice(key - kLowestPolyKey);
            return;
        case KeyboardMode::Mono:
        case KeyboardMode::AutoGlide:
            if (key == noteStates_[kVoiceZero].key) releaseVoice(kVoiceZero);
            return;
        case KeyboardMode::Multi:
            removeNote(key);
            if (key != noteStates_[kVoiceZero].key) return;
            releaseVoice(kVoiceZero);
            // The most recent key still down sounds again with its own velocity.
            if (noteStackCount_ > 0)
                startVoice(noteStack_[0].key, kVoiceZero, kGlide, noteStack_[0].velocity);
            return;
    }
}

void Keyboard::allNotesOff() {
    // In "Poly" a note-off releases the key's own voice and nothing else:
    // every voice is released, without the dispatch per key.
    if (static_cast<KeyboardMode>(keyboardMode()) == KeyboardMode::Poly) {
        for (NoteState& n : noteStates_) n.held = false;
        pool_.releaseEveryVoice();
        return;
    }
    // In "Mono" and "Auto Glide" only the note-off of voice 0's key does
    // anything: it releases that voice, once.
    const auto mode = static_cast<KeyboardMode>(keyboardMode());
    if (mode == KeyboardMode::Mono || mode == KeyboardMode::AutoGlide) {
        const int key = noteStates_[kVoiceZero].key;
        if (key >= kLowestKey && key <= kHighestKey) releaseVoice(kVoiceZero);
        return;
    }
    for (int key = kLowestKey; key <= kHighestKey; ++key) noteOff(key);
}

void Keyboard::silenceAll() {
    switch (static_cast<KeyboardMode>(keyboardMode())) {
        case KeyboardMode::Mono:
        case KeyboardMode::AutoGlide:
            silenceVoice(kVoiceZero);
            return;
        case KeyboardMode::Multi:
            silenceVoice(kVoiceZero);
            noteStackCount_ = 0;
            return;
        case KeyboardMode::Poly:
        default:
            // An unknown mode started nothing; silencing every voice makes
            // sure it leaves nothing behind either.
            for (NoteState& n : noteStates_) n.held = false;
            pool_.turnEveryVoiceOff();
            return;
    }
}

void Keyboard::startVoice(int key, int voiceIndex, bool glide, int velocity) {
    if (voiceIndex < 0 || voiceIndex >= VoicePool::kVoiceCount) return;
    NoteState& n = noteStates_[voiceIndex];
    Voice& voice = pool_.voice(voiceIndex);

    n.targetPitch = key;
    n.age = 0;
    n.key = key;
    n.held = true;
    if (glide) {
        n.glideHalfSpan = (n.currentPitch - key) / 2;
        n.glidePosition = kGlideStartPosition;
    } else {
        n.currentPitch = key;
    }

    for (Envelope& envelope : voice.envelopes) {
        envelope.startAttack();
        if (envelope.oscillatorRestart()) {
            voice.oscillator1.restart();
            voice.oscillator2.restart();
            // The blocker's state takes over the step the restart makes, so
            // the output continues from where it stood.
            voice.dcBlockerState = -voice.highPassedOutput;
        }
    }

    n.velocityTarget = velocity / kMaxVelocity;

    const int oldest = oldestHeldVoice_;
    const Voice& oldestVoice = pool_.voice(oldest);
    for (int l = 0; l < Voice::kLfoCount; ++l)
        voice.lfos[l].startLfo(oldest == voiceIndex, oldestVoice.lfos[l].phase());

    activateVoice(voiceIndex);
}

void Keyboard::activateVoice(int voiceIndex) {
    if (voiceIndex < 0 || voiceIndex >= VoicePool::kVoiceCount) return;
    Voice& voice = pool_.voice(voiceIndex);
    // A started voice survives its first sample, whatever its output.
    voice.level = 1.0;
    pool_.appendActive(voice);
}

void Keyboard::updateKeyboard() {
    const double bend = stepBend();
    int32_t oldest = 0;
    int32_t bestAge = 0;
    for (Voice* voice = pool_.activeHead(); voice != nullptr; voice = voice->nextActive) {
        updateNote(voice->index, bend);
        const NoteState& n = noteStates_[voice->index];
        if (n.held && n.age > bestAge) {
            bestAge = n.age;
            oldest = n.voiceIndex;
        }
    }
    oldestHeldVoice_ = oldest;
}

void Keyboard::updateNote(int voiceIndex, double bend) {
    NoteState& n = noteStates_[voiceIndex];
    // Without a glide the pitch is the key's: skip the table read.
    if (n.glideHalfSpan != 0) {
        const double s = tables_.sineAt(n.glidePosition);
        n.currentPitch = n.targetPitch + (1 - s) * n.glideHalfSpan;
    } else {
        n.currentPitch = n.targetPitch;
    }
    double position = n.glidePosition - glideRate_;
    // The position is a sine-table index: a glide rate that is not a
    // positive number must not carry it out of the glide's range.
    if (!(position >= kGlideEndPosition))
        position = kGlideEndPosition;
    else if (position > kGlideStartPosition)
        position = kGlideStartPosition;
    n.glidePosition = position;
    n.pitchSource = (n.currentPitch + bend + transpose_ + detune_) * kPitchSourceScale;
    n.velocity = n.velocity + (n.velocityTarget - n.velocity) * n.velocitySmoothing;
    // Saturates instead of wrapping after 13.5 hours at 44.1 kHz, so a
    // long-held note stays the oldest.
    if (n.age < std::numeric_limits<int32_t>::max()) ++n.age;
}

void Keyboard::setKeyboardMode(int32_t mode) {
    silenceAll();
    mode_ = mode;
}

void Keyboard::releaseVoice(int voiceIndex) {
    noteStates_[voiceIndex].held = false;
    for (Envelope& envelope : pool_.voice(voiceIndex).envelopes) envelope.release();
}

void Keyboard::silenceVoice(int voiceIndex) {
    noteStates_[voiceIndex].held = false;
    for (Envelope& envelope : pool_.voice(voiceIndex).envelopes) envelope.turnOff();
}

void Keyboard::pushNote(int key, int velocity) {
    // Repeated note-ons without releases can overfill the stack; the oldest
    // entry then gives way, so the stack keeps the most recent 128 keys.
    const int count = noteStackCount_ < kNoteStackSize ? noteStackCount_ : kNoteStackSize - 1;
    for (int i = count; i > 0; --i) noteStack_[i] = noteStack_[i - 1];
    noteStack_[0] = NoteStackEntry{key, velocity};
    noteStackCount_ = count + 1;
}

void Keyboard::removeNote(int key) {
    const int count = noteStackCount_;
    for (int i = 0; i < count; ++i) {
        if (noteStack_[i].key != key) continue;
        for (int j = i; j + 1 < count; ++j) noteStack_[j] = noteStack_[j + 1];
        noteStackCount_ = count - 1;
        return;
    }
}

}  // namespace vortan
