// Where the editor window's sections and controls lie, in window pixels, and
// the colours of each section. The control rectangles mirror the editor's
// layout so that the background leaves their places plain for the tiles,
// bars and buttons drawn over it.
#pragma once

#include <span>
#include <string_view>

#include "Painter.h"

namespace vortan::artwork {

constexpr int kWindowWidth = 945;
constexpr int kWindowHeight = 650;

constexpr int kPlainTileWidth = 64;
constexpr int kPlainTileHeight = 66;
constexpr int kMixTileWidth = 175;
constexpr int kMixTileHeight = 64;
constexpr int kSlotTileWidth = 94;
constexpr int kSlotTileHeight = 52;

// The plate of the product logo, beside the program section.
constexpr Rect kLogoPlate{645, 497, 298, 151};

// The picture drawn in a section's title band beside its name.
enum class Motif { Envelope, Lfo, Grains, Comb, Resonances, Ripples, Crossfade, Keys, Presets };

struct SectionStyle {
    Colour top;     // panel gradient, top
    Colour bottom;  // panel gradient, bottom
    Colour ink;     // title and label lettering
    Colour relief;  // the lettering's one-pixel relief
    Colour accent;  // the motif's colour
};

struct Section {
    std::string_view title;
    Rect panel;
    Rect titleArea;   // the clickable title of the section's help page
    int titleMiddle;  // the row the title's capitals centre on, shared along a band of sections
    SectionStyle style;
    Motif motif;
    Rect motifArea;
};

// The colours the editor paints a graph's background (and the MIDI learn
// bars) in for each MIDI colour slot: 0 none, 1 the modulation wheel, 2 to 5
// MIDI controllers 1 to 4; from the start colour at the left to the end
// colour at the right.
struct SlotGradient {
    Colour start;
    Colour end;
};
constexpr int kMidiColourSlots = 6;
SlotGradient midiSlotGradient(int slot);

// The flat shade of the places where the section's controls lie.
Colour placeColour(const Section& section);

// A label engraved above a column of controls.
struct ColumnLabel {
    std::string_view text;
    Rect area;
};

std::span<const Section> sections();
std::span<const ColumnLabel> columnLabels();
// Every rectangle that a control's own bitmap covers when the window is open.
std::span<const Rect> controlAreas();
// The section whose panel holds the point, or null on the grey ground.
const Section* sectionAt(int x, int y);

}  // namespace vortan::artwork
