// The modulation settings of the eleven destinations, shared by every voice,
// and their compiled form that the voices evaluate each sample.
#pragma once

#include <array>
#include <cstdint>

#include "engine/ModDestination.h"
#include "engine/lanes/DestinationPlan.h"

namespace vortan {

// Every voice holds the same slot settings, so they are kept once. Each
// change recompiles its destination into the steps that take part in the
// result: slots that pass the running value on unchanged are left out, and the
// values that depend only on the depth are worked out once. The compiled steps
// compute exactly what evaluating the three slots one by one computes for the
// same settings; the tests hold that slot-by-slot reference.
class ModMatrix {
public:
    ModMatrix();
    ModMatrix(const ModMatrix&) = delete;
    ModMatrix& operator=(const ModMatrix&) = delete;

    // Every slot "Unused" at depth 0.5.
    void init();
    // A setting equal to the one the slot holds changes nothing: the compiled
    // form and the generations stay as they are.
    void setSlotSource(int destination, int slot, ModSource source);
    void setSlotDepth(int destination, int slot, double depth);
    // Between these two calls the setters only store the settings; the
    // destinations they changed are compiled once, at the second call. Until
    // then the compiled form is the one from before the first call, so nothing
    // may be evaluated in between.
    void holdCompiles();
    void compileHeld();

    const ModDestination& destination(int index) const { return settings_[index]; }

    // The destination's value for one voice's sources.
    double evaluate(int index, const ModSourceValues& sources) const { return compiled_[index].evaluate(sources); }
    // Changes with every change of the destination's settings.
    uint32_t generation(int index) const { return generations_[index]; }
    // Changes with every change of any setting.
    uint32_t generation() const { return generation_; }

    // The destinations in two groups: those that read only the key pitch or
    // nothing at all, and those that read a source changing every sample.
    int pitchOnlyCount() const { return pitchOnlyCount_; }
    int pitchOnlyDestination(int i) const { return groups_[i]; }
    int varyingCount() const { return kVoiceDestinationCount - pitchOnlyCount_; }
    int varyingDestination(int i) const { return groups_[pitchOnlyCount_ + i]; }

    // The same compiled steps as plain numbers, for the voice groups.
    const lanes::DestinationPlan& lanePlan() const { return lanePlan_; }

private:
    struct Step {
        ModCombine rule = ModCombine::Inactive;
        int sourceIndex = 0;
        double depth = 0;
        double magnitude = 0;    // |depth|
        double centredBase = 0;  // 1 - |depth| / 2
        double value(const ModSourceValues& sources) const;
        double apply(double x, const ModSourceValues& sources) const;
    };
    struct Compiled {
        bool counts = false;          // false: the destination is 0
        // Every step that takes part reads the constant source: the value is
        // the same for every voice and sample, worked out once.
        bool isConstant = true;
        double constantValue = 0;
        bool pitchOnly = true;
        bool firstIsConstant = true;  // a first slot that does not count gives 0 or 1
        double firstConstant = 0;
        Step first;
        int laterCount = 0;
        std::array<Step, 2> later;
        double evaluate(const ModSourceValues& sources) const;
    };

    // A destination's settings changed: compiled now, or at compileHeld.
    void settingsChanged(int index);
    void compile(int index);
    void regroup();
    void updateLanePlan();

    std::array<ModDestination, kVoiceDestinationCount> settings_;
    std::array<Compiled, kVoiceDestinationCount> compiled_;
    std::array<uint32_t, kVoiceDestinationCount> generations_{};
    uint32_t generation_ = 0;
    std::array<int, kVoiceDestinationCount> groups_{};
    int pitchOnlyCount_ = 0;
    bool holding_ = false;
    std::array<bool, kVoiceDestinationCount> held_{};
    lanes::DestinationPlan lanePlan_{};
};

// ---- evaluation, inline for the per-sample path ----

inline double ModMatrix::Step::value(const ModSourceValues& sources) const {
    const double r = depth * sources.at(sourceIndex);
    switch (rule) {
        case ModCombine::OffsetScale: return r + 1.0 - magnitude;
        case ModCombine::CentredScale: return centredBase + r / 2.0;
        default: return r;  // Add, Multiply
    }
}

inline double ModMatrix::Step::apply(double x, const ModSourceValues& sources) const {
    const double r = depth * sources.at(sourceIndex);
    switch (rule) {
        case ModCombine::Add: return x + r;
        case ModCombine::OffsetScale: return x * (r + 1.0 - magnitude);
        case ModCombine::CentredScale: return x * (centredBase + r / 2.0);
        default: return x * r;  // Multiply
    }
}

inline double ModMatrix::Compiled::evaluate(const ModSourceValues& sources) const {
    if (isConstant) return constantValue;
    double x = firstIsConstant ? firstConstant : first.value(sources);
    for (int i = 0; i < laterCount; ++i) x = later[i].apply(x, sources);
    return x;
}

}  // namespace vortan
