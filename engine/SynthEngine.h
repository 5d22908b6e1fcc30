// The whole sound engine: tables, voices, keyboard, master LFOs, chorus and
// mangler, and the per-sample rendering of everything after event dispatch.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/Chorus.h"
#include "engine/EngineTables.h"
#include "engine/Keyboard.h"
#include "engine/Lfo.h"
#include "engine/MidiEventQueue.h"
#include "engine/ModMatrix.h"
#include "engine/Random.h"
#include "engine/SpectralMangler.h"
#include "engine/VoicePool.h"

namespace vortan {

namespace lanes {
struct GroupWorkspace;
}

struct StereoOutput {
    double left = 0;
    double right = 0;
};

// One thread model for everything in engine/: once constructed and
// initialised, the engine and every unit in it belong to the audio thread,
// which alone reads and writes them. Their members are plain values, not
// atomics, and no unit takes requests from another thread. The parameter
// laws, the MIDI and demo events and the program hand-over all run on the
// audio thread; whatever the host or the editor changes crosses to it at the
// plug-in boundary (pending flags, the program snapshot, the demo request
// queue), never inside the engine.
//
// The plug-in's render loop calls, per sample: its event dispatch,
// keyboard.updateKeyboard(), its parameter glides, then renderSample().
// Its delay lines (about 24 MB) are blocks of their own, resident only as far
// as they are written; the engine itself is still large for a stack.
class SynthEngine {
public:
    static constexpr double kDcCornerHz = 20.0;           // dcFilterCoefficient = 20 / sample rate
    static constexpr double kCullLevel = 0.00001;          // a voice below this level leaves the list
    static constexpr double kLevelRise = 0.0002;           // level follower: |out| weight
    static constexpr double kLevelRetain = 0.9998;         // level follower: memory
    static constexpr double kPitchScale = 100.0;           // pitch-like destinations are in hundredths
    static constexpr double kPanHalf = 0.5;

    SynthEngine();
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // Engine initialisation: keyboard, master LFOs, voices, chorus, mangler,
    // output stage, seeded random numbers.
    void initEngine(double sampleRate, uint32_t seed);
    // Restarts every random source of the engine from seed; the draws that
    // follow depend on nothing else.
    void seedRandom(uint32_t seed) { random.seed(seed); }
    // Units that keep a rate-derived value follow the host's sample rate.
    void setSampleRate(double sampleRate);
    // After a program change: phazor lines, envelopes Off, oscillator phases,
    // DC blockers, chorus line and mangler rings.
    void resetEngine();

    // One sample of master LFOs, voices, chorus and mangler (the keyboard has
    // already been updated). Returns the final mix before the output gain;
    // with holdMangler set, the mix before the mangler, which holds the
    // sample back for takeHeldSamples().
    StereoOutput renderSample();
    // Whether renderSample() leaves the mangler's filtering to
    // takeHeldSamples(): the mangler then filters several samples at once.
    // Whoever sets it takes the held samples before there are more than
    // SpectralMangler::kMaxStretch and before the next renderStretch().
    bool holdMangler = false;
    // The final mixes of the samples held since the last call, oldest first;
    // returns how many were written to out.
    int takeHeldSamples(StereoOutput* out);

    // The longest stretch renderStretch() takes.
    static constexpr int kMaxStretch = 64;
    // The longest stretch, at most frames samples, that renderStretch() may
    // run now: one in which no active voice's LFO draws a random number. The
    // voice groups have no generator, and the order in which voices are
    // stepped cannot change a draw (the master LFOs, stepped first through
    // the stretch, then draw in the order the per-sample loop draws). 0 when
    // a voice draws in the next sample.
    int renderableStretch(int frames) const;
    // frames (1..kMaxStretch) samples of keyboard.updateKeyboard() followed
    // by renderSample(), for a stretch in which nothing else happens (no
    // event, no parameter glide). Each voice (or each group of voices side by
    // side, see setLaneWidth) runs through the whole stretch before the next;
    // the outputs are still added to each sample's sum in active-list order,
    // so every sample is the one the per-sample loop gives. Writes
    // out[0..frames-1].
    void renderStretch(StereoOutput* out, int frames);

    // How many voices renderStretch() steps side by side: 2, 4 or 8 lanes,
    // or 0 for one voice after the other (the reference the groups match bit
    // for bit). The engine starts with the widest this CPU runs. A width the
    // build or the CPU cannot run is refused (false) and the width stays.
    bool setLaneWidth(int lanes);
    int laneWidth() const { return laneWidth_; }
    static bool laneWidthSupported(int lanes);

    int activeVoiceCount() const;

    // Read-only, shared by all instances of the plug-in.
    const EngineTables& tables = EngineTables::shared();
    Random random;
    std::array<Lfo, 2> masterLfos;
    VoicePool pool;
    Keyboard keyboard;
    Chorus chorus;
    SpectralMangler mangler;
    ModMatrix modulation;
    MidiEventQueue eventQueue;

    double dcFilterCoefficient = 0;
    double dcFilterRetain = 1;
    // Written by the mix laws.
    double chorusGain = 0.5;
    double panGain = 0.5;
    double middleGain = 0.5;
    double sideGain = 0.5;

private:
    // master1 and master2: the master LFOs' values of this sample.
    void renderVoice(Voice& v, StereoOutput& sum, double& mono, double master1, double master2) const;
    StereoOutput mixSample(const StereoOutput& sum, double mono);
    // mixSample() over the stretch's sums, the mangler taking the stretch at once.
    void mixStretch(StereoOutput* out, int frames);
    // The voices of a stretch one after the other, or L at a time.
    void renderVoicesInTurn(int frames);
    template <int L>
    void renderVoiceGroups(int frames);

    // Per-sample values of a stretch.
    std::array<double, kMaxStretch> stretchBend_{};
    std::array<std::array<double, kMaxStretch>, 2> stretchMaster_{};
    std::array<StereoOutput, kMaxStretch> stretchSum_{};
    std::array<double, kMaxStretch> stretchMono_{};
    // The mixes before the mangler of a stretch, or of the held samples.
    std::array<double, kMaxStretch> stretchLeft_{};
    std::array<double, kMaxStretch> stretchRight_{};
    static_assert(kMaxStretch <= SpectralMangler::kMaxStretch, "the mangler takes a whole stretch");

    std::unique_ptr<lanes::GroupWorkspace> groups_;
    int laneWidth_ = 0;
};

}  // namespace vortan
