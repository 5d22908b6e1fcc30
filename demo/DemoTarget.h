// What the demo player plays on: the instrument's MIDI dispatcher, its note
// and controller resets, and its output gain.
#pragma once

namespace vortan {

// Implemented by the plug-in object. The player calls every operation from
// its demoTick, that is on the audio thread inside the render loop, never
// from the thread that pressed a button.
class DemoTarget {
public:
    // One MIDI message: status with the channel bits clear, two data bytes
    // (the second is 0 for one-byte messages).
    virtual void dispatchMidi(int status, int data1, int data2) = 0;
    // Releases every key, 0 to 127 in ascending order.
    virtual void allNotesOff() = 0;
    // Bend back to 0 and every parameter released from its MIDI controller.
    virtual void resetControllers() = 0;
    // The final gain of the whole instrument: the song's gain while a demo
    // plays, 1.0 otherwise.
    virtual void setOutputGain(double gain) = 0;

protected:
    ~DemoTarget() = default;
};

}  // namespace vortan
