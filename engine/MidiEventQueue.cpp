// Intake side of the MIDI event ring: copies host events in, never overruns.
#include "engine/MidiEventQueue.h"

namespace vortan {

void MidiEventQueue::skipDispatched() {
    int read = readIndex_;
    if (entries_[read].deltaFrames != kDispatched) return;
    while (read != writeIndex_) {
        read = nextIndex(read);
        if (entries_[read].deltaFrames != kDispatched) break;
    }
    readIndex_ = read;
}

bool MidiEventQueue::push(const MidiMessage& message) {
    // Events released in the last sample of the previous block still occupy
    // the front of the ring; they are free space, not pending events.
    skipDispatched();
    if (pendingCount() >= kMaxPending) return false;
    MidiMessage& entry = entries_[writeIndex_];
    entry = message;
    if (entry.deltaFrames < 0) entry.deltaFrames = 0;
    writeIndex_ = nextIndex(writeIndex_);
    return true;
}

int32_t MidiEventQueue::quietCalls() const {
    int32_t quiet = kNothingDue;
    for (int i = readIndex_; i != writeIndex_; i = nextIndex(i)) {
        const int32_t delta = entries_[i].deltaFrames;
        if (delta != kDispatched && delta < quiet) quiet = delta;
    }
    return quiet;
}

void MidiEventQueue::countDown(int32_t calls) {
    for (int i = readIndex_; i != writeIndex_; i = nextIndex(i)) {
        MidiMessage& entry = entries_[i];
        if (entry.deltaFrames != kDispatched) entry.deltaFrames -= calls;
    }
}

void MidiEventQueue::limitCountdowns(int32_t lastFrame) {
    for (int i = readIndex_; i != writeIndex_; i = nextIndex(i))
        if (entries_[i].deltaFrames > lastFrame) entries_[i].deltaFrames = lastFrame;
}

}  // namespace vortan
