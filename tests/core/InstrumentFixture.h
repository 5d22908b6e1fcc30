// A plug-in object set up to be played in tests: MIDI in through the event
// call, parameter changes settled, and readings of engine state.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "core/PluginFixture.h"
#include "core/vst/HostEvents.h"
#include "core/vst/VstAbi.h"
#include "engine/MidiMessage.h"

namespace vortan::test {

constexpr double kFs = 44100;

struct Midi {
    int32_t delta;
    int status;
    int data1;
    int data2;
};

// The event as a host hands it over.
inline vst::VstMidiEvent midiRecord(const Midi& m) { return vst::midiEvent(m.delta, m.status, m.data1, m.data2); }

// Host value that selects choice c of a choice parameter running 0..max.
inline float choiceValue(int32_t c, int32_t max) { return static_cast<float>(c) / static_cast<float>(max); }

// Index of the first sample that is not zero on either channel, or -1.
inline int firstSoundingSample(const std::vector<float>& left, const std::vector<float>& right) {
    for (size_t i = 0; i < left.size(); ++i)
        if (left[i] != 0.0f || right[i] != 0.0f) return static_cast<int>(i);
    return -1;
}

// Magnitude of the Hann-windowed spectrum of x[from, from + count) at hz.
inline double spectrumAt(const std::vector<float>& x, size_t from, size_t count, double hz, double fs = kFs) {
    double re = 0, im = 0;
    const double w = 2 * std::numbers::pi * hz / fs;
    for (size_t n = 0; n < count; ++n) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(n) / static_cast<double>(count));
        const double s = hann * x[from + n];
        re += s * std::cos(w * static_cast<double>(n));
        im -= s * std::sin(w * static_cast<double>(n));
    }
    return std::hypot(re, im);
}

// The strongest frequency between low and high Hz, searched in steps of step Hz.
inline double dominantFrequency(const std::vector<float>& x, size_t from, size_t count, double low, double high,
                                double step = 0.5, double fs = kFs) {
    double best = low, bestMagnitude = -1;
    for (double hz = low; hz <= high; hz += step) {
        const double m = spectrumAt(x, from, count, hz, fs);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = hz;
        }
    }
    return best;
}

// The frequency of MIDI key k (key 69 = 440 Hz).
inline double keyFrequency(double key) { return 8.175798916 * std::pow(2.0, key / 12); }

class InstrumentTest : public PluginObjectTest {
protected:
    // Program 0 holds the record defaults, whatever the factory bank has there.
    void SetUp() override {
        ProgramRecord defaults;
        defaults.owner = plugin.get();
        plugin->working()[0] = defaults;
        plugin->setProgram(0);
        passResetBlock();
    }

    SynthEngine& engine() { return plugin->engine(); }
    Voice& voice(int index) { return engine().pool.voice(index); }
    const NoteState& note(int index) { return engine().keyboard.noteState(index); }
    bool isActive(int index) {
        for (const Voice* v = engine().pool.activeHead(); v != nullptr; v = v->nextActive)
            if (v->index == index) return true;
        return false;
    }

    // Hands the events to the plug-in as the host's event call does.
    void send(std::initializer_list<Midi> messages) {
        std::vector<vst::VstMidiEvent> records;
        for (const Midi& m : messages) records.push_back(midiRecord(m));
        send(records);
    }
    void send(const std::vector<vst::VstMidiEvent>& records) {
        EXPECT_EQ(plugin->processEvents(vst::HostEventRecords(records).list()), 1);
    }

    // Host changes of continuous parameters glide for 20000 samples; this
    // renders until every glide started so far has ended on its target.
    void renderThroughGlide() { render(kGlideSamples); }

    // Makes every host change take effect at once: switching to the current
    // program applies its edited record whole, without glides, and the reset
    // block that follows passes.
    void settle() {
        plugin->setProgram(plugin->currentProgramIndex());
        render(1);
    }

    // A steady, plain sound: Vortan 1 at full level while a key is held
    // (instant attack, full sustain), no phazor, no chorus, centred.
    void makePlayable() {
        plugin->setParameter(Param::Vortan1Amplitude1Source, choiceValue(3, 7));  // Envelope 1
        plugin->setParameter(Param::Vortan1Amplitude1, 1.0f);                    // at +100 %
        plugin->setParameter(Param::Env1Attack, 0.0f);                           // instant
        plugin->setParameter(Param::Env1Sustain, 1.0f);                          // full
        plugin->setParameter(Param::VortanPhazorMix, 0.5f);                      // the plain path only
        plugin->setParameter(Param::PanChorusMix, 0.0f);                         // fully dry
        plugin->setParameter(Param::Panner1Source, 0.0f);                        // Unused, centred
        settle();
    }
};

}  // namespace vortan::test
