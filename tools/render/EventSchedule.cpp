// Placing MIDI messages on sample frames and splitting them into blocks.
#include "tools/render/EventSchedule.h"

#include <algorithm>

namespace vortan::render {

// Turns event ticks into sample frames through the song's tempo map, then deals them out block by
// block. BlockScheduler only views the schedule, so the schedule must outlive it and stay sorted
// by frame.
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
    // Reusing the buffer means the span from the previous call is no longer valid.
    block_.clear();
    const int64_t blockEnd = blockStart + blockFrames;
    while (next_ < events_.size() && events_[next_].frame < blockEnd) {
        // An event at frame 600 in a block starting at 512 gets delta 88.
        const int64_t delta = std::max<int64_t>(events_[next_].frame - blockStart, 0);
        block_.push_back({static_cast<int32_t>(delta), &events_[next_]});
        ++next_;
    }
    return block_;
}

}  // namespace vortan::render
