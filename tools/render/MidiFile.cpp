// Standard MIDI file reader: every length and count is checked against the
// bytes actually present, so damaged files end in a MidiFileError.
#include "tools/render/MidiFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/MidiMessage.h"

namespace vortan::render {

namespace {

// Parses a standard MIDI file held in memory into one list of channel messages plus a tempo map.
// readMidiFile reads the header chunk, then walks the chunks with one ByteReader and gives each
// track chunk to readTrack through a second reader limited to that chunk. The tracks append to the
// same song, so their events and tempo changes are sorted by tick only after the last track, and
// the tempo map is built from the sorted changes. Damage is reported through ByteReader::fail,
// which adds the range and the byte offset to the message.
constexpr int kChunkHeaderBytes = 8;
constexpr uint32_t kMinHeaderLength = 6;
constexpr int kMaxVariableLengthBytes = 4;  // values below 2^28
constexpr uint8_t kStatusBit = midi::kStatusBit;  // also the continuation bit of variable-length numbers
constexpr uint8_t kSysEx = midi::kSystem;
constexpr uint8_t kSysExEscape = midi::kEndOfExclusive;  // in a file: a raw message follows
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint32_t kTempoLength = 3;
constexpr uint16_t kSmpteDivisionBit = 0x8000;

std::string hex(std::size_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%zx", value);
    return text;
}

// Reads big-endian numbers and MIDI variable-length numbers from [begin, end)
// of the file, reporting the file offset of any damage.
class ByteReader {
public:
    // `where` names the range in messages ("file", "track 2"); `unit` is what ends at `end`.
    ByteReader(std::span<const uint8_t> file, std::size_t begin, std::size_t end, std::string where, const char* unit)
        : file_(file), position_(begin), end_(end), where_(std::move(where)), unit_(unit) {}

    bool atEnd() const { return position_ >= end_; }
    // Does not wrap below zero, because the reading methods check the bounds before they move
    // position_ and so never pass end_.
    std::size_t remaining() const { return end_ - position_; }
    std::size_t offset() const { return position_; }

    [[noreturn]] void fail(const std::string& why) const {
        throw MidiFileError(where_ + ", byte " + hex(position_) + ": " + why);
    }

    uint8_t byte(const char* what) {
        if (atEnd()) fail(std::string("the ") + unit_ + " ends inside " + what);
        return file_[position_++];
    }

    // Checks the whole number before reading, so on failure the reported offset is that of its
    // first byte. With count at most 4 the value fits 32 bits.
    uint32_t bigEndian(int count, const char* what) {
        if (remaining() < static_cast<std::size_t>(count)) fail(std::string("the ") + unit_ + " ends inside " + what);
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 8) | file_[position_++];
        return value;
    }

    // Each byte gives seven bits, highest first, and a clear top bit marks the last one. For 0x81
    // 0x48 the value is 1 after the first byte, then 1 * 128 + 72 = 200. A fourth byte that still
    // has its top bit set ends in fail.
    uint32_t variableLength(const char* what) {
        uint32_t value = 0;
        for (int i = 0; i < kMaxVariableLengthBytes; ++i) {
            const uint8_t b = byte(what);
            value = (value << 7) | (b & 0x7F);
            if ((b & kStatusBit) == 0) return value;
        }
        fail(std::string(what) + " is longer than four bytes");
    }

