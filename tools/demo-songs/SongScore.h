// The demo-song notation: a text score read into timed MIDI messages, and
// those messages written as the player's song byte stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MidiMessage.h"

namespace vortan::songs {

using midi::kNoteOn;
using midi::kControlChange;
using midi::kPitchBend;

// One message of a song, at a time in ticks of 10 ms.
struct SongEvent {
    int32_t tick = 0;
    int status = 0;
    int data1 = 0;
    int data2 = 0;
    bool operator==(const SongEvent&) const = default;
};

struct Score {
    double gain = 1.0;
    int32_t lengthTicks = 0;        // the song ends here, at or after its last message
    std::vector<SongEvent> events;  // in playing order
};

// Reads a score (the notation is described in demo/songs/NOTATION.md).
// Returns false and sets error to "line N: what is wrong" when the text is
// not a playable song.
bool readScore(std::string_view text, Score& score, std::string& error);

// The song byte stream: running status, deltas with bit 7 set, pauses over
// 127 ticks chained with 0xFE, an end byte last.
std::vector<uint8_t> encodeSong(const Score& score);

// The stream again as readable lines ("68  on a#1 38"), for checking a score.
std::string describeSong(const std::vector<uint8_t>& bytes);

// "c4" for key 60; keys 0..127.
std::string keyName(int key);

}  // namespace vortan::songs
