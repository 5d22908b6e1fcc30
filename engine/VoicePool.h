// The fixed pool of 88 voices and the list of active voices threaded through it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/Voice.h"
#include "engine/ZeroedBlock.h"

namespace vortan {

struct EngineTables;
class Random;

// Owns the voices; nothing is created or destroyed after construction.
// The active list is in order of activation: voices are appended at the tail
// and leave it only through removeActive, which the render loop calls when it
// culls a silent voice.
//
// wire() and init() at construction. voice() and the pool chain are walked by
// the parameter laws to reach the voices' settings.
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

    // index 0..kVoiceCount-1.
    Voice& voice(int index) { return voices_[index]; }
    const Voice& voice(int index) const { return voices_[index]; }
    // Start of the pool chain (voice 0).
    Voice* firstInPool() { return &voices_[0]; }

    Voice* activeHead() const { return activeHead_; }
    // Appends the voice at the tail unless it is already on the list.
    void appendActive(Voice& voice);
    // Unlinks voice, which follows previous on the list (previous is null for
    // the head). Returns the voice that followed it, so a walk can go on.
    Voice* removeActive(Voice* previous, Voice& voice);

    // Whether the voice was on the active list at any time since the last
    // restartActivity (every voice counts before the first). Only such a voice
    // has been rendered or started since then.
    bool wasActive(int index) const { return (wasActive_[index / kMarkBits] >> (index % kMarkBits) & 1) != 0; }
    // Forgets the record above, except for the voices on the list now.
    void restartActivity();

private:
    std::array<Voice, kVoiceCount> voices_;
    // The voices' phazor lines, one after the other.
    ZeroedBlock phazorLines_{static_cast<size_t>(kVoiceCount) * Phazor::kLineSize};
    Voice* activeHead_ = nullptr;
    Voice* activeTail_ = nullptr;
    static constexpr int kMarkBits = 64;
    static constexpr int kMarkWords = (kVoiceCount + kMarkBits - 1) / kMarkBits;
    void markActive(int index) { wasActive_[index / kMarkBits] |= uint64_t{1} << (index % kMarkBits); }
    std::array<uint64_t, kMarkWords> wasActive_ = makeAllMarked();
    static constexpr std::array<uint64_t, kMarkWords> makeAllMarked() {
        std::array<uint64_t, kMarkWords> all{};
        for (auto& word : all) word = ~uint64_t{0};
        return all;
    }
};

}  // namespace vortan
