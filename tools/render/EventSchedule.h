// Placing a song's MIDI messages on sample frames and handing them out block
// by block with their offsets inside each block.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/render/MidiFile.h"

namespace vortan::render {

struct ScheduledEvent {
    int64_t frame = 0;  // from the start of the render
    uint8_t size = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

// A song's events at `sampleRate`, in the song's order (frames never decrease).
std::vector<ScheduledEvent> scheduleEvents(const MidiSong& song, int sampleRate);

struct BlockEvent {
    int32_t deltaFrames = 0;  // 0 .. blockFrames - 1
    const ScheduledEvent* event = nullptr;
};

// Walks the schedule once, front to back; blocks must be asked for in order.
class BlockScheduler {
public:
    explicit BlockScheduler(std::span<const ScheduledEvent> events) : events_(events) {}

    // The events that fall in [blockStart, blockStart + blockFrames). Events
    // before blockStart that were never asked for arrive at delta 0, so none is lost.
    std::span<const BlockEvent> eventsInBlock(int64_t blockStart, int32_t blockFrames);

private:
    std::span<const ScheduledEvent> events_;
    std::size_t next_ = 0;
    std::vector<BlockEvent> block_;
};

}  // namespace vortan::render
