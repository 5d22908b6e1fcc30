// The layout of the value controls: one row per control, in list order.
#include "editor/ValueControlLayout.h"

#include "core/ParameterIndex.h"

namespace vortan {
namespace {

// Turns two constant tables of control placements into two linked lists of descriptors.
// buildValueControls walks the plain table first and the modulated one second, looks up the
// parameters of a row through the caller's callback, and hands the row and its parameters to the
// matching builder. A plain row needs two parameters, the value and its MIDI assignment; a
// modulated row needs a third, the source. A row with a parameter that cannot be found yields no
// control, so a list can be shorter than its table. The order within a list follows the table, so
// moving a row moves its control.
constexpr CColor kWhiteText{255, 255, 255, 255};
// Used by the LFO and mix rows of the plain table and by the phazor pitch and feedback rows of the
// modulated one; the remaining modulated rows are white.
constexpr CColor kBlackText{0, 0, 0, 255};
// Taken by the Portamento and Detune rows alone.
constexpr CColor kYellowText{255, 255, 0, 255};

}  // namespace

// Tag, value parameter, its MIDI assignment, normal and highlighted tile, x, y,
// graph style, text colour.
const std::array<PlainControlRow, kPlainControlCount> kPlainControls = {{
    {0x10F, Param::Env1Attack, Param::Env1AttackMidi, 299, 298, 2, 45, GraphStyle::Unipolar, kWhiteText},  // Env 1 Attack
    {0x110, Param::Env1Decay, Param::Env1DecayMidi, 300, 301, 66, 45, GraphStyle::Unipolar, kWhiteText},  // Env 1 Decay
    {0x111, Param::Env1Sustain, Param::Env1SustainMidi, 303, 302, 130, 45, GraphStyle::Unipolar, kWhiteText},  // Env 1 Sustain
    {0x112, Param::Env1Release, Param::Env1ReleaseMidi, 304, 305, 194, 45, GraphStyle::Unipolar, kWhiteText},  // Env 1 Release
    {0x113, Param::Env2Attack, Param::Env2AttackMidi, 299, 298, 2, 171, GraphStyle::Unipolar, kWhiteText},  // Env 2 Attack
    {0x114, Param::Env2Decay, Param::Env2DecayMidi, 300, 301, 66, 172, GraphStyle::Unipolar, kWhiteText},  // Env 2 Decay
    {0x115, Param::Env2Sustain, Param::Env2SustainMidi, 303, 302, 130, 172, GraphStyle::Unipolar, kWhiteText},  // Env 2 Sustain
    {0x116, Param::Env2Release, Param::Env2ReleaseMidi, 304, 305, 194, 172, GraphStyle::Unipolar, kWhiteText},  // Env 2 Release
    {0x117, Param::Lfo1Speed, Param::Lfo1SpeedMidi, 307, 306, 2, 295, GraphStyle::Unipolar, kBlackText},  // LFO 1 Speed
    {0x118, Param::Lfo1FadeIn, Param::Lfo1FadeInMidi, 308, 309, 66, 295, GraphStyle::Unipolar, kBlackText},  // LFO 1 Fade
    {0x119, Param::Lfo2Speed, Param::Lfo2SpeedMidi, 311, 310, 2, 420, GraphStyle::Unipolar, kBlackText},  // LFO 2 Speed
    {0x11A, Param::Lfo2FadeIn, Param::Lfo2FadeInMidi, 313, 312, 66, 420, GraphStyle::Unipolar, kBlackText},  // LFO 2 Fade
    {0x11E, Param::Portamento, Param::PortamentoMidi, 315, 314, 2, 550, GraphStyle::Unipolar, kYellowText},  // Portamento
    {0x11F, Param::Detune, Param::DetuneMidi, 317, 316, 66, 550, GraphStyle::Bipolar, kYellowText},  // Detune
    {0x120, Param::ChorusDepth, Param::ChorusDepthMidi, 319, 320, 865, 138, GraphStyle::Unipolar, kWhiteText},  // Chrs Dpth
    {0x121, Param::ChorusSpeed, Param::ChorusSpeedMidi, 321, 318, 865, 72, GraphStyle::Unipolar, kWhiteText},  // Chrs Spd
    {0x122, Param::PanChorusMix, Param::PanChorusMixMidi, 407, 406, 755, 399, GraphStyle::Mix2, kBlackText},  // Pan/chr Mix
    {0x123, Param::VortanPhazorMix, Param::VortanPhazorMixMidi, 409, 408, 756, 311, GraphStyle::Mix3, kBlackText},  // Vrt/phz Mix
}};

// Tag, the slot's amount, its MIDI assignment and its source, normal and
// highlighted tile, x, y, pitch-like, text colour. The normal tile of 0x233 is
// bitmap 2.
const std::array<ModulatedControlRow, kModulatedControlCount> kModulatedControls = {{
    {0x224, Param::Vortan1Pitch1, Param::Vortan1Pitch1Midi, Param::Vortan1Pitch1Source, 333, 332, 264, 74, true, kWhiteText},  // Vort 1 Pitch 1
    {0x225, Param::Vortan1Pitch2, Param::Vortan1Pitch2Midi, Param::Vortan1Pitch2Source, 343, 342, 264, 129, true, kWhiteText},  // Vort 1 Pitch 2
    {0x226, Param::Vortan1Pitch3, Param::Vortan1Pitch3Midi, Param::Vortan1Pitch3Source, 344, 345, 264, 185, true, kWhiteText},  // Vort 1 Pitch 3
    {0x227, Param::Vortan1Spectrum1, Param::Vortan1Spectrum1Midi, Param::Vortan1Spectrum1Source, 347, 346, 363, 74, true, kWhiteText},  // Vort 1 Spect 1
    {0x228, Param::Vortan1Spectrum2, Param::Vortan1Spectrum2Midi, Param::Vortan1Spectrum2Source, 353, 350, 363, 129, true, kWhiteText},  // Vort 1 Spect 2
    {0x229, Param::Vortan1Spectrum3, Param::Vortan1Spectrum3Midi, Param::Vortan1Spectrum3Source, 357, 354, 363, 185, true, kWhiteText},  // Vort 1 Spect 3
    {0x22A, Param::Vortan1Amplitude1, Param::Vortan1Amplitude1Midi, Param::Vortan1Amplitude1Source, 349, 348, 461, 74, false, kWhiteText},  // Vort 1 Ampl 1
    {0x22B, Param::Vortan1Amplitude2, Param::Vortan1Amplitude2Midi, Param::Vortan1Amplitude2Source, 351, 352, 461, 129, false, kWhiteText},  // Vort 1 Ampl 2
    {0x22C, Param::Vortan1Amplitude3, Param::Vortan1Amplitude3Midi, Param::Vortan1Amplitude3Source, 355, 356, 461, 185, false, kWhiteText},  // Vort 1 Ampl 3
    {0x22D, Param::FormantPitch1, Param::FormantPitch1Midi, Param::FormantPitch1Source, 393, 392, 559, 324, true, kWhiteText},  // Fmt Pitch 1
    {0x22E, Param::FormantPitch2, Param::FormantPitch2Midi, Param::FormantPitch2Source, 395, 394, 559, 379, true, kWhiteText},  // Fmt Pitch 2
    {0x22F, Param::FormantPitch3, Param::FormantPitch3Midi, Param::FormantPitch3Source, 397, 396, 559, 434, true, kWhiteText},  // Fmt Pitch 3
    {0x230, Param::FormantAmplitude1, Param::FormantAmplitude1Midi, Param::FormantAmplitude1Source, 399, 398, 657, 324, false, kWhiteText},  // Fmt Ampl 1
    {0x231, Param::FormantAmplitude2, Param::FormantAmplitude2Midi, Param::FormantAmplitude2Source, 401, 400, 657, 379, false, kWhiteText},  // Fmt Ampl 2
    {0x232, Param::FormantAmplitude3, Param::FormantAmplitude3Midi, Param::FormantAmplitude3Source, 403, 402, 657, 434, false, kWhiteText},  // Fmt Ampl 3
    {0x233, Param::Vortan2Pitch1, Param::Vortan2Pitch1Midi, Param::Vortan2Pitch1Source, 2, 358, 264, 324, true, kWhiteText},  // Vort 2 Pitch 1
    {0x234, Param::Vortan2Pitch2, Param::Vortan2Pitch2Midi, Param::Vortan2Pitch2Source, 361, 360, 264, 380, true, kWhiteText},  // Vort 2 Pitch 2
    {0x235, Param::Vortan2Pitch3, Param::Vortan2Pitch3Midi, Param::Vortan2Pitch3Source, 363, 362, 264, 434, true, kWhiteText},  // Vort 2 Pitch 3
    {0x236, Param::Vortan2Spectrum1, Param::Vortan2Spectrum1Midi, Param::Vortan2Spectrum1Source, 365, 364, 363, 324, true, kWhiteText},  // Vort 2 Spect 1
    {0x237, Param::Vortan2Spectrum2, Param::Vortan2Spectrum2Midi, Param::Vortan2Spectrum2Source, 369, 368, 363, 380, true, kWhiteText},  // Vort 2 Spect 2
    {0x238, Param::Vortan2Spectrum3, Param::Vortan2Spectrum3Midi, Param::Vortan2Spectrum3Source, 373, 372, 363, 434, true, kWhiteText},  // Vort 2 Spect 3
    {0x239, Param::Vortan2Amplitude1, Param::Vortan2Amplitude1Midi, Param::Vortan2Amplitude1Source, 367, 366, 461, 324, false, kWhiteText},  // Vort 2 Ampl 1
    {0x23A, Param::Vortan2Amplitude2, Param::Vortan2Amplitude2Midi, Param::Vortan2Amplitude2Source, 371, 370, 461, 380, false, kWhiteText},  // Vort 2 Ampl 2
    {0x23B, Param::Vortan2Amplitude3, Param::Vortan2Amplitude3Midi, Param::Vortan2Amplitude3Source, 375, 374, 461, 434, false, kWhiteText},  // Vort 2 Ampl 3
    {0x23C, Param::PhazorPitch1, Param::PhazorPitch1Midi, Param::PhazorPitch1Source, 377, 376, 559, 74, true, kBlackText},  // Phaz Pitch 1
    {0x23D, Param::PhazorPitch2, Param::PhazorPitch2Midi, Param::PhazorPitch2Source, 379, 378, 559, 129, true, kBlackText},  // Phaz Pitch 2
    {0x23E, Param::PhazorPitch3, Param::PhazorPitch3Midi, Param::PhazorPitch3Source, 381, 380, 559, 184, true, kBlackText},  // Phaz Pitch 3
    {0x23F, Param::PhazorFeedback1, Param::PhazorFeedback1Midi, Param::PhazorFeedback1Source, 383, 382, 657, 74, false, kBlackText},  // Phaz f/b 1
    {0x240, Param::PhazorFeedback2, Param::PhazorFeedback2Midi, Param::PhazorFeedback2Source, 385, 384, 657, 129, false, kBlackText},  // Phaz f/b 2
    {0x241, Param::PhazorFeedback3, Param::PhazorFeedback3Midi, Param::PhazorFeedback3Source, 387, 386, 657, 184, false, kBlackText},  // Phaz f/b 3
    {0x242, Param::Panner1, Param::Panner1Midi, Param::Panner1Source, 389, 388, 755, 74, false, kWhiteText},  // Panner 1
    {0x243, Param::Panner2, Param::Panner2Midi, Param::Panner2Source, 391, 390, 755, 129, false, kWhiteText},  // Panner 2
}};

// Both list heads are taken by reference and written directly, so a list that already held
// controls would lose its first pointer; hence the demand that they start out empty. The callback
// is asked for every index of a row before any answer is tested: 18 rows of two and 32 rows of
// three make 132 calls per build. It may answer null for an index, but an empty std::function
// throws std::bad_function_call at the first call.
void buildValueControls(ValueControlOwner& owner, const std::function<ParameterX*(int32_t)>& parameter,
                        ControlDescriptor*& plainControls, ControlDescriptor*& modulatedControls) {
    // link holds the address of the pointer that the next control goes into: first the caller's
    // list head, later the next field of the control built last. That way the first control needs
    // no special case and the list grows at its end, which keeps table order. If no row of the
    // table can be built, the head is left as the caller passed it.
    ControlDescriptor** link = &plainControls;
    for (const PlainControlRow& s : kPlainControls) {
        ParameterX* value = parameter(s.valueIndex);
        ParameterX* midi = parameter(s.midiIndex);
        // A skipped row leaves link where it was, so the next control that can be built fills the
        // same place and the list gets no gap. If the second of three rows lacked its MIDI
        // parameter, the first control's next would point to the third.
        if (value == nullptr || midi == nullptr) continue;
        *link = buildPlainControl(s, owner, *value, *midi);
        // Dereferences the control just stored, so the builder must not return null. Nothing here
        // writes a closing null after the last control, so the list ends properly only if the
        // builder hands out controls whose next is null.
        link = &(*link)->next;
    }
    // Starts over at the second head. Without this step the modulated controls would be chained
    // behind the last plain one and modulatedControls would stay empty.
    link = &modulatedControls;
    // Each row carries both tile numbers because neither can be computed from the other: the pairs
    // run 333 and 332, but also 344 and 345, and 2 and 358.
    for (const ModulatedControlRow& s : kModulatedControls) {
        ParameterX* amount = parameter(s.amountIndex);
        ParameterX* midi = parameter(s.midiIndex);
        ParameterX* source = parameter(s.sourceIndex);
        // All three parameters are required because the builder takes them by reference. A control
        // whose amount exists but whose source does not is left out entirely, not built as a plain
        // one.
        if (amount == nullptr || midi == nullptr || source == nullptr) continue;
        *link = buildModulatedControl(s, owner, *amount, *midi, *source);
        // Same step as in the plain loop, reached only after a control has been stored.
        link = &(*link)->next;
    }
}

}  // namespace vortan
