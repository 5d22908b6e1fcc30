// The numbers of the MIDI messages the instrument understands: status bytes,
// masks and controller numbers, named once for the engine, the MIDI intake,
// the demo player, the tools and the tests.
#pragma once

#include <cstdint>

namespace vortan::midi {

// Status bytes of the channel messages on channel 1; the low four bits carry
// the channel (0..15).
inline constexpr int kNoteOff = 0x80;
inline constexpr int kNoteOn = 0x90;  // velocity 0 means note-off
inline constexpr int kControlChange = 0xB0;
inline constexpr int kProgramChange = 0xC0;   // one data byte
inline constexpr int kChannelPressure = 0xD0;  // one data byte
inline constexpr int kPitchBend = 0xE0;        // data 1 the low seven bits, data 2 the high
// The kind of every system message (0xF0..0xFF), the first status that is not
// a channel message; 0xF0 itself starts a system exclusive message, which
// 0xF7 ends.
inline constexpr int kSystem = 0xF0;
inline constexpr int kEndOfExclusive = 0xF7;

// A status byte has its top bit set; data bytes never do.
inline constexpr int kStatusBit = 0x80;
// The message kind of a status byte, without its channel.
inline constexpr int kKindMask = 0xF0;
inline constexpr int kChannelMask = 0x0F;
inline constexpr int kDataMask = 0x7F;
inline constexpr int kDataMax = 127;

// Controller numbers (data 1 of a control change).
inline constexpr int kModulationWheel = 1;

}  // namespace vortan::midi

namespace vortan {

// One MIDI message as the engine keeps it: the sample offset at which it is
// due, its status byte and up to two data bytes (unused ones are 0).
struct MidiMessage {
    int32_t deltaFrames = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

}  // namespace vortan
