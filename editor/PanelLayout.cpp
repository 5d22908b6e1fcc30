// The layout of the buttons, dropdowns and help pages: one row per element, in list order.
#include "editor/PanelLayout.h"

#include <memory>

#include "core/ParameterIndex.h"

#include "editor/PanelButtons.h"
#include "editor/PanelDropdowns.h"

namespace vortan {
namespace {

constexpr CColor kRedText{255, 0, 0, 255};
constexpr CColor kYellowText{255, 255, 0, 255};
constexpr CColor kWhiteText{255, 255, 255, 255};

// The LFO dropdowns' ids and rows.
constexpr int32_t kLfo1WaveformId = 0x07, kLfo2WaveformId = 0x08, kLfo1ModeId = 0x09, kLfo2ModeId = 0x0A;
constexpr int kLfo1WaveformY = 295, kLfo2WaveformY = 420, kLfo1ModeY = 330, kLfo2ModeY = 455;

constexpr int32_t kButtonDemoId = 5;
constexpr int32_t kButtonDemoAutoId = 6;

template <typename Element>
void append(Element*& head, Element*& tail, Element* element) {
    (tail == nullptr ? head : tail->next) = element;
    tail = element;
}

}  // namespace

// Button id, bitmap (two frames stacked), x, y, program step.
const std::array<ButtonRow, kPanelButtonCount> kPanelButtons = {{
    {kButtonDemoId, 404, 552, 581, 0},      // Demo
    {kButtonDemoAutoId, 405, 552, 615, 0},  // Auto Demo
    {1, 420, 495, 580, +1},                 // up arrow
    {2, 421, 495, 614, -1},                 // down arrow
}};

// Tag, controller slot, normal and learning bitmap, x, y.
const std::array<MidiContRow, kMidiContCount> kMidiContButtons = {{
    {0x5047, 1, 411, 410, 276, 521},
    {0x5048, 2, 413, 412, 276, 551},
    {0x5049, 3, 415, 414, 276, 581},
    {0x504A, 4, 417, 416, 276, 611},
}};

// Help id, section, title area (x, y to x + width, y + height), page bitmap,
// page position. Twin sections share an id, a page and its position.
const std::array<HelpRow, kHelpEntryCount> kHelpEntries = {{
    {0x58, "Mixer", CRect::fromSize(758, 249, 82, 39), 428, {50, 200}},
    {0x50, "Envelope 1", CRect::fromSize(12, 2, 137, 41), 429, {260, 75}},
    {0x50, "Envelope 2", CRect::fromSize(12, 131, 137, 41), 429, {260, 75}},
    {0x51, "L.F.O. 1", CRect::fromSize(12, 253, 95, 41), 431, {260, 284}},
    {0x51, "L.F.O. 2", CRect::fromSize(12, 379, 95, 41), 431, {260, 284}},
    {0x52, "Vortan 1", CRect::fromSize(263, 3, 105, 35), 432, {260, 230}},
    {0x52, "Vortan 2", CRect::fromSize(263, 254, 105, 35), 432, {260, 230}},
    {0x53, "Keyboard", CRect::fromSize(14, 502, 119, 40), 433, {28, 100}},
    {0x54, "Phazor", CRect::fromSize(561, 3, 89, 32), 434, {260, 245}},
    {0x55, "Formant", CRect::fromSize(569, 255, 108, 36), 435, {5, 100}},
    {0x56, "Program", CRect::fromSize(405, 502, 125, 39), 436, {50, 50}},
    {0x57, "Effects", CRect::fromSize(752, 5, 91, 35), 437, {150, 10}},
}};

void buildPanelElements(PanelHost& host, const std::function<ParameterX*(int32_t)>& parameter, EditorState& state) {
    Button* lastButton = nullptr;
    for (const ButtonRow& b : kPanelButtons) {
        Button* button = nullptr;
        if (b.buttonId == kButtonDemoId) {
            button = new ButtonDemo(b.buttonId, b.bitmapId, b.x, b.y, host);
        } else if (b.buttonId == kButtonDemoAutoId) {
            button = new ButtonDemoAuto(b.buttonId, b.bitmapId, b.x, b.y, host);
        } else {
            button = new ButtonProgIncDec(b.buttonId, b.bitmapId, b.x, b.y, b.step, host);
        }
        append(state.buttonList, lastButton, button);
    }

    MidiContEntry* lastEntry = nullptr;
    for (const MidiContRow& m : kMidiContButtons)
        append(state.midiContList, lastEntry,
               static_cast<MidiContEntry*>(
                   new PanelMidiContEntry(m.tag, m.slot, m.normalBitmapId, m.learningBitmapId, m.x, m.y, host)));

    // In list order; the mangler comes last, after the program menus.
    Dropdown* const dropdowns[kDropdownCount] = {
        new LfoWaveformDropdown(kLfo1WaveformId, kLfo1WaveformY, *parameter(Param::Lfo1Waveform), kRedText),
        new LfoWaveformDropdown(kLfo2WaveformId, kLfo2WaveformY, *parameter(Param::Lfo2Waveform), kRedText),
        new LfoModeDropdown(kLfo1ModeId, kLfo1ModeY, *parameter(Param::Lfo1Mode), kRedText),
        new LfoModeDropdown(kLfo2ModeId, kLfo2ModeY, *parameter(Param::Lfo2Mode), kRedText),
        new KeyboardModeDropdown(*parameter(Param::KeyboardMode), kYellowText),
        new KeyboardBendRangeDropdown(*parameter(Param::BendRange), kYellowText),
        new KeyboardTransposeDropdown(*parameter(Param::Transpose), kYellowText),
        new ProgramLoadDropdown(host),
        new ProgramSaveDropdown(host),
        new PhaseMangleDropdown(*parameter(Param::SpectralMangler), kWhiteText),
    };
    Dropdown* lastDropdown = nullptr;
    for (Dropdown* d : dropdowns) append(state.dropdownList, lastDropdown, d);

    HelpEntry* lastHelp = nullptr;
    for (const HelpRow& h : kHelpEntries)
        append(state.helpList, lastHelp,
               static_cast<HelpEntry*>(new PanelHelpEntry(h.helpId, h.pageBitmapId, h.titleArea, h.pagePosition, state.helpShowing)));
}

}  // namespace vortan
