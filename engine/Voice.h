// One synthesis voice of the fixed pool: its modulators, oscillators, comb and
// modulation destinations, and the output-stage state the render loop keeps.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/Envelope.h"
#include "engine/Lfo.h"
#include "engine/ModDestination.h"
#include "engine/Phazor.h"
#include "engine/VortanOscillator.h"

namespace vortan {

struct NoteState;

// A plain record; 88 of them live in the VoicePool for the plug-in's whole
// life. The links, index and note-state reference are set once when the pool
// and keyboard are built; the units' settings come from the pool (see
// VoicePool), through the units' own setters. The phazor's line is lent by the pool.
struct Voice {
    static constexpr int kEnvelopeCount = 2;
    static constexpr int kLfoCount = 2;

    Voice() = default;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // The fixed chain through the pool in index order; null after the last
    // voice. Parameter code walks it to reach every voice.
    Voice* nextInPool = nullptr;
    // Link of the active list (VoicePool).
    Voice* nextActive = nullptr;
    int32_t index = 0;
    std::array<Envelope, kEnvelopeCount> envelopes;
    std::array<Lfo, kLfoCount> lfos;
    VortanOscillator oscillator1;  // with the formant output
    VortanOscillator oscillator2;
    Phazor phazor;
    // The source values the modulation destinations read, refreshed each
    // sample. The slot settings themselves are the same for every voice and
    // live once, in the engine's ModMatrix.
    ModSourceValues sources;
    // This voice's entry in the Keyboard.
    NoteState* noteState = nullptr;
    // Follower of the output level; the render loop culls the voice when it
    // falls below its threshold. 1.0 whenever the voice is activated.
    double level = 0.0;
    // Last output after the DC blocker.
    double highPassedOutput = 0.0;
    // Low-pass state of the DC blocker.
    double dcBlockerState = 0.0;
    // Whether the voice is on the active list.
    bool isActive = false;
    // The destinations' values of the last sample. Those that read only the
    // key pitch are evaluated again only when the pitch source or the
    // modulation settings changed.
    std::array<double, kVoiceDestinationCount> destinationValues{};
    double pitchDestinationSource = std::numeric_limits<double>::quiet_NaN();
    // The settings generation each of those values was evaluated with.
    std::array<uint32_t, kVoiceDestinationCount> destinationGenerations{};
    uint32_t settingsGeneration = 0;  // the matrix's generation at the last check
    // The pool's envelope and LFO settings generation this voice holds.
    uint64_t unitSettingsGeneration = 0;
    // The pool's generation of the envelope stage given to every voice.
    uint64_t stageGeneration = 0;
    // The pool's generation of the engine reset this voice holds.
    uint64_t resetGeneration = 0;
};

}  // namespace vortan
