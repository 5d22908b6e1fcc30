// A demo song as the player reads it, and the book of songs and gains that
// the player chooses from by program number.
#pragma once

#include <cstdint>
#include <span>

#include "core/ProgramRecord.h"

namespace vortan {

// Every program has a demo; programs i and kProgramsPerBank + i (the same
// position in banks A and B) share their song and gain.
inline constexpr int32_t kDemoProgramCount = kProgramCount;
inline constexpr int32_t kDemoSongCount = kProgramsPerBank;

// One song byte stream. The player never reads past `size` bytes: the end of
// the data ends the song as an end byte would.
struct DemoSong {
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
};

// Constant data, readable from any thread. Indexed by program number.
struct DemoSongBook {
    std::span<const DemoSong, kDemoProgramCount> songs;
    std::span<const double, kDemoProgramCount> gains;
};

// The songs built into the instrument (demo/songs, compiled by tools/demo-songs).
DemoSongBook builtInDemoSongs();

}  // namespace vortan
