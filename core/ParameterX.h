// The descriptor of one host parameter: its value, its glide towards the
// effective value, and its following of a MIDI controller window.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/ParameterOwner.h"
#include "core/ParameterTable.h"
#include "core/Relaxed.h"

namespace vortan {

constexpr int32_t kGlideSamples = 20000;
constexpr double kGlideFraction = 0.001;  // of the remaining distance, per sample
constexpr double kChoiceRounding = 0.99;  // host value x selects trunc(x * (max + 0.99))
constexpr int kDisplayTextSize = 43;

// How values cross threads. The host side (setNormalized, the editor calls)
// writes `value`, `choice` and the shown state, all Relaxed, and raises
// `pending`. The audio side owns the engine half: at the start of each block
// it takes pending changes (applyHostChange), and per sample it glides
// (glideStep) and follows controller windows; `current`, `target`,
// `glideCountdown`, `followsController`, `controllerBase`, `windowWidth` and
// `choiceMask` are touched only there (and during construction). Display
// texts are formatted when read, from the shown state, so no thread ever
// writes text another one reads.
class ParameterX {
public:
    ParameterX(const ParameterRow& row, ParameterOwner* owner);
    virtual ~ParameterX() = default;
    ParameterX(const ParameterX&) = delete;
    ParameterX& operator=(const ParameterX&) = delete;

    // A continuous value from the editor; reports it to the host.
    virtual void setFromEditor(double x);
    // A choice or MIDI depth from the editor or from MIDI learning.
    virtual void setChoiceFromEditor(int32_t v);

    // Host side. x is expected in 0..1 (the owner clamps host values other
    // than the one getNormalized returns).
    void setNormalized(float x);
    float getNormalized() const;
    // The value the program record holds becomes this parameter's value.
    void takeProgramValue(const ProgramRecord& record);

    // Audio side.
    void applyHostChange();
    // A program's value (continuous) or choice takes effect at once. Returns
    // whether the parameter now rests there: until something else moves it
    // (see ParameterOwner::noteLeftProgramValue), the same snap at the same
    // rate would change nothing.
    bool snapToProgramValue(double programValue, int32_t programChoice);
    // The same, given the owner's sample rate.
    bool snapToProgramValue(double programValue, int32_t programChoice, double sampleRate);
    void retarget();
    void snapTo();
    // One sample of glide; returns whether the parameter moved.
    bool glideOneSample();
    void followWindow(double base, double width);
    void stopFollowing();

    // The display text, formatted from the shown state.
    void displayText(char* text, int size) const;

    bool isContinuous() const { return kind == ParameterKind::Continuous; }
    bool isCompanion() const { return kind == ParameterKind::Companion; }

    const int32_t index;
    ParameterX* next = nullptr;
    ParameterX* master = nullptr;
    std::atomic<bool> acceptHostChanges{true};
    const ParameterKind kind;
    int32_t editorLink = 99;  // not shown in the editor
    int32_t glideCountdown = 0;
    bool inGlideList = false;  // listed among the plug-in's gliding parameters (audio side)
    Relaxed<int32_t> choice = 0;
    const int32_t maxChoice;
    int32_t choiceMask = 0;
    int32_t engineChoice = 0;  // the choice the engine was last given (audio side)
    bool followsController = false;
    double current = 0;
    double target = 0;
    Relaxed<double> value = 0.0;
    double controllerBase = 0;
    double windowWidth = 0;
    // What the law of a voice or modulation setting last wrote into the
    // engine was worked out from these (audio side; see applyLaw).
    bool settingApplied = false;
    double settingValue = 0;
    int32_t settingChoice = 0;
    double settingRate = 0;
    const ParameterRow& row;
    ParameterOwner* const owner;

    // What the display text shows: the target a continuous parameter goes to,
    // and for a modulation amount the slot's source at the time of the text.
    Relaxed<double> shownTarget = 0.0;
    Relaxed<int32_t> shownSource = 0;

    std::atomic<bool> pending{false};
    // Raised by every change of what the parameter shows, from any thread
    // (host, program, MIDI controller, editor); the editor's idle takes it
    // and redraws the view that shows the parameter.
    std::atomic<bool> shownChanged{false};

private:
    // Whether the parameter already stands still at the program's value or
    // choice and its law last ran on the inputs the snap would give it.
    bool snapChangesNothing(double programValue, int32_t programChoice, double sampleRate) const;
    void markPending();
    void markShownChanged() { shownChanged.store(true, std::memory_order_relaxed); }
};

}  // namespace vortan
