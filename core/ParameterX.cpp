// Normalisation, glide and controller-window arithmetic of a parameter.
#include "core/ParameterX.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/Laws.h"

namespace vortan {

// maxChoice is kept at 0 for anything but a Choice, since companions scale by kMidiDepthMax
// instead. The row is held by reference, so it must outlive the parameter.
ParameterX::ParameterX(const ParameterRow& s, ParameterOwner* o)
    : index(s.index), kind(s.kind), maxChoice(s.kind == ParameterKind::Choice ? s.maxChoice : 0), row(s), owner(o) {}

// This parameter's flag goes up before the owner is told. The audio side clears the shared flag
// first and then looks at each parameter, so in the other order a block could pass over this
// change.
void ParameterX::markPending() {
    pending.store(true, std::memory_order_release);
    owner->noteParameterPending();
}

void ParameterX::setNormalized(float x) {
    // Exactly the float getNormalized gives (a host restoring what it read)
    // keeps the value as it is: a stored double that no float can hold, or a
    // choice out of range from a file, stays unchanged.
    const bool sameAsRead = x == getNormalized();
    switch (kind) {
        case ParameterKind::Choice:
            // Truncation with the extra 0.99 gives each choice a share of 0..1 and keeps x = 1 in
            // range. With maxChoice 3, x = 0.5 gives 1.995, so choice 1, and x = 1 gives 3.99, so
            // choice 3.
            if (!sameAsRead) choice = static_cast<int32_t>(x * (maxChoice + kChoiceRounding));
            storeChoice(owner->currentRecord(), index, choice);
            break;
        case ParameterKind::Continuous:
            if (!sameAsRead) value = x;
            shownTarget = value.load();  // a host change ends controller following
            storeValue(owner->currentRecord(), index, value);
            break;
        case ParameterKind::Companion:
            if (!sameAsRead) choice = static_cast<int32_t>(x * (kMidiDepthMax + kChoiceRounding));
            storeChoice(owner->currentRecord(), index, choice);
            break;
    }
    updateShownSource(*this);
    markShownChanged();
    markPending();
}

// An unchanged stored value gives the same float on each call, which the equality test in
// setNormalized relies on.
float ParameterX::getNormalized() const {
    switch (kind) {
        case ParameterKind::Choice: return maxChoice > 0 ? static_cast<float>(static_cast<double>(choice) / maxChoice) : 0.0f;
        case ParameterKind::Continuous: return static_cast<float>(value.load());
        case ParameterKind::Companion: return static_cast<float>(static_cast<double>(choice) / kMidiDepthMax);
    }
    return 0.0f;
}

// value is set before the host is told. If the host hands the same float back, setNormalized finds
// it equal and keeps the full double.
void ParameterX::setFromEditor(double x) {
    value = x;
    shownTarget = x;
    updateShownSource(*this);
    markShownChanged();
    markPending();
    storeValue(owner->currentRecord(), index, x);
    owner->automateParameter(index, static_cast<float>(x));
}

void ParameterX::setChoiceFromEditor(int32_t v) {
    choice = v;
    markShownChanged();
    storeChoice(owner->currentRecord(), index, v);
    owner->automateParameter(index, getNormalized());
    markPending();
}

// Host side only: pending is not raised here, and the engine gets the value through
// takeWholeProgram. A null field leaves the old value or choice in place.
void ParameterX::takeProgramValue(const ProgramRecord& record) {
    if (isContinuous()) {
        if (const Relaxed<double>* field = valueField(record, index)) value = field->load();
        shownTarget = value.load();
    } else if (const Relaxed<int32_t>* field = choiceField(record, index)) {
        choice = field->load();
    }
    updateShownSource(*this);
    markShownChanged();
}

void ParameterX::applyHostChange() {
    owner->noteLeftProgramValue(*this);
    if (isContinuous()) {
        followsController = false;
        retarget();
    } else {
        engineChoice = choice;
    }
    applyLaw(*owner, *this);
}

bool ParameterX::snapToProgramValue(double programValue, int32_t programChoice) {
    return snapToProgramValue(programValue, programChoice, owner->sampleRateHz());
}

bool ParameterX::snapChangesNothing(double programValue, int32_t programChoice, double sampleRate) const {
    // Only the laws that record their inputs (settingApplied) are plain
    // stores of values worked out from them; the others always run. The
    // inputs are those applyLaw gives: (0, choice, 0) for a MIDI depth,
    // (current, engine choice, rate) for the rest. Compared bit for bit, as
    // the law compares them.
    if (!settingApplied) return false;
    const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
    switch (kind) {
        case ParameterKind::Companion:
            return engineChoice == programChoice && settingChoice == programChoice && same(settingValue, 0) &&
                   same(settingRate, 0);
        case ParameterKind::Choice:
            return engineChoice == programChoice && settingChoice == programChoice && same(settingValue, current) &&
                   same(settingRate, sampleRate);
        case ParameterKind::Continuous:
            return !followsController && glideCountdown == 0 && same(controllerBase, 0) && same(windowWidth, 0) &&
                   same(target, programValue) && same(current, programValue) && same(settingValue, programValue) &&
                   settingChoice == engineChoice && same(settingRate, sampleRate);
    }
    return false;
}

bool ParameterX::snapToProgramValue(double programValue, int32_t programChoice, double sampleRate) {
    // A switch between programs that share most values then costs little
    // for those.
    if (snapChangesNothing(programValue, programChoice, sampleRate)) return true;
    if (isContinuous()) {
        followsController = false;
        controllerBase = 0;
        windowWidth = 0;
        target = programValue;
        current = programValue;
        glideCountdown = 0;
    } else {
        engineChoice = programChoice;
    }
    applyLaw(*owner, *this, sampleRate);
    // Every input that snapChangesNothing compares was set just above, and a
    // law that records its inputs has recorded these: the parameter rests
    // exactly when its law is one of those.
    return settingApplied;
}

void ParameterX::retarget() {
    owner->noteLeftProgramValue(*this);
    if (followsController) {
        double start = value - windowWidth / 2;
        if (start < 0)
            start = 0;
        else if (start + windowWidth > 1)
            start = 1 - windowWidth;
        target = start + controllerBase;
    } else {
        target = value;
    }
    glideCountdown = kGlideSamples;
    owner->noteGliding(*this);
}

// retarget has already listed the parameter as gliding; with the countdown at 0, glideStep drops
// it on its next visit.
void ParameterX::snapTo() {
    retarget();
    glideCountdown = 0;
    current = target;
}

bool ParameterX::glideOneSample() {
    if (glideCountdown == 0) return false;
    // The last step lands exactly on target, as the fractional steps only approach it: 19999 of
    // them leave about 2e-9 of the distance. It still returns true, so the law is applied to the
    // final value.
    if (glideCountdown == 1) {
        glideCountdown = 0;
        current = target;
    } else {
        --glideCountdown;
        current = current + (target - current) * kGlideFraction;
    }
    return true;
}

void ParameterX::followWindow(double base, double width) {
    controllerBase = base;
    followsController = true;
    windowWidth = width;
    retarget();
    shownTarget = target;
    markShownChanged();
}

// Following never changed value, so retarget glides back to it from wherever the controller left
// current.
void ParameterX::stopFollowing() {
    followsController = false;
    retarget();
    shownTarget = target;
    markShownChanged();
}

void ParameterX::displayText(char* text, int size) const { formatDisplayText(*owner, *this, text, size); }

}  // namespace vortan
