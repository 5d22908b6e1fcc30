// The bars and buttons of the panel besides the value tiles: the dropdown
// bars, the program Load and Save buttons, the demo buttons, the program
// arrows and the MIDI learn bars, with their bitmap ids and window places.
#pragma once

#include <span>
#include <string_view>

#include "Painter.h"

namespace vortan::artwork {

enum class BarKind {
    Dropdown,    // the editor writes caption and choice over the bar, centred
    ProgramMenu, // Load / Save: the word is painted, the editor writes none
    PushButton,  // two frames stacked, released above and pressed below
    ArrowUp,     // two frames stacked, like PushButton
    ArrowDown,
    MidiBar,     // a MIDI controller slot's colours; the editor writes its number
};

struct BarRow {
    int normalId;
    int litId;  // highlighted / learning picture; the same id for two-frame buttons
    int x;      // the element's place in the window
    int y;
    int w;      // one frame's size
    int h;
    BarKind kind;
    std::string_view words;  // painted words (program menus, buttons); the preview's sample text otherwise
    Colour textColour;       // what the editor writes in (dropdowns, MIDI bars)
    int midiSlot;            // MidiBar: the controller's colour slot, 2 to 5
};

// Every bar and button; elements that share a bitmap pair are listed at each
// of their places.
std::span<const BarRow> barSpecs();

// The frames of a two-frame button (PushButton, ArrowUp, ArrowDown).
constexpr int kButtonFrames = 2;
inline bool isTwoFrame(BarKind kind) {
    return kind == BarKind::PushButton || kind == BarKind::ArrowUp || kind == BarKind::ArrowDown;
}

}  // namespace vortan::artwork
