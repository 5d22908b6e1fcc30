// Tick-to-time conversion for a standard MIDI file: the time division and all
// tempo changes, turned into seconds and exact sample positions.
#pragma once

#include <cstdint>
#include <vector>

namespace vortan::render {

// Microseconds per quarter note the file format assumes until a tempo event says otherwise (120 BPM).
constexpr uint32_t kDefaultMicrosecondsPerQuarter = 500000;

// How the file's header divides time: ticks per quarter note, or SMPTE frames.
struct TimeDivision {
    bool smpte = false;
    int ticksPerQuarter = 480;  // when !smpte
    int framesPerSecond = 0;    // when smpte: 24, 25, 29 (meaning 30000/1001) or 30
    int ticksPerFrame = 0;      // when smpte
};

struct TempoChange {
    uint64_t tick = 0;
    uint32_t microsecondsPerQuarter = kDefaultMicrosecondsPerQuarter;
};

// Times are kept as an exact rational (time units / unitsPerSecond) so sample
// positions do not drift over long files; doubles are only produced at the end.
class MidiTempoMap {
public:
    MidiTempoMap() : MidiTempoMap(TimeDivision{}, {}) {}
    // `changes` in file order; changes at the same tick: the later one wins.
    // SMPTE divisions ignore tempo changes, as the file format says.
    MidiTempoMap(const TimeDivision& division, std::vector<TempoChange> changes);

    double secondsAt(uint64_t tick) const;
    // Nearest sample frame at `sampleRate` frames per second (rate > 0).
    int64_t sampleAt(uint64_t tick, int sampleRate) const;

private:
    using Wide = unsigned __int128;  // ticks (< 2^60) times tempo (< 2^24) times rate (< 2^20) fit easily

    struct Segment {
        uint64_t startTick;
        Wide startUnits;
        uint64_t unitsPerTick;
    };

    Wide unitsAt(uint64_t tick) const;

    std::vector<Segment> segments;
    uint64_t unitsPerSecond = 1;
};

}  // namespace vortan::render
