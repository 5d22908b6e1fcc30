// A demo song as the player reads it, and the book of songs and gains that
// the player chooses from by program number.
#pragma once

#include <cstdint>
#include <span>

namespace vortan {

// The instrument's 256 programs; programs i and 128 + i share their song and gain.
inline constexpr int32_t kDemoProgramCount = 256;
inline constexpr int32_t kDemoSongCount = 128;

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
