// Standard MIDI file writing: chunks, variable-length numbers, meta events.
#include "tools/midi-examples/MidiWriter.h"

#include <algorithm>

#include "engine/MidiMessage.h"

namespace vortan::examples {

namespace {

using midi::kNoteOn;
using midi::kNoteOff;
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kSysEx = midi::kSystem;  // also the first status that is not a channel message

// Seven bits per byte, most significant group first, with the top bit set on each byte but the
// last. Groups are collected from the low end and written out backwards: 480 splits into 0x60 and
// 0x03 and comes out as 83 60. Zero still gives one byte, and five groups hold 35 bits, enough for
// a uint32_t.
void appendVariableLength(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (count > 1) out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

// Bits above the requested bytes are dropped: 500000 in 3 bytes is 07 A1 20.
void appendBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// id needs at least four characters. The length counts data alone, without the eight bytes of id
// and length.
void appendChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
    out.insert(out.end(), id, id + 4);
    appendBigEndian(out, static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

// bytes must begin with a status byte, since chunk() reads the first one to decide on running
// status.
void MidiTrackWriter::message(uint32_t tick, std::initializer_list<uint8_t> bytes) { events.push_back({tick, bytes}); }

void MidiTrackWriter::note(uint32_t tick, uint32_t length, int channel, int key, int velocity) {
    const auto ch = static_cast<uint8_t>(channel & midi::kChannelMask);
    message(tick, {static_cast<uint8_t>(kNoteOn | ch), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
    message(tick + length, {static_cast<uint8_t>(kNoteOff | ch), static_cast<uint8_t>(key), 64});
}

void MidiTrackWriter::tempo(uint32_t tick, uint32_t microsecondsPerQuarter) {
    std::vector<uint8_t> bytes = {kMeta, kMetaTempo, 3};
    appendBigEndian(bytes, microsecondsPerQuarter, 3);
    events.push_back({tick, bytes});
}

void MidiTrackWriter::text(uint32_t tick, uint8_t metaType, const std::string& text) {
    std::vector<uint8_t> bytes = {kMeta, metaType};
    appendVariableLength(bytes, static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    events.push_back({tick, bytes});
}

// Nothing is appended to the payload, so the closing F7 has to be its last byte.
void MidiTrackWriter::sysEx(uint32_t tick, std::initializer_list<uint8_t> payload) {
    std::vector<uint8_t> bytes = {kSysEx};
    appendVariableLength(bytes, static_cast<uint32_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    events.push_back({tick, bytes});
}

std::vector<uint8_t> MidiTrackWriter::chunk() const {
    std::vector<Event> sorted = events;
    // Stability matters where ticks tie: when a key is struck again at the tick its last note
    // ends, a note-off added earlier stays ahead of the new note-on instead of cutting it off.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
    std::vector<uint8_t> data;
    uint32_t now = 0;
    uint8_t runningStatus = 0;
    for (const Event& event : sorted) {
        appendVariableLength(data, event.tick - now);
        now = event.tick;
        const uint8_t status = event.bytes.front();
        const bool channelMessage = status < kSysEx;
        auto first = event.bytes.begin();
        // After 90 3C 64, a second note-on at the same tick is written as 00 40 64: delta, key,
        // velocity.
        if (channelMessage && status == runningStatus) ++first;
        // Meta and sysex events cancel running status.
        runningStatus = channelMessage ? status : 0;
        data.insert(data.end(), first, event.bytes.end());
    }
    // End of track falls on the last event's tick; a track without events becomes 00 FF 2F 00.
    appendVariableLength(data, 0);
    data.insert(data.end(), {kMeta, kMetaEndOfTrack, 0});
    return data;
}

std::vector<uint8_t> midiFile(int format, int ticksPerQuarter, const std::vector<MidiTrackWriter>& tracks) {
    std::vector<uint8_t> header;
    appendBigEndian(header, static_cast<uint32_t>(format), 2);
    appendBigEndian(header, static_cast<uint32_t>(tracks.size()), 2);
    appendBigEndian(header, static_cast<uint32_t>(ticksPerQuarter), 2);
    std::vector<uint8_t> file;
    appendChunk(file, "MThd", header);
    for (const MidiTrackWriter& track : tracks) appendChunk(file, "MTrk", track.chunk());
    return file;
}

}  // namespace vortan::examples
