// MIDI intake: host events into the queue, and each message's effect on the
// keyboard, the controller windows and MIDI learning. Audio thread.
#include <cstring>

#include "core/LawMath.h"
#include "core/TarvexVst.h"

namespace vortan {

namespace {

constexpr int kStatusMask = 0xF0;
constexpr int kDataMask = 0x7F;
constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr int kControlChange = 0xB0;
constexpr int kPitchBend = 0xE0;
constexpr double kBendFineStep = 0.0078125;  // 1/128: the low byte's share of one coarse step
constexpr double kBendCentre = 64;
constexpr double kBendScale = 0.015625;      // 1/64: coarse steps to full bend
constexpr double kControllerMax = 127.0;
constexpr double kHalfWidth = 0.5;
constexpr double kFifthWidth = 0.2;
// Depth choices of controller slot s: 100 % at 1 + s, 50 % at 6 + s, 20 % at 11 + s.
constexpr int kFullDepthBase = 1;
constexpr int kHalfDepthBase = 6;
constexpr int kFifthDepthBase = 11;
constexpr int32_t kSlotDepthMask = 0x842;    // bits 1, 6 and 11
constexpr int kLearnThreshold = 20;          // a controller must move this far to be learned
constexpr int32_t kFirstControllerParameter = 140;

}  // namespace

int32_t TarvexVst::processEvents(const vst::HostEventList& events) {
    for (int32_t i = 0; i < events.count; ++i) {
        const void* event = events.events[i];
        if (event == nullptr) continue;
        int32_t type = 0;
        std::memcpy(&type, event, sizeof(type));  // every event starts with its type
        if (type != MidiEventQueue::kMidiEventType) continue;
        MidiEventRecord record;
        std::memcpy(static_cast<void*>(&record), event, sizeof(MidiEventRecord));
        synth->eventQueue.push(record);
    }
    return 1;
}

void TarvexVst::dispatchMidi(int status, int data1, int data2) {
    Keyboard& keyboard = synth->keyboard;
    switch (status & kStatusMask) {
        case kNoteOff: keyboard.noteOff(data1 & kDataMask); break;
        case kNoteOn:
            if ((data2 & kDataMask) == 0)
                keyboard.noteOff(data1 & kDataMask);
            else
                keyboard.noteOn(data1 & kDataMask, data2 & kDataMask);
            break;
        case kControlChange: controlChange(data1 & kDataMask, data2 & kDataMask); break;
        case kPitchBend:
            keyboard.setBendTarget(((data1 & kDataMask) * kBendFineStep + (data2 & kDataMask) - kBendCentre) *
                                   kBendScale * keyboard.bendRange());
            break;
        default: break;
    }
}

void TarvexVst::controlChange(int number, int value) {
    if (learnTarget != -1) {
        learnController(number, value);
        return;
    }
    for (int s = 0; s < kControllerSlots; ++s) {
        if (controllerNumber[s] != number) continue;
        controllerOffset[kFullDepthBase + s] = value / kControllerMax;
        controllerOffset[kHalfDepthBase + s] = value * kHalfWidth / kControllerMax;
        controllerOffset[kFifthDepthBase + s] = value * kFifthWidth / kControllerMax;
        applyControllerWindows(kSlotDepthMask << s);
    }
}

void TarvexVst::learnController(int number, int value) {
    if (number != learnCandidate) {
        learnCandidate = number;
        learnCandidateValue = value;
        return;
    }
    const int distance = value - learnCandidateValue;
    if (distance <= kLearnThreshold && -distance <= kLearnThreshold) return;
    // Only the four assignable slots can be learned; the wheel is fixed.
    const int32_t slot = learnTarget;
    if (slot >= 1 && slot < kControllerSlots) {
        ParameterX& d = *parameter(kFirstControllerParameter + slot - 1);
        d.setChoiceFromEditor(number);
        // This is the audio side: the slot answers the learned number from
        // the next message on, not only from the next block.
        d.applyHostChange();
    }
    learnTarget = -1;
}

void TarvexVst::resetControllers() {
    synth->keyboard.setBendTarget(0);
    releaseControllerWindows();
}

}  // namespace vortan
