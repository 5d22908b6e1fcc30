// The fixed ring of MIDI events between the host's event call and the render
// loop: each event is released at the exact sample of the block it was stamped with.
#pragma once

#include <array>
#include <cstdint>

namespace vortan {

// The engine's copy of a host MIDI event, laid out field for field like the
// VST 2.4 MIDI event so that the host layer can copy a record whole.
struct MidiEventRecord {
    int32_t type = 0;
    int32_t byteSize = 0;
    int32_t deltaFrames = 0;  // sample offset in the block; the queue's countdown
    int32_t flags = 0;
    int32_t noteLength = 0;
    int32_t noteOffset = 0;
    char midiData[4] = {0, 0, 0, 0};  // status, data 1, data 2, pad
    char detune = 0;
    char noteOffVelocity = 0;
    char reserved1 = 0;
    char reserved2 = 0;

    // A three-byte channel message due deltaFrames samples into the block.
    static MidiEventRecord channelMessage(int32_t deltaFrames, int status, int data1, int data2);
};
static_assert(sizeof(MidiEventRecord) == 32, "MidiEventRecord must match the host's 32-byte MIDI event");

// Audio thread only: the host's event call (push) and the render loop
// (dispatchPending) both run there, one after the other, so the indexes need
// no synchronisation. Allocates nothing; the ring lives inside the object.
class MidiEventQueue {
public:
    static constexpr int kCapacity = 512;
    // One slot stays free so that a full ring is never mistaken for an empty one.
    static constexpr int kMaxPending = kCapacity - 1;
    static constexpr int32_t kMidiEventType = 1;
    // A countdown of -1 marks an entry as dispatched.
    static constexpr int32_t kDispatched = -1;

    // Copies a host event into the ring. Events of other types than MIDI are
    // ignored. When kMaxPending events are already waiting, the new event is
    // dropped so that nothing already queued is lost or overwritten. A negative
    // sample offset is played at sample 0: left as it is it would never count
    // down to 0 and would hold up every later event. Returns whether the event
    // was queued.
    bool push(const MidiEventRecord& event);

    // Once per sample: releases every event whose countdown has reached 0, in
    // arrival order, by calling dispatch(status, data1, data2) with the byte
    // values 0..255, and counts the others down by one. Events stamped with
    // delta frames k are released in the k-th call after they were pushed
    // (counting from 0).
    template <typename F>
    void dispatchPending(F&& dispatch);

    // Entries between the read and the write index, including dispatched
    // entries that have not been passed over yet.
    int pendingCount() const { return (writeIndex_ - readIndex_ + kCapacity) % kCapacity; }

private:
    static int nextIndex(int index) { return (index + 1) % kCapacity; }
    // Moves the read index past the dispatched entries at the front of the ring.
    void skipDispatched();

    std::array<MidiEventRecord, kCapacity> entries_{};
    int readIndex_ = 0;   // first entry not yet known to be consumed
    int writeIndex_ = 0;  // next entry to fill
};

template <typename F>
void MidiEventQueue::dispatchPending(F&& dispatch) {
    skipDispatched();
    const int write = writeIndex_;
    for (int i = readIndex_; i != write; i = nextIndex(i)) {
        MidiEventRecord& entry = entries_[i];
        if (entry.deltaFrames == kDispatched) continue;
        if (entry.deltaFrames > 0) {
            --entry.deltaFrames;
            continue;
        }
        dispatch(static_cast<int>(static_cast<uint8_t>(entry.midiData[0])),
                 static_cast<int>(static_cast<uint8_t>(entry.midiData[1])),
                 static_cast<int>(static_cast<uint8_t>(entry.midiData[2])));
        entry.deltaFrames = kDispatched;
    }
}

inline MidiEventRecord MidiEventRecord::channelMessage(int32_t deltaFrames, int status, int data1, int data2) {
    MidiEventRecord e;
    e.type = MidiEventQueue::kMidiEventType;
    e.byteSize = sizeof(MidiEventRecord);
    e.deltaFrames = deltaFrames;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
}

}  // namespace vortan
