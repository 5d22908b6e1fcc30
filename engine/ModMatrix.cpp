// Compiling the shared modulation settings into per-destination steps.
#include "engine/ModMatrix.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vortan {

namespace {

// Turns the editable slot settings into the compact records the voices evaluate. A setter stores a
// changed value and hands its destination to settingsChanged, which compiles it at once or, during
// a hold, flags it for compileHeld. Compiling keeps the slots that affect the result and notes
// whether that result is constant or depends on key pitch alone. Regrouping then sorts the
// destinations by that pitch-only flag and copies everything into the lane plan, so it has to
// follow compilation.
template <std::size_t... I>
std::array<ModDestination, kVoiceDestinationCount> makeSettings(std::index_sequence<I...>) {
    // Slots can't be copied, so each destination is built in place. The indexes expand in layout
    // order, which makes settings_[d] match entry d of the layout.
    return {ModDestination(kVoiceDestinationLayout[I].kind, kVoiceDestinationLayout[I].oscillatorIndex)...};
}

bool counts(ModCombine rule) {
    switch (rule) {
        case ModCombine::Add:
        case ModCombine::Multiply:
        case ModCombine::OffsetScale:
        case ModCombine::CentredScale: return true;
        default: return false;
    }
}

}  // namespace

ModMatrix::ModMatrix() : settings_(makeSettings(std::make_index_sequence<kVoiceDestinationCount>())) { init(); }

// Bypasses the setters, whose equality test would skip the compile for a slot that already holds
// these values.
void ModMatrix::init() {
    for (int d = 0; d < kVoiceDestinationCount; ++d) {
        for (int s = 0; s < ModDestination::kSlotCount; ++s) {
            settings_[d].slot(s).setSource(ModSource::Unused);
            settings_[d].slot(s).setDepth(ModSlot::kInitialDepth);
        }
        compile(d);
    }
    regroup();
}

void ModMatrix::setSlotSource(int destination, int slot, ModSource source) {
    ModSlot& s = settings_[destination].slot(slot);
    // The routing is derived from the source alone (and the slot's fixed
    // kind), so the same source gives the same slot.
    if (s.source() == source) return;
    s.setSource(source);
    settingsChanged(destination);
}

void ModMatrix::setSlotDepth(int destination, int slot, double depth) {
    ModSlot& s = settings_[destination].slot(slot);
    // Compared bit for bit: 0.0 and -0.0, or two NaNs, are not taken as equal.
    if (std::bit_cast<uint64_t>(s.depth()) == std::bit_cast<uint64_t>(depth)) return;
    s.setDepth(depth);
    settingsChanged(destination);
}

void ModMatrix::settingsChanged(int index) {
    if (holding_) {
        // Several changes to one destination during a hold share this flag, so they cost one
        // compile and raise its generation once.
        held_[index] = true;
        return;
    }
    compile(index);
    regroup();
}

void ModMatrix::holdCompiles() { holding_ = true; }

void ModMatrix::compileHeld() {
    holding_ = false;
    bool any = false;
    for (int d = 0; d < kVoiceDestinationCount; ++d) {
        if (!held_[d]) continue;
        held_[d] = false;
        compile(d);
        any = true;
    }
    if (any) regroup();
}

