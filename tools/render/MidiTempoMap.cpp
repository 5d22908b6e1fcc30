// Tick-to-time conversion for standard MIDI files.
#include "tools/render/MidiTempoMap.h"

#include <algorithm>
#include <limits>

namespace vortan::render {

namespace {

constexpr uint64_t kMicrosecondsPerSecond = 1000000;
// SMPTE code -29 stands for 29.97 drop-frame, i.e. 30000/1001 frames per second.
constexpr int kDropFrameCode = 29;
constexpr uint64_t kDropFrameNumerator = 30000;
constexpr uint64_t kDropFrameDenominator = 1001;

}  // namespace

MidiTempoMap::MidiTempoMap(const TimeDivision& division, std::vector<TempoChange> changes) {
    if (division.smpte) {
        // Each tick lasts 1 / (fps * ticksPerFrame) seconds; for 29.97 every tick counts 1001 units.
        const auto ticksPerFrame = static_cast<uint64_t>(std::max(division.ticksPerFrame, 1));
        if (division.framesPerSecond == kDropFrameCode) {
            unitsPerSecond = kDropFrameNumerator * ticksPerFrame;
            segments.push_back({0, 0, kDropFrameDenominator});
        } else {
            unitsPerSecond = static_cast<uint64_t>(std::max(division.framesPerSecond, 1)) * ticksPerFrame;
            segments.push_back({0, 0, 1});
        }
        return;
    }
    // A quarter note of tempo T microseconds lasts T units when a second is
    // ticksPerQuarter * 10^6 units, so each tick adds T units.
    unitsPerSecond = static_cast<uint64_t>(std::max(division.ticksPerQuarter, 1)) * kMicrosecondsPerSecond;
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    segments.push_back({0, 0, kDefaultMicrosecondsPerQuarter});
    for (const TempoChange& change : changes) {
        Segment& last = segments.back();
        if (change.tick == last.startTick) {
            last.unitsPerTick = change.microsecondsPerQuarter;
            continue;
        }
        const Wide start = last.startUnits + static_cast<Wide>(change.tick - last.startTick) * last.unitsPerTick;
        segments.push_back({change.tick, start, change.microsecondsPerQuarter});
    }
}

MidiTempoMap::Wide MidiTempoMap::unitsAt(uint64_t tick) const {
    auto after = std::upper_bound(segments.begin(), segments.end(), tick,
                                  [](uint64_t t, const Segment& s) { return t < s.startTick; });
    const Segment& segment = *(after - 1);  // the first segment starts at tick 0
    return segment.startUnits + static_cast<Wide>(tick - segment.startTick) * segment.unitsPerTick;
}

double MidiTempoMap::secondsAt(uint64_t tick) const {
    return static_cast<double>(static_cast<long double>(unitsAt(tick)) / static_cast<long double>(unitsPerSecond));
}

int64_t MidiTempoMap::sampleAt(uint64_t tick, int sampleRate) const {
    const Wide scaled = unitsAt(tick) * static_cast<Wide>(std::max(sampleRate, 1));
    const Wide frames = (scaled + unitsPerSecond / 2) / unitsPerSecond;
    // Callers refuse long files by their length in seconds first; saturate rather than wrap regardless.
    constexpr auto kLargest = static_cast<Wide>(std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(std::min(frames, kLargest));
}

}  // namespace vortan::render
