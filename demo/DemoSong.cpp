// The built-in song book: the compiled songs and gains of demo/songs.
#include "demo/DemoSong.h"

#include "demo/data/DemoSongData.h"

namespace vortan {

DemoSongBook builtInDemoSongs() { return DemoSongBook{kDemoSongs, kDemoGains}; }

}  // namespace vortan
