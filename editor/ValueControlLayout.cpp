// The layout of the value controls: one row per control, in list order.
#include "editor/ValueControlLayout.h"

namespace vortan {
namespace {

constexpr CColor kWhiteText{255, 255, 255, 255};
constexpr CColor kBlackText{0, 0, 0, 255};
constexpr CColor kYellowText{255, 255, 0, 255};

}  // namespace

// Tag, value parameter, its MIDI assignment, normal and highlighted tile, x, y,
// graph style, text colour.
const std::array<PlainControlSpec, kPlainControlCount> kPlainControls = {{
    {0x10F, 0, 4, 299, 298, 2, 45, GraphStyle::Unipolar, kWhiteText},  // Env 1 Attack
    {0x110, 1, 5, 300, 301, 66, 45, GraphStyle::Unipolar, kWhiteText},  // Env 1 Decay
    {0x111, 2, 6, 303, 302, 130, 45, GraphStyle::Unipolar, kWhiteText},  // Env 1 Sustain
    {0x112, 3, 7, 304, 305, 194, 45, GraphStyle::Unipolar, kWhiteText},  // Env 1 Release
    {0x113, 8, 12, 299, 298, 2, 171, GraphStyle::Unipolar, kWhiteText},  // Env 2 Attack
    {0x114, 9, 13, 300, 301, 66, 172, GraphStyle::Unipolar, kWhiteText},  // Env 2 Decay
    {0x115, 10, 14, 303, 302, 130, 172, GraphStyle::Unipolar, kWhiteText},  // Env 2 Sustain
    {0x116, 11, 15, 304, 305, 194, 172, GraphStyle::Unipolar, kWhiteText},  // Env 2 Release
    {0x117, 16, 18, 307, 306, 2, 295, GraphStyle::Unipolar, kBlackText},  // LFO 1 Speed
    {0x118, 17, 19, 308, 309, 66, 295, GraphStyle::Unipolar, kBlackText},  // LFO 1 Fade
    {0x119, 22, 24, 311, 310, 2, 420, GraphStyle::Unipolar, kBlackText},  // LFO 2 Speed
    {0x11A, 23, 25, 313, 312, 66, 420, GraphStyle::Unipolar, kBlackText},  // LFO 2 Fade
    {0x11E, 124, 125, 315, 314, 2, 550, GraphStyle::Unipolar, kYellowText},  // Portamento
    {0x11F, 126, 127, 317, 316, 66, 550, GraphStyle::Bipolar, kYellowText},  // Detune
    {0x120, 132, 133, 319, 320, 865, 138, GraphStyle::Unipolar, kWhiteText},  // Chrs Dpth
    {0x121, 134, 135, 321, 318, 865, 72, GraphStyle::Unipolar, kWhiteText},  // Chrs Spd
    {0x122, 128, 129, 407, 406, 755, 399, GraphStyle::Mix2, kBlackText},  // Pan/chr Mix
    {0x123, 130, 131, 409, 408, 756, 311, GraphStyle::Mix3, kBlackText},  // Vrt/phz Mix
}};

// Tag, the slot's amount, its MIDI assignment and its source, normal and
// highlighted tile, x, y, pitch-like, text colour. The normal tile of 0x233 is
// bitmap 2.
const std::array<ModulatedControlSpec, kModulatedControlCount> kModulatedControls = {{
    {0x224, 28, 29, 30, 333, 332, 264, 74, true, kWhiteText},  // Vort 1 Pitch 1
    {0x225, 31, 32, 33, 343, 342, 264, 129, true, kWhiteText},  // Vort 1 Pitch 2
    {0x226, 34, 35, 36, 344, 345, 264, 185, true, kWhiteText},  // Vort 1 Pitch 3
    {0x227, 37, 38, 39, 347, 346, 363, 74, true, kWhiteText},  // Vort 1 Spect 1
    {0x228, 40, 41, 42, 353, 350, 363, 129, true, kWhiteText},  // Vort 1 Spect 2
    {0x229, 43, 44, 45, 357, 354, 363, 185, true, kWhiteText},  // Vort 1 Spect 3
    {0x22A, 46, 47, 48, 349, 348, 461, 74, false, kWhiteText},  // Vort 1 Ampl 1
    {0x22B, 49, 50, 51, 351, 352, 461, 129, false, kWhiteText},  // Vort 1 Ampl 2
    {0x22C, 52, 53, 54, 355, 356, 461, 185, false, kWhiteText},  // Vort 1 Ampl 3
    {0x22D, 55, 56, 57, 393, 392, 559, 324, true, kWhiteText},  // Fmt Pitch 1
    {0x22E, 58, 59, 60, 395, 394, 559, 379, true, kWhiteText},  // Fmt Pitch 2
    {0x22F, 61, 62, 63, 397, 396, 559, 434, true, kWhiteText},  // Fmt Pitch 3
    {0x230, 64, 65, 66, 399, 398, 657, 324, false, kWhiteText},  // Fmt Ampl 1
    {0x231, 67, 68, 69, 401, 400, 657, 379, false, kWhiteText},  // Fmt Ampl 2
    {0x232, 70, 71, 72, 403, 402, 657, 434, false, kWhiteText},  // Fmt Ampl 3
    {0x233, 73, 74, 75, 2, 358, 264, 324, true, kWhiteText},  // Vort 2 Pitch 1
    {0x234, 76, 77, 78, 361, 360, 264, 380, true, kWhiteText},  // Vort 2 Pitch 2
    {0x235, 79, 80, 81, 363, 362, 264, 434, true, kWhiteText},  // Vort 2 Pitch 3
    {0x236, 82, 83, 84, 365, 364, 363, 324, true, kWhiteText},  // Vort 2 Spect 1
    {0x237, 85, 86, 87, 369, 368, 363, 380, true, kWhiteText},  // Vort 2 Spect 2
    {0x238, 88, 89, 90, 373, 372, 363, 434, true, kWhiteText},  // Vort 2 Spect 3
    {0x239, 91, 92, 93, 367, 366, 461, 324, false, kWhiteText},  // Vort 2 Ampl 1
    {0x23A, 94, 95, 96, 371, 370, 461, 380, false, kWhiteText},  // Vort 2 Ampl 2
    {0x23B, 97, 98, 99, 375, 374, 461, 434, false, kWhiteText},  // Vort 2 Ampl 3
    {0x23C, 100, 101, 102, 377, 376, 559, 74, true, kBlackText},  // Phaz Pitch 1
    {0x23D, 103, 104, 105, 379, 378, 559, 129, true, kBlackText},  // Phaz Pitch 2
    {0x23E, 106, 107, 108, 381, 380, 559, 184, true, kBlackText},  // Phaz Pitch 3
    {0x23F, 109, 110, 111, 383, 382, 657, 74, false, kBlackText},  // Phaz f/b 1
    {0x240, 112, 113, 114, 385, 384, 657, 129, false, kBlackText},  // Phaz f/b 2
    {0x241, 115, 116, 117, 387, 386, 657, 184, false, kBlackText},  // Phaz f/b 3
    {0x242, 118, 119, 120, 389, 388, 755, 74, false, kWhiteText},  // Panner 1
    {0x243, 121, 122, 123, 391, 390, 755, 129, false, kWhiteText},  // Panner 2
}};

void buildValueControls(ValueControlOwner& owner, const std::function<ParameterX*(int32_t)>& parameter,
                        ControlDescriptor*& plainControls, ControlDescriptor*& modulatedControls) {
    ControlDescriptor** link = &plainControls;
    for (const PlainControlSpec& s : kPlainControls) {
        ParameterX* value = parameter(s.valueIndex);
        ParameterX* midi = parameter(s.midiIndex);
        if (value == nullptr || midi == nullptr) continue;
        *link = buildPlainControl(s, owner, *value, *midi);
        link = &(*link)->next;
    }
    link = &modulatedControls;
    for (const ModulatedControlSpec& s : kModulatedControls) {
        ParameterX* amount = parameter(s.amountIndex);
        ParameterX* midi = parameter(s.midiIndex);
        ParameterX* source = parameter(s.sourceIndex);
        if (amount == nullptr || midi == nullptr || source == nullptr) continue;
        *link = buildModulatedControl(s, owner, *amount, *midi, *source);
        link = &(*link)->next;
    }
}

}  // namespace vortan
