// Placing MIDI messages on sample frames and splitting them into blocks.
#include "tools/render/EventSchedule.h"

#include <algorithm>

namespace vortan::render {

std::vector<ScheduledEvent> scheduleEvents(const MidiSong& song, int sampleRate) {
    std::vector<ScheduledEvent> scheduled;
    scheduled.reserve(song.events.size());
    for (const MidiEvent& event : song.events) {
        ScheduledEvent out;
        out.frame = song.tempoMap.sampleAt(event.tick, sampleRate);
        out.size = event.size;
        std::copy(event.bytes, event.bytes + 3, out.bytes);
        scheduled.push_back(out);
    }
    return scheduled;
}

std::span<const BlockEvent> BlockScheduler::eventsInBlock(int64_t blockStart, int32_t blockFrames) {
    block.clear();
    const int64_t blockEnd = blockStart + blockFrames;
    while (next < events.size() && events[next].frame < blockEnd) {
        const int64_t delta = std::max<int64_t>(events[next].frame - blockStart, 0);
        block.push_back({static_cast<int32_t>(delta), &events[next]});
        ++next;
    }
    return block;
}

}  // namespace vortan::render
