// What the parameter descriptors and their laws reach above them: the object
// that owns the descriptors (the plug-in object) implements this.
#pragma once

#include <cstdint>

#include "core/ProgramRecord.h"

namespace vortan {

class ParameterX;
class SynthEngine;

constexpr int32_t kControllerSlots = 5;  // the modulation wheel and four assignable controllers

// Threads as the calls say; the owner keeps every crossing between threads.
class ParameterOwner : public ProgramOwner {
public:
    // The program that is playing and edited. Any thread writes its numbers.
    virtual ProgramRecord& currentRecord() = 0;
    // The descriptor of a host parameter index, or null outside 0..143.
    virtual const ParameterX* parameter(int32_t index) const = 0;
    // Host side: a descriptor has raised its pending flag.
    virtual void noteParameterPending() = 0;
    // User-interface thread: an editor change reported to the host as automation.
    virtual void automateParameter(int32_t index, float value) = 0;

    // Audio side, or construction.
    virtual SynthEngine& engine() = 0;
    // The sample rate the laws compute with, in Hz.
    virtual double sampleRateHz() const = 0;
    // d has begun a glide; the owner steps it every sample until it rests.
    virtual void noteGliding(ParameterX& d) = 0;
    // d's engine half has moved away from what the last program switch gave
    // it (a host change, a glide, a controller window).
    virtual void noteLeftProgramValue(const ParameterX& d) = 0;
    // Controller slot (1..4) answers MIDI controller number from now on.
    virtual void setControllerNumber(int32_t slot, int32_t number) = 0;

protected:
    ~ParameterOwner() = default;
};

}  // namespace vortan
