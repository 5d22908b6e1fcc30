// Modulation routing: the three-slot destinations that turn a voice's sources
// (key pitch, envelopes, LFOs, velocity) into pitch, spectrum, gain and pan.
#pragma once

#include <cmath>
#include <cstdint>

namespace vortan {

// The "Src" choices. Values outside 0..7 can arrive from damaged programs and
// are representable; they read the constant 1.0 and have no effect.
enum class ModSource : int32_t {
    Unused = 0,
    Base = 1,
    Pitch = 2,
    Envelope1 = 3,
    Envelope2 = 4,
    Lfo1 = 5,
    Lfo2 = 6,
    Velocity = 7,
};

inline constexpr int kModSourceCount = 8;

// Kind 6 names no destination. The three Vortan kinds exist once per
// oscillator, told apart by the destination's oscillator index.
enum class ModDestinationKind : int32_t {
    VortanPitch = 1,
    VortanSpectrum = 2,
    VortanAmplitude = 3,
    FormantPitch = 4,
    FormantAmplitude = 5,
    PhazorPitch = 7,
    PhazorFeedback = 8,
    Panner = 9,
};

// How a slot joins the running value; r is depth × source value. None (and
// the unused value 5) leave the running value alone and give 0 as first slot.
enum class ModCombine : int32_t {
    Inactive = 0,
    Unity = 1,
    Add = 2,
    Multiply = 3,
    OffsetScale = 4,
    CentredScale = 6,
    None = 99,
};

// One voice's current source values, indexed by ModSource. "Unused" and
// "Base" hold the constant 1.0 for good; the voice writes the other six once
// per sample after its envelopes and LFOs have stepped.
//
// Slots keep an index into this array instead of a pointer to the source
// double, so the voices can share one set of slots; the copy of six doubles
// per voice and sample costs less than the 33 slot reads it feeds.
class ModSourceValues {
public:
    ModSourceValues() { values_[0] = values_[1] = kConstant; }

    void setPitch(double v) { values_[static_cast<int>(ModSource::Pitch)] = v; }
    void setEnvelope1(double v) { values_[static_cast<int>(ModSource::Envelope1)] = v; }
    void setEnvelope2(double v) { values_[static_cast<int>(ModSource::Envelope2)] = v; }
    void setLfo1(double v) { values_[static_cast<int>(ModSource::Lfo1)] = v; }
    void setLfo2(double v) { values_[static_cast<int>(ModSource::Lfo2)] = v; }
    void setVelocity(double v) { values_[static_cast<int>(ModSource::Velocity)] = v; }

    // index 0..7, as ModSlot::sourceIndex gives it.
    double at(int index) const { return values_[index]; }

    static constexpr double kConstant = 1.0;

private:
    double values_[kModSourceCount] = {};
};

// One modulation slot. Kind, oscillator index and slot number are fixed at
// construction.
class ModSlot {
public:
    static constexpr double kInitialDepth = 0.5;

    ModSlot(ModDestinationKind kind, int oscillatorIndex, int slotNumber);
    ModSlot(const ModSlot&) = delete;
    ModSlot& operator=(const ModSlot&) = delete;

    // Stores the source, points the slot at that source's value (the constant
    // 1.0 for "Unused", "Base" and anything out of range) and sets the combine
    // rule to combineFor(slot kind, source).
    void setSource(ModSource source);
    // depth in −1..+1; the magnitude is derived from it at evaluation, so the
    // two can never disagree.
    void setDepth(double depth) { depth_ = depth; }

    ModSource source() const { return source_; }
    ModCombine combine() const { return static_cast<ModCombine>(routing_ & kCombineMask); }
    // Where in ModSourceValues the slot reads its source: the source's own
    // entry for "Pitch" to "Velocity", the constant entry for every other value.
    int sourceIndex() const { return static_cast<int>((routing_ >> kIndexShift) & kIndexMask); }
    double depth() const { return depth_; }
    double depthMagnitude() const { return std::abs(depth()); }
    ModDestinationKind kind() const { return kind_; }
    int oscillatorIndex() const { return oscillatorIndex_; }
    int slotNumber() const { return slotNumber_; }

private:
    // routing_ packs the combine rule (low byte) with the source-array index
    // above it; the mask keeps every read inside ModSourceValues.
    static constexpr uint32_t kCombineMask = 0xFF;
    static constexpr int kIndexShift = 8;
    static constexpr uint32_t kIndexMask = kModSourceCount - 1;
    static uint32_t packRouting(ModCombine combine, int sourceIndex) {
        return (static_cast<uint32_t>(combine) & kCombineMask) |
               ((static_cast<uint32_t>(sourceIndex) & kIndexMask) << kIndexShift);
    }

    uint32_t routing_;
    double depth_ = kInitialDepth;
    ModSource source_ = ModSource::Unused;
    const ModDestinationKind kind_;
    const int oscillatorIndex_;
    const int slotNumber_;
};

// Three slots evaluated in order; eleven of them, in the voice order below,
// make up the modulation settings.
class ModDestination {
public:
    static constexpr int kSlotCount = 3;

    ModDestination(ModDestinationKind kind, int oscillatorIndex);

    ModSlot& slot(int n) { return slots_[n]; }
    const ModSlot& slot(int n) const { return slots_[n]; }
    ModDestinationKind kind() const { return slots_[0].kind(); }
    int oscillatorIndex() const { return slots_[0].oscillatorIndex(); }

private:
    ModSlot slots_[kSlotCount];
};

// The rule a slot of this kind takes with this source; None for kind 6, kinds
// outside 1..9 and sources outside 0..7.
ModCombine combineFor(ModDestinationKind kind, ModSource source);

// The order of a voice's destinations, as stored in the voice and in the
// program record.
inline constexpr int kVoiceDestinationCount = 11;
enum class VoiceDestination : int32_t {
    Vortan1Pitch = 0,
    Vortan2Pitch,
    Vortan1Spectrum,
    Vortan2Spectrum,
    Vortan1Amplitude,
    Vortan2Amplitude,
    FormantPitch,
    FormantAmplitude,
    PhazorPitch,
    PhazorFeedback,
    Panner,
};
struct ModDestinationPlace {
    ModDestinationKind kind;
    int oscillatorIndex;
};
inline constexpr ModDestinationPlace kVoiceDestinationLayout[kVoiceDestinationCount] = {
    {ModDestinationKind::VortanPitch, 0},      {ModDestinationKind::VortanPitch, 1},
    {ModDestinationKind::VortanSpectrum, 0},   {ModDestinationKind::VortanSpectrum, 1},
    {ModDestinationKind::VortanAmplitude, 0},  {ModDestinationKind::VortanAmplitude, 1},
    {ModDestinationKind::FormantPitch, 0},     {ModDestinationKind::FormantAmplitude, 0},
    {ModDestinationKind::PhazorPitch, 0},      {ModDestinationKind::PhazorFeedback, 0},
    {ModDestinationKind::Panner, 0},
};

// Index into the voice's destinations for a kind and oscillator index. Kind 6
// and unknown kinds give the Vortan Pitch destination of that oscillator; an
// oscillator index other than 1 means oscillator 0.
int voiceDestinationIndex(ModDestinationKind kind, int oscillatorIndex);

}  // namespace vortan
