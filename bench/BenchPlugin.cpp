// The benchmark program, set through the host's parameter calls, and the
// host-like driving of the plug-in object.
#include "bench/BenchPlugin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/ParameterTable.h"
#include "core/ParameterX.h"
#include "core/vst/HostEvents.h"
#include "core/vst/VstAbi.h"
#include "engine/MidiMessage.h"

namespace vortan::bench {

namespace {

using M = FieldMember;
using D = DestinationId;

using midi::kNoteOn;
using midi::kNoteOff;
constexpr int kLastSlot = kSlotsPerDestination - 1;
constexpr double kNoModulation = 0.5;  // an amount of 0.5 adds nothing

// One record field in native form: a knob position 0..1 or a choice number.
struct Setting {
    FieldMember member;
    // The meaning depends on member: an envelope for Attack, an LFO for Speed, a controller for
    // MidiController. It is one part of the key findParameter matches on.
    int unit;
    // Both forms share this field; normalised tells them apart by the kind of the matching table
    // row.
    double value;
};

// Sources and amounts of slots 0 and 1; slot 2 is unused throughout.
struct SlotSettings {
    DestinationId destination;
    int source0;
    double amount0;
    int source1;
    double amount1;
};

// Factory program 1, "formant bass" (every MIDI depth of it is 0).
constexpr Setting kProgramValues[] = {
    {M::Transpose, 0, 24},      {M::Mangler, 0, 0},          {M::MidiController, 0, 16},
    {M::MidiController, 1, 17}, {M::MidiController, 2, 18},  {M::MidiController, 3, 19},
    {M::Detune, 0, 0.5},        {M::Portamento, 0, 0.0},     {M::BendRange, 0, 12},
    {M::KeyboardMode, 0, 0},    {M::ChorusDepth, 0, 0.737863}, {M::ChorusSpeed, 0, 0.173342},
    {M::PanChorusMix, 0, 0.536}, {M::VortanPhazorMix, 0, 0.253046},
    {M::Attack, 0, 0.3},        {M::Decay, 0, 0.7},          {M::Sustain, 0, 0.2},
    {M::Release, 0, 0.5},       {M::Attack, 1, 0.3},         {M::Decay, 1, 0.7},
    {M::Sustain, 1, 0.2},       {M::Release, 1, 0.5},
    {M::Speed, 0, 0.390798},    {M::FadeIn, 0, 0.145481},    {M::Waveform, 0, 0},
    {M::Mode, 0, 2},            {M::Speed, 1, 0.6},          {M::FadeIn, 1, 0.5},
    {M::Waveform, 1, 1},        {M::Mode, 1, 3},
};

// A slot whose amount is 0.5 has no effect whatever its source. Vortan1Pitch, for example, takes
// source 2 at full amount from slot 0 and nothing from source 0 in slot 1.
constexpr SlotSettings kProgramSlots[] = {
    {D::Vortan1Pitch, 2, 1.0, 0, 0.5},          {D::Vortan2Pitch, 2, 1.0, 1, 0.594981},
    {D::Vortan1Spectrum, 1, 0.504388, 2, 1.0},  {D::Vortan2Spectrum, 1, 0.6, 2, 0.9},
    {D::Vortan1Amplitude, 0, 0.5, 0, 0.5},      {D::Vortan2Amplitude, 3, 1.0, 0, 0.5},
    {D::FormantPitch, 1, 0.615709, 2, 1.0},     {D::FormantAmplitude, 3, 0.987365, 0, 0.5},
    {D::PhazorPitch, 1, 0.56069, 2, 1.0},       {D::PhazorFeedback, 1, 0.431064, 0, 0.5},
    {D::Panner, 5, 1.0, 0, 0.5},
};

// Native value to the host's 0..1: choices as choice / largest choice.
float normalised(const ParameterRow& p, double value) {
    switch (p.kind) {
        // The double value keeps this from being an integer division: choice 2 of a largest choice
        // 4 gives 0.5.
        case ParameterKind::Choice: return static_cast<float>(value / p.maxChoice);
        case ParameterKind::Companion: return static_cast<float>(value / kMidiDepthMax);
        case ParameterKind::Continuous: break;
    }
    return static_cast<float>(value);
}

void set(TarvexVst& plugin, FieldMember member, int unit, int slot, double value) {
    const int32_t index = findParameter(member, unit, slot);
    // A combination without a host parameter is skipped silently, so an entry that matches no row
    // leaves the plug-in as it was.
    if (index < 0) return;
    // Indexing the table with the row's own index relies on each row standing at the position its
    // index names.
    plugin.setParameter(index, normalised(kParameterTable[index], value));
}

void applyBenchProgram(TarvexVst& plugin, int manglerType) {
    // The program tables set no depths, so these are cleared here; 0 is the same in native and
    // host form and needs no conversion.
    for (const ParameterRow& p : kParameterTable)
        if (p.kind == ParameterKind::Companion) plugin.setParameter(p.index, 0.0f);
    // This table holds Mangler 0. The last call of the function overwrites it with manglerType, so
    // it has to stay behind this loop.
    for (const Setting& s : kProgramValues) set(plugin, s.member, s.unit, 0, s.value);
    for (const SlotSettings& s : kProgramSlots) {
        const int d = static_cast<int>(s.destination);
        set(plugin, M::Source, d, 0, s.source0);
        set(plugin, M::Amount, d, 0, s.amount0);
        set(plugin, M::Source, d, 1, s.source1);
        set(plugin, M::Amount, d, 1, s.amount1);
        set(plugin, M::Source, d, kLastSlot, static_cast<double>(ModSource::Unused));
        set(plugin, M::Amount, d, kLastSlot, kNoModulation);
    }
    set(plugin, M::Mangler, 0, 0, manglerType);
}

// Empty until the scratch folder exists; both the repeat check and the clean-up at exit depend on
// that.
std::filesystem::path gScratchFolder;

void removeScratchFolder() {
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing, since an exception
    // leaving an exit handler would terminate the process.
    if (!gScratchFolder.empty()) std::filesystem::remove_all(gScratchFolder, ignored);
}

}  // namespace

int32_t findParameter(FieldMember member, int unit, int slot) {
    // This is a linear scan, so a timed loop should look its index up once beforehand, as
    // soundingVoices does.
    for (const ParameterRow& p : kParameterTable)
        if (p.field.member == member && p.field.unit == unit && p.field.slot == slot) return p.index;
    return -1;
}

void useScratchUserFolder() {
    // Later calls change nothing, which lets every OpenEditor call this again within one process.
    if (!gScratchFolder.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "vortan-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be a writable string and holds the
    // real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("vortan bench: no scratch user folder");
        std::exit(EXIT_FAILURE);
    }
    gScratchFolder = pattern;
    setenv("APPDATA", pattern.c_str(), 1);
    // Registered after gScratchFolder was constructed, so the handler runs before that object's
    // destructor and can still read the path.
    std::atexit(removeScratchFolder);
}

std::string scratchBankFile() { return (gScratchFolder / kUserBankFileName).string(); }

std::vector<int> spreadKeys(int count) {
    std::vector<int> keys;
    const int span = Keyboard::kHighestPolyKey - Keyboard::kLowestPolyKey + 1;
    // Multiplying before dividing spreads the rounding. With the span of 88, 8 keys give 20, 31,
    // 42 up to 97, and 1 key gives 20. A count above the span would repeat keys.
    for (int i = 0; i < count; ++i) keys.push_back(Keyboard::kLowestPolyKey + i * span / count);
    return keys;
}

BenchPlugin::BenchPlugin(int manglerType)
    : plugin_(std::make_unique<TarvexVst>(nullptr)),
      left_(static_cast<size_t>(kBlockFrames)),
      right_(static_cast<size_t>(kBlockFrames)) {
    plugin_->setSampleRate(static_cast<float>(kSampleRate));
    plugin_->setBlockSize(kBlockFrames);
    applyBenchProgram(*plugin_, manglerType);
}

BenchPlugin::BenchPlugin(const FactorySetup& setup)
    : plugin_(std::make_unique<TarvexVst>(nullptr)),
      left_(static_cast<size_t>(kBlockFrames)),
      right_(static_cast<size_t>(kBlockFrames)),
      sampleRate_(setup.sampleRate) {
    plugin_->setSampleRate(static_cast<float>(setup.sampleRate));
    plugin_->setBlockSize(kBlockFrames);
    // The switch may stay pending until a block is rendered, so callers run settle() before they
    // press keys.
    plugin_->setProgram(setup.program);
}

void BenchPlugin::setReleases(double knob) {
    for (int envelope = 0; envelope < Voice::kEnvelopeCount; ++envelope)
        set(*plugin_, M::Release, envelope, 0, knob);
}

int BenchPlugin::settle() {
    // A glide lasts kGlideSamples; the first blocks may be program hand-overs.
    const int limit = kGlideSamples / kBlockFrames + 2;
    int blocks = 0;
    // The division rounds down, so one of the two extra blocks covers the remainder. A glide of
    // 4410 samples would give 8 + 2 = 10 blocks.
    for (; blocks < limit; ++blocks) {
        renderBlock();
        // The check follows the render, so at least one block is rendered even when nothing was
        // pending.
        bool busy = plugin_->isResetRequested();
        for (int32_t i = 0; i < kParameterCount; ++i) busy = busy || plugin_->parameter(i)->glideCountdown != 0;
        if (!busy) return blocks + 1;
    }
    // Reaching the limit is not reported: the count equals that of a run which settled in its last
    // permitted block.
    return blocks;
}

void BenchPlugin::renderBlock() { renderBlock(kBlockFrames); }

void BenchPlugin::renderBlock(int32_t frames) {
    // The buffers are reused, so left() and right() show the latest block, and after a shorter one
    // only their first frames belong to it.
    float* outputs[] = {left_.data(), right_.data()};
    plugin_->processReplacing(nullptr, outputs, frames);
}

int BenchPlugin::renderSeconds(double seconds) {
    int blocks = 0;
    for (; blocks * kBlockSeconds < seconds; ++blocks) renderBlock();
    return blocks;
}

void BenchPlugin::press(std::span<const int> keys) { sendNotes(keys, kNoteOn, kVelocity); }

void BenchPlugin::release(std::span<const int> keys) { sendNotes(keys, kNoteOff, 0); }

void BenchPlugin::sendNotes(std::span<const int> keys, int status, int velocity) {
    std::vector<vst::VstMidiEvent> events;
    for (int key : keys) events.push_back(vst::midiEvent(0, status, key, velocity));
    // The temporary record object lives until the end of this statement, so its list is valid for
    // this call but must not be kept.
    plugin_->processEvents(vst::HostEventRecords(events).list());
}

}  // namespace vortan::bench
