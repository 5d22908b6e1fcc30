// The plug-in object driven as a host drives it, for the benchmark programs:
// a throw-away user folder, the benchmark program, held keys and block rendering.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "plugin/TarvexVst.h"

namespace vortan::bench {

constexpr double kSampleRate = 44100.0;
constexpr int32_t kBlockFrames = 512;
constexpr double kBlockSeconds = kBlockFrames / kSampleRate;
constexpr int kVelocity = 100;
// Mangler "Type 1": the program itself plays without one, the benchmark
// wants the whole output chain busy.
constexpr int kBenchManglerType = 1;
constexpr int kNoMangler = 0;

// Points the plug-in's user folder at a fresh temporary folder for the rest
// of the process and removes that folder at exit, so that no benchmark reads
// or writes the user's own bank. Call before the first plug-in is built.
void useScratchUserFolder();
// The bank file a plug-in built after useScratchUserFolder() keeps.
std::string scratchBankFile();

// The host parameter bound to a record field (unit: envelope, LFO,
// destination or controller number; slot: modulation slot); -1 for none.
int32_t findParameter(FieldMember member, int unit, int slot);

// Keys 20..107 own one voice each in "Poly" mode; count keys spread evenly
// over that range (all of them for 88).
std::vector<int> spreadKeys(int count);

// A factory program as it stands, at a sample rate.
struct FactorySetup {
    int program = 0;
    double sampleRate = kSampleRate;
};

// Not thread-safe: one benchmark thread builds, plays and renders.
class BenchPlugin {
public:
    // The first factory program's values, with the given mangler type.
    explicit BenchPlugin(int manglerType = kBenchManglerType);
    explicit BenchPlugin(const FactorySetup& setup);

    // Both envelopes' release knob (0..1), for the tail measurements.
    void setReleases(double knob);
    // Renders until the values set so far are in place: no program hand-over
    // is pending and no parameter glides any more, so later blocks do only the
    // work of the sound itself.
    // Returns the blocks rendered.
    int settle();
    // Renders at least seconds of audio in whole blocks; returns the blocks rendered.
    int renderSeconds(double seconds);
    void renderBlock();
    // A block of frames (at most kBlockFrames).
    void renderBlock(int32_t frames);
    void press(std::span<const int> keys);
    void release(std::span<const int> keys);

    int activeVoices() { return plugin_->engine().activeVoiceCount(); }
    double blockSeconds() const { return kBlockFrames / sampleRate_; }
    TarvexVst& plugin() { return *plugin_; }
    const std::vector<float>& left() const { return left_; }
    const std::vector<float>& right() const { return right_; }

private:
    void sendNotes(std::span<const int> keys, int status, int velocity);

    std::unique_ptr<TarvexVst> plugin_;
    std::vector<float> left_;
    std::vector<float> right_;
    double sampleRate_ = kSampleRate;
};

}  // namespace vortan::bench