    // Compares count with what is left instead of adding it to the position, so a huge length
    // cannot overflow the test.
    void skip(uint32_t count, const char* what) {
        if (count > remaining()) fail(std::string(what) + " of " + std::to_string(count) + " bytes runs past the end");
        position_ += count;
    }

private:
    std::span<const uint8_t> file_;
    std::size_t position_;
    std::size_t end_;
    std::string where_;
    const char* unit_;
};

// Expects a channel status, 0x80 to 0xEF. Program change and channel pressure carry one data byte,
// the other kinds two.
int dataByteCount(uint8_t status) {
    const int kind = status & midi::kKindMask;
    return kind == midi::kProgramChange || kind == midi::kChannelPressure ? 1 : 2;
}

// Appends to song in file order with ticks counted from the start of this track. It returns at the
// end-of-track event or, when there is none, at the end of the chunk, so a missing end marker is
// accepted.
void readTrack(ByteReader& in, int track, MidiSong& song) {
    uint64_t tick = 0;
    // Zero means that no status is in force; it cannot clash with a real one, since status bytes
    // have the top bit set.
    uint8_t runningStatus = 0;
    while (!in.atEnd()) {
        tick += in.variableLength("a delta time");
        const uint8_t lead = in.byte("an event");
        if (lead == kMeta) {
            runningStatus = 0;  // meta and sysex events cancel running status
            const uint8_t type = in.byte("a meta event");
            const uint32_t length = in.variableLength("a meta event length");
            if (type == kMetaEndOfTrack) {
                in.skip(length, "an end-of-track event");
                return;  // anything after it is not part of the track
            }
            if (type == kMetaTempo) {
                if (length != kTempoLength) in.fail("tempo event of length " + std::to_string(length) + ", not 3");
                const uint32_t tempo = in.bigEndian(kTempoLength, "a tempo event");
                // A zero tempo would give the following ticks no duration and pile their events
                // onto one moment.
                if (tempo == 0) in.fail("tempo of zero microseconds per quarter note");
                song.tempoChanges.push_back({tick, tempo});
                continue;
            }
            in.skip(length, "a meta event");
            continue;
        }
        // Both kinds store a length after the lead byte, so they can be stepped over unread. Their
        // delta time has already been added to tick, which keeps later events in place.
        if (lead == kSysEx || lead == kSysExEscape) {
            runningStatus = 0;
            in.skip(in.variableLength("a sysex length"), "a sysex event");
            continue;
        }
        if (lead > kSysEx) in.fail("status byte " + hex(lead) + " does not belong in a MIDI file");

        MidiEvent event;
        event.tick = tick;
        event.track = track;
        // Index of the next data byte to fill. It starts at 1 because the status takes slot 0, and
        // at 2 when running status has already supplied the first data byte.
        int next = 1;
        if (lead & kStatusBit) {
            runningStatus = lead;
        } else {
            // Running status: `lead` is already the first data byte of a repeated message.
            if (runningStatus == 0) in.fail("running status without a previous status byte");
            event.bytes[next++] = lead;
        }
        event.bytes[0] = runningStatus;
        event.size = static_cast<uint8_t>(1 + dataByteCount(runningStatus));
        for (; next < event.size; ++next) {
            const uint8_t data = in.byte("a channel message");
            // Without this test a truncated message would swallow the next event's status, and the
            // rest of the track would be read out of step.
            if (data & kStatusBit) in.fail("data byte expected, found status byte " + hex(data));
            event.bytes[next] = data;
        }
        song.events.push_back(event);
    }
}

struct ChunkHeader {
    uint32_t id = 0;
    uint32_t length = 0;
    std::size_t dataOffset = 0;
};

// Packs the four letters the way bigEndian reads them, so "MTrk" becomes 0x4D54726B. The array
// length of 5 counts the terminating zero and rejects names of another length at compile time.
constexpr uint32_t chunkId(const char (&name)[5]) {
    return (static_cast<uint32_t>(name[0]) << 24) | (static_cast<uint32_t>(name[1]) << 16) |
           (static_cast<uint32_t>(name[2]) << 8) | static_cast<uint32_t>(name[3]);
}

// Leaves the reader at the first data byte. The length check guarantees that dataOffset + length
// stays within the file, which readMidiFile relies on when it makes the reader for a track.
ChunkHeader readChunkHeader(ByteReader& in) {
    ChunkHeader chunk;
    chunk.id = in.bigEndian(4, "a chunk header");
    chunk.length = in.bigEndian(4, "a chunk header");
    chunk.dataOffset = in.offset();
    if (chunk.length > in.remaining()) {
        in.fail("chunk claims " + std::to_string(chunk.length) + " bytes but only " + std::to_string(in.remaining()) +
                " remain");
    }
    return chunk;
}

TimeDivision readDivision(uint16_t raw, ByteReader& in) {
    TimeDivision division;
    if (raw & kSmpteDivisionBit) {
        division.smpte = true;
        // The high byte is the negated frame rate in two's complement: 0xE728 gives 0xE7 = -25, so
        // 25 frames per second, and 0x28 = 40 ticks per frame.
        division.framesPerSecond = -static_cast<int8_t>(raw >> 8);
        division.ticksPerFrame = raw & 0xFF;
        const int fps = division.framesPerSecond;
        if (fps != 24 && fps != 25 && fps != 29 && fps != 30) {
            in.fail("SMPTE division with " + std::to_string(fps) + " frames per second");
        }
        if (division.ticksPerFrame == 0) in.fail("SMPTE division with zero ticks per frame");
    } else {
        division.ticksPerQuarter = raw;
        if (raw == 0) in.fail("time division of zero ticks per quarter note");
    }
    return division;
}

}  // namespace

