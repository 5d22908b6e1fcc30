// Building standard MIDI files in memory, for the example songs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vortan::examples {

// One track's events; times are absolute ticks, written as deltas in the order added.
class MidiTrackWriter {
public:
    void message(uint32_t tick, std::initializer_list<uint8_t> bytes);
    void note(uint32_t tick, uint32_t length, int channel, int key, int velocity);
    void tempo(uint32_t tick, uint32_t microsecondsPerQuarter);
    void text(uint32_t tick, uint8_t metaType, const std::string& text);
    void sysEx(uint32_t tick, std::initializer_list<uint8_t> payload);  // without the leading F0

    // Sorted by tick (stable), with an end-of-track event after the last one.
    // A channel message repeating the previous one's status is written with
    // running status, as most sequencers do.
    std::vector<uint8_t> chunk() const;

private:
    struct Event {
        uint32_t tick;
        std::vector<uint8_t> bytes;
    };
    std::vector<Event> events;
};

std::vector<uint8_t> midiFile(int format, int ticksPerQuarter, const std::vector<MidiTrackWriter>& tracks);

}  // namespace vortan::examples
