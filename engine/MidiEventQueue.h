// The fixed ring of MIDI events between the host's event call and the render
// loop: each event is released at the exact sample of the block it was stamped with.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "engine/MidiMessage.h"

namespace vortan {

// The host's event call (push) and the render loop (dispatchPending) run one
// after the other on the audio thread, so the indexes need no
// synchronisation. Allocates nothing; the ring lives inside the object.
class MidiEventQueue {
public:
    // Room for a burst of several thousand events in one event call (a
    // sequencer's chord stacks, a dense controller sweep and their note-offs).
    static constexpr int kCapacity = 4096;
    // One slot stays free so that a full ring is never mistaken for an empty one.
    static constexpr int kMaxPending = kCapacity - 1;
    // A countdown of -1 marks an entry as dispatched.
    static constexpr int32_t kDispatched = -1;

    // Copies a message into the ring. When kMaxPending messages are already
    // waiting, the new one is dropped so that nothing already queued is lost
    // or overwritten. A negative sample offset is played at sample 0: left as
    // it is it would never count down to 0 and would hold up every later
    // message. Returns whether the message was queued.
    bool push(const MidiMessage& message);

    // Once per sample: releases every event whose countdown has reached 0, in
    // arrival order, by calling dispatch(status, data1, data2) with the byte
    // values 0..255, and counts the others down by one. Events stamped with
    // delta frames k are released in the k-th call after they were pushed
    // (counting from 0).
    template <typename F>
    void dispatchPending(F&& dispatch);

    // How many calls of dispatchPending() from the next one on would release
    // nothing; kNothingDue when no event waits.
    static constexpr int32_t kNothingDue = std::numeric_limits<int32_t>::max();
    int32_t quietCalls() const;
    // Does what `calls` calls of dispatchPending() do when they release
    // nothing: counts every waiting event down. calls <= quietCalls().
    void countDown(int32_t calls);

    // At the start of a block of lastFrame + 1 samples: every waiting event
    // whose countdown reaches beyond the block's last frame is due in that
    // frame instead. An event stamped far beyond its block (INT_MAX) would
    // otherwise hold up the ring behind it for hours.
    void limitCountdowns(int32_t lastFrame);

    // Entries between the read and the write index, including dispatched
    // entries that have not been passed over yet.
    int pendingCount() const { return (writeIndex_ - readIndex_ + kCapacity) % kCapacity; }

private:
    static int nextIndex(int index) { return (index + 1) % kCapacity; }
    // Moves the read index past the dispatched entries at the front of the ring.
    void skipDispatched();

    std::array<MidiMessage, kCapacity> entries_{};
    int readIndex_ = 0;   // first entry not yet known to be consumed
    int writeIndex_ = 0;  // next entry to fill
};

template <typename F>
void MidiEventQueue::dispatchPending(F&& dispatch) {
    skipDispatched();
    const int write = writeIndex_;
    for (int i = readIndex_; i != write; i = nextIndex(i)) {
        MidiMessage& entry = entries_[i];
        if (entry.deltaFrames == kDispatched) continue;
        if (entry.deltaFrames > 0) {
            --entry.deltaFrames;
            continue;
        }
        dispatch(static_cast<int>(entry.status), static_cast<int>(entry.data1), static_cast<int>(entry.data2));
        entry.deltaFrames = kDispatched;
    }
}

}  // namespace vortan
