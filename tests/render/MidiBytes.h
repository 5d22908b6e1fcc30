// Hand-assembled standard MIDI file bytes for the reader tests, written
// independently of the example writer so the two cannot share a mistake.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vortan::render::testing {

using Bytes = std::vector<uint8_t>;

inline void appendBigEndian(Bytes& out, uint32_t value, int count) {
    for (int shift = (count - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// "MThd", length 6, format, track count, division.
inline Bytes header(uint16_t format, uint16_t tracks, uint16_t division = 480) {
    Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    appendBigEndian(out, format, 2);
    appendBigEndian(out, tracks, 2);
    appendBigEndian(out, division, 2);
    return out;
}

// A chunk with the given id whose length field matches `body`.
inline Bytes chunk(const char (&id)[5], const Bytes& body) {
    Bytes out(id, id + 4);
    appendBigEndian(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes track(const Bytes& body) { return chunk("MTrk", body); }

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

constexpr uint8_t kEndOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};

// Track body followed by a proper end-of-track event.
inline Bytes ended(Bytes body) {
    body.insert(body.end(), std::begin(kEndOfTrack), std::end(kEndOfTrack));
    return body;
}

inline Bytes format0(const Bytes& body, uint16_t division = 480) {
    return concat({header(0, 1, division), track(ended(body))});
}

}  // namespace vortan::render::testing
