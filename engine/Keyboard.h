// Note handling: the four keyboard modes, voice start and release, glide and
// the per-sample pitch and velocity values that feed the modulation sources.
#pragma once

#include <array>
#include <cstdint>

#include "engine/VoicePool.h"

namespace vortan {

struct EngineTables;

enum class KeyboardMode : int32_t { Poly = 0, Mono = 1, AutoGlide = 2, Multi = 3 };

// One per voice, entry i for voice i.
struct NoteState {
    // Velocity smoothing per sample; a single-precision constant.
    static constexpr double kInitialVelocitySmoothing = static_cast<double>(0.05f);

    int32_t voiceIndex = 0;
    // Samples since the note started, counted while the voice is active.
    int32_t age = 0;
    int32_t key = -1;
    bool held = false;
    // Semitones on the MIDI key scale.
    double targetPitch = 60.0;
    double currentPitch = 60.0;
    // (current pitch + bend + transpose + detune) * 0.01: the "Pitch" source.
    double pitchSource = 0.6;
    // Runs from 0.75 down to 0.25 during a glide.
    double glidePosition = 0.25;
    // Half of (pitch at glide start - target pitch).
    double glideHalfSpan = 0.0;
    // Note-on velocity / 127.
    double velocityTarget = 0.0;
    // Smoothed velocity: the "Velocity" source.
    double velocity = 0.0;
    double velocitySmoothing = kInitialVelocitySmoothing;
};

// The keyboard of the engine: one NoteState per voice, the keyboard mode, bend
// and glide, the "Multi" note stack, and starting voices on the active list.
//
// Modes outside 0..3 (from a damaged program or a host) are stored as they
// are and play nothing: note-ons and note-offs are ignored, and silenceAll
// under such a mode silences every voice, as in "Poly".
class Keyboard {
public:
    static constexpr int kNoteStackSize = 128;
    // In "Poly" every key from 20 to 107 owns one voice.
    static constexpr int kLowestPolyKey = 20;
    static constexpr int kHighestPolyKey = kLowestPolyKey + VoicePool::kVoiceCount - 1;
    static constexpr int kLowestKey = 0;
    static constexpr int kHighestKey = 127;
    static constexpr double kMaxVelocity = 127.0;
    // Bend smoothing per sample; a single-precision constant.
    static constexpr double kBendSmoothing = static_cast<double>(0.005f);
    static constexpr int32_t kInitialBendRange = 2;
    static constexpr double kInitialGlideRate = 0.001;
    // A glide runs its position from start to end, following half a cosine.
    static constexpr double kGlideStartPosition = 0.75;
    static constexpr double kGlideEndPosition = 0.25;
    // Pitch in semitones to the "Pitch" source.
    static constexpr double kPitchSourceScale = 0.01;

    struct NoteStackEntry {
        int32_t key;
        int32_t velocity;
    };

    // pool and tables must outlive the keyboard. Calls init().
    Keyboard(VoicePool& pool, const EngineTables& tables);
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Engine initialisation: every note state to its initial values and linked
    // to its voice, bend 0, mode "Poly", bend range 2, transpose and detune 0,
    // oldest held voice 0, glide rate 0.001, note stack empty.
    void init();

    // key 0..127, velocity 1..127 (a note-on with velocity 0 is a noteOff).
    void noteOn(int key, int velocity);
    void noteOff(int key);
    // noteOff for every key from 0 to 127 in ascending order.
    void allNotesOff();
    // Silences the voices of the mode in force at once: stage Off, no release.
    void silenceAll();
    // Starts a note on voice voiceIndex (0..87; others are ignored): envelopes
    // to Attack from their current level, LFOs restarted, voice activated.
    // With glide, the pitch glides from where the voice stands.
    void startVoice(int key, int voiceIndex, bool glide, int velocity);
    // Level to 1.0 and onto the active list if it is not on it yet.
    void activateVoice(int voiceIndex);
    // Once per sample, after event dispatch and before the voices render.
    // Equivalent to stepBend(), then updateNote(voice, bend) for every active
    // voice in list order, then setOldestHeldVoice() with the held voice of
    // the greatest age (the first of them in list order; 0 when none).
    void updateKeyboard();
    // The parts of updateKeyboard(), for a render loop that steps one voice
    // through several samples before the next: the smoothed bend of the next
    // sample, and one sample of a voice's pitch, glide, velocity and age.
    double stepBend() {
        bend_ = bend_ + (bendTarget_ - bend_) * kBendSmoothing;
        return bend_;
    }
    void updateNote(int voiceIndex, double bend);
    void setOldestHeldVoice(int32_t voiceIndex) { oldestHeldVoice_ = voiceIndex; }

    // Silences the voices of the mode in force, then switches to mode.
    void setKeyboardMode(int32_t mode);
    // Semitones at full bend.
    void setBendRange(int32_t semitones) { bendRange_ = semitones; }
    void setTranspose(double semitones) { transpose_ = semitones; }
    void setDetune(double semitones) { detune_ = semitones; }
    // Glide position units per sample; 128 ends any glide at once.
    void setGlideRate(double rate) { glideRate_ = rate; }
    // Semitones; the keyboard's bend follows it smoothly.
    void setBendTarget(double semitones) { bendTarget_ = semitones; }

    int32_t keyboardMode() const { return mode_; }
    int32_t bendRange() const { return bendRange_; }
    double transpose() const { return transpose_; }
    double detune() const { return detune_; }
    double glideRate() const { return glideRate_; }
    double bendTarget() const { return bendTarget_; }
    double bend() const { return bend_; }
    // Index of the held active voice with the greatest age; 0 when none.
    int32_t oldestHeldVoice() const { return oldestHeldVoice_; }

    // index 0..87.
    const NoteState& noteState(int index) const { return noteStates_[index]; }
    int noteStackCount() const { return noteStackCount_; }
    // index 0..noteStackCount()-1; entry 0 is the most recently pressed key.
    NoteStackEntry noteStackEntry(int index) const { return noteStack_[index]; }

private:
    void releaseVoice(int voiceIndex);
    void silenceVoice(int voiceIndex);
    void pushNote(int key, int velocity);
    void removeNote(int key);

    VoicePool& pool_;
    const EngineTables& tables_;

    std::array<NoteState, VoicePool::kVoiceCount> noteStates_{};
    double bendTarget_ = 0.0;
    double bend_ = 0.0;
    int32_t mode_ = static_cast<int32_t>(KeyboardMode::Poly);
    int32_t bendRange_ = kInitialBendRange;
    double transpose_ = 0.0;
    double detune_ = 0.0;
    int32_t oldestHeldVoice_ = 0;
    double glideRate_ = kInitialGlideRate;
    int32_t noteStackCount_ = 0;
    std::array<NoteStackEntry, kNoteStackSize> noteStack_{};
};

}  // namespace vortan
