// The built-in demo songs and their output gains, by program number. The
// values live in DemoSongData.cpp, which tools/demo-songs writes into the
// build tree from the scores in demo/songs.
#pragma once

#include <array>

#include "demo/DemoSong.h"

namespace vortan {

extern const std::array<DemoSong, kDemoProgramCount> kDemoSongs;
extern const std::array<double, kDemoProgramCount> kDemoGains;

}  // namespace vortan
