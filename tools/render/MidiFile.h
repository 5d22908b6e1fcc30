// Reading standard MIDI files (formats 0 and 1) into one time-ordered list of
// channel messages, with the tempo map needed to place them in time.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/render/MidiTempoMap.h"

namespace vortan::render {

// Larger files are refused before reading: real songs are a few hundred kilobytes,
// and the parsed events take about ten times the file's size in memory.
constexpr std::size_t kMaxMidiFileBytes = 32u << 20;

// A file that is not a readable standard MIDI file; the message says where and why.
class MidiFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One channel message (status 0x80..0xEF) as the file holds it: a note-on with
// velocity 0 stays a note-on, as a MIDI device would receive it.
struct MidiEvent {
    uint64_t tick = 0;
    int track = 0;
    uint8_t size = 0;  // 2 or 3
    uint8_t bytes[3] = {0, 0, 0};
};

struct MidiSong {
    int format = 0;
    int trackCount = 0;
    TimeDivision division;
    std::vector<TempoChange> tempoChanges;  // in merged order
    // All tracks merged: by tick, then track number, then order within the track.
    std::vector<MidiEvent> events;
    MidiTempoMap tempoMap;

    // Time of the last channel message (0 when there is none).
    double lastEventSeconds() const;
};

// Throws MidiFileError for anything but a well-formed format 0 or 1 file.
MidiSong readMidiFile(std::span<const uint8_t> bytes);
MidiSong readMidiFile(const std::string& path);

}  // namespace vortan::render