// The last element is the latest one only because readMidiFile has sorted the events by tick.
double MidiSong::lastEventSeconds() const { return events.empty() ? 0.0 : tempoMap.secondsAt(events.back().tick); }

MidiSong readMidiFile(std::span<const uint8_t> bytes) {
    constexpr std::size_t kIdBytes = 4;
    if (bytes.size() < kIdBytes || !std::equal(bytes.begin(), bytes.begin() + kIdBytes, "MThd")) {
        throw MidiFileError("not a standard MIDI file: it does not start with an MThd chunk");
    }
    ByteReader file(bytes, 0, bytes.size(), "file", "file");
    const ChunkHeader header = readChunkHeader(file);
    if (header.length < kMinHeaderLength) file.fail("header chunk of " + std::to_string(header.length) + " bytes");

    MidiSong song;
    song.format = static_cast<int>(file.bigEndian(2, "the header"));
    song.trackCount = static_cast<int>(file.bigEndian(2, "the header"));
    song.division = readDivision(static_cast<uint16_t>(file.bigEndian(2, "the header")), file);
    // A header may be longer than the six bytes used here; the surplus must be passed to reach the
    // next chunk.
    file.skip(header.length - kMinHeaderLength, "the rest of the header");

    if (song.format == 2) file.fail("format 2 (independent sequences) is not supported");
    if (song.format > 2) file.fail("unknown format " + std::to_string(song.format));
    if (song.trackCount == 0) file.fail("the file declares no tracks");
    if (song.format == 0 && song.trackCount != 1) {
        file.fail("format 0 file declares " + std::to_string(song.trackCount) + " tracks instead of 1");
    }
    // Every track needs at least a chunk header, which bounds any honest count.
    if (static_cast<std::size_t>(song.trackCount) * kChunkHeaderBytes > file.remaining()) {
        file.fail("the file declares " + std::to_string(song.trackCount) + " tracks but has room for " +
                  std::to_string(file.remaining() / kChunkHeaderBytes));
    }

    int track = 0;
    // Only MTrk chunks advance the count. Whatever follows the last declared track is left unread.
    while (track < song.trackCount) {
        if (file.atEnd()) {
            throw MidiFileError("the file declares " + std::to_string(song.trackCount) + " tracks but holds only " +
                                std::to_string(track));
        }
        const ChunkHeader chunk = readChunkHeader(file);
        // Chunks of other kinds are allowed and skipped.
        if (chunk.id == chunkId("MTrk")) {
            ByteReader in(bytes, chunk.dataOffset, chunk.dataOffset + chunk.length, "track " + std::to_string(track),
                          "track");
            readTrack(in, track, song);
            ++track;
        }
        // The track was read through its own reader, so this one still stands at the start of the
        // chunk's data. Skipping the full length finds the next chunk even when readTrack stopped
        // early.
        file.skip(chunk.length, "a chunk");
    }

    auto byTime = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    // Stable: equal ticks keep track order, then file order within the track.
    std::stable_sort(song.events.begin(), song.events.end(), byTime);
    // Stability matters here too: the tempo map lets the last change at a tick win, which is then
    // the one from the later track.
    std::stable_sort(song.tempoChanges.begin(), song.tempoChanges.end(), byTime);
    song.tempoMap = MidiTempoMap(song.division, song.tempoChanges);
    return song;
}

MidiSong readMidiFile(const std::string& path) {
    std::error_code status;
    // A folder gives false without an error code, which is why there is a second wording.
    if (!std::filesystem::is_regular_file(path, status)) {
        throw MidiFileError(path + ": " + (status ? status.message() : std::string("not a regular file")));
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw MidiFileError(path + ": " + std::strerror(errno));
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    if (size < 0) throw MidiFileError(path + ": cannot determine the file size");
    if (static_cast<std::size_t>(size) > kMaxMidiFileBytes) {
        throw MidiFileError(path + ": " + std::to_string(size) + " bytes is larger than the limit of " +
                            std::to_string(kMaxMidiFileBytes));
    }
    stream.seekg(0);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), size)) throw MidiFileError(path + ": read error");
    // The inner reader knows only offsets, so the path is put in front of its message here.
    try {
        return readMidiFile(bytes);
    } catch (const MidiFileError& error) {
        throw MidiFileError(path + ": " + error.what());
    }
}

}  // namespace vortan::render