void ModMatrix::compile(int index) {
    // Written field by field into the destination's record: a whole-record
    // temporary would be cleared and copied again, which costs more than the
    // compile itself on a program switch. Steps past laterCount are never
    // read.
    Compiled& c = compiled_[index];
    bool anyCounts = false;
    int laterCount = 0;
    for (int s = 0; s < ModDestination::kSlotCount; ++s) {
        const ModSlot& slot = settings_[index].slot(s);
        const ModCombine rule = slot.combine();
        const bool taking = counts(rule);
        anyCounts = anyCounts || taking;
        if (s == 0) {
            // A first slot that takes no part still sets the starting value: after Unity a later
            // Multiply with r = 0.5 gives 0.5, after any other such rule it gives 0.
            c.firstIsConstant = !taking;
            c.firstConstant = rule == ModCombine::Unity ? 1.0 : 0.0;
        } else if (!taking) {
            continue;
        }
        // Later steps are packed without gaps; at most two slots follow the first, so the index
        // stays within the array.
        Step& step = s == 0 ? c.first : c.later[laterCount++];
        step.rule = rule;
        step.sourceIndex = slot.sourceIndex();
        step.depth = slot.depth();
        step.magnitude = std::abs(step.depth);
        // At depth 0.5 this is 0.75; a source running from -1 to 1 adds -0.25 to 0.25, so the
        // factor spans 0.5 to 1.
        step.centredBase = 1.0 - step.magnitude / 2.0;
    }
    c.counts = anyCounts;
    c.laterCount = laterCount;
    // Tells whether the steps read nothing but the constant entry and the given source. It looks
    // at c.laterCount, so that must be stored first.
    const auto reads = [&c](int source) {
        bool all = c.firstIsConstant || c.first.sourceIndex == static_cast<int>(ModSource::Unused) ||
                   c.first.sourceIndex == source;
        for (int i = 0; i < c.laterCount; ++i)
            all = all && (c.later[i].sourceIndex == static_cast<int>(ModSource::Unused) || c.later[i].sourceIndex == source);
        return all;
    };
    const bool constant = reads(static_cast<int>(ModSource::Unused));
    // Also true for constant destinations, which therefore join the pitch-only group.
    c.pitchOnly = reads(static_cast<int>(ModSource::Pitch));
    // Must be false before the evaluation below, which would otherwise return the placeholder
    // constantValue at once.
    c.isConstant = false;
    c.constantValue = 0.0;
    // Tested first because a lone Unity slot gives 0 here, whereas running the steps would give
    // its starting value 1.
    if (!c.counts) {
        c.isConstant = true;
    } else if (constant) {
        // The same steps, once, with the constant the voices would read.
        c.constantValue = c.evaluate(ModSourceValues());
        c.isConstant = true;
    }
    ++generations_[index];
    ++generation_;
}

// Fills one array from two ascending passes: if only destinations 0 and 6 are pitch-only, it reads
// 0, 6, 1, 2, 3, 4, 5, 7, 8, 9, 10 with a count of 2.
void ModMatrix::regroup() {
    pitchOnlyCount_ = 0;
    for (int d = 0; d < kVoiceDestinationCount; ++d)
        if (compiled_[d].pitchOnly) groups_[pitchOnlyCount_++] = d;
    int varying = pitchOnlyCount_;
    for (int d = 0; d < kVoiceDestinationCount; ++d)
        if (!compiled_[d].pitchOnly) groups_[varying++] = d;
    updateLanePlan();
}

void ModMatrix::updateLanePlan() {
    const auto plain = [](const Step& step) {
        return lanes::PlanStep{static_cast<int32_t>(step.rule), step.sourceIndex, step.depth, step.magnitude,
                               step.centredBase};
    };
    lanes::DestinationPlan& plan = lanePlan_;
    for (int d = 0; d < kVoiceDestinationCount; ++d) {
        const Compiled& c = compiled_[d];
        lanes::PlanDestination& p = plan.destinations[d];
        p.isConstant = c.isConstant;
        p.constantValue = c.constantValue;
        p.firstIsConstant = c.firstIsConstant;
        p.firstConstant = c.firstConstant;
        p.first = plain(c.first);
        p.laterCount = c.laterCount;
        // Entries past laterCount keep older values, so readers must stop at the count.
        for (int i = 0; i < c.laterCount; ++i) p.later[i] = plain(c.later[i]);
    }
    plan.pitchOnlyCount = pitchOnlyCount_;
    plan.varyingCount = kVoiceDestinationCount - pitchOnlyCount_;
    for (int i = 0; i < pitchOnlyCount_; ++i) plan.pitchOnly[i] = groups_[i];
    for (int i = 0; i < plan.varyingCount; ++i) plan.varying[i] = groups_[pitchOnlyCount_ + i];
}

}  // namespace vortan
