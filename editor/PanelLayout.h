// Where the panel's buttons, MIDI controller buttons, dropdowns and help
// pages stand and what they show.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "editor/EditorState.h"
#include "editor/PanelHost.h"
#include "editor/toolkit/Geometry.h"

namespace vortan {

struct ButtonRow {
    int32_t buttonId;
    int bitmapId;
    int x;
    int y;
    int step;  // the program arrows: +1 or -1; 0 for the demo buttons
};

struct MidiContRow {
    int32_t tag;
    int32_t slot;
    int normalBitmapId;
    int learningBitmapId;
    int x;
    int y;
};

struct HelpRow {
    int32_t helpId;
    const char* section;
    CRect titleArea;
    int pageBitmapId;
    CPoint pagePosition;
};

constexpr int kPanelButtonCount = 4;
constexpr int kMidiContCount = 4;
constexpr int kDropdownCount = 10;
constexpr int kHelpEntryCount = 12;

extern const std::array<ButtonRow, kPanelButtonCount> kPanelButtons;
extern const std::array<MidiContRow, kMidiContCount> kMidiContButtons;
extern const std::array<HelpRow, kHelpEntryCount> kHelpEntries;

// Builds the buttons, MIDI controller buttons, dropdowns and help entries in
// layout order into their lists of state (which must be empty), taking the
// parameters from parameter(index).
void buildPanelElements(PanelHost& host, const std::function<ParameterX*(int32_t)>& parameter, EditorState& state);

}  // namespace vortan
