// The graph of a value control: the column table that shapes and colours its
// bar, and the drawing of bar and display text. Pure of the plug-in: it is
// computed from the rectangles, the value, the text and the MIDI assignment
// handed in.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "editor/toolkit/CDrawContext.h"
#include "editor/toolkit/Geometry.h"

namespace vortan {

// The shape of a graph's bar.
enum class GraphStyle : int32_t {
    Bipolar = 1,   // from the middle column to the value; "Detune" and every modulated control
    Unipolar = 2,  // from the left end to the value
    Mix2 = 3,      // a diamond marker at the value, text in two parts ("Pan/chr Mix")
    Mix3 = 4,      // a diamond marker, text in three parts, red at both ends ("Vrt/phz Mix")
};

constexpr int kGraphColumnCount = 200;  // a graph is at most 199 pixels wide
constexpr int kMidiColourSlotCount = 6;
// The mixers' marker runs over twice this distance on the value scale.
constexpr double kMarkerHalfWidth = 0.035;

// One pixel column of a graph.
struct GraphColumn {
    int top = 0;          // first row of the bar's outline (Bipolar, Unipolar)
    int bottom = 0;       // row after the bar's outline
    double position = 0;  // where the column stands on the value scale
    CColor own;           // the bar's colour here
    std::array<CColor, kMidiColourSlotCount> slot;  // the background per MIDI colour slot
};

// The colour slot of a MIDI assignment (MidiDepth 0 to 15): 0 for "None",
// else the wheel (1) or controller n (n + 1), whatever the depth.
constexpr int midiColourSlot(int32_t midiDepth) {
    return midiDepth <= 0 ? 0 : ((midiDepth - 1) % (kMidiColourSlotCount - 1)) + 1;
}

// Each slot's background runs from its start colour at the left to its end
// colour at the right.
struct MidiColourRamp {
    CColor start;
    CColor end;
};
constexpr std::array<MidiColourRamp, kMidiColourSlotCount> kMidiColourRamps = {{
    {{192, 192, 192, 255}, {192, 192, 192, 255}},  // none
    {{96, 248, 97, 255}, {101, 206, 253, 255}},    // modulation wheel
    {{248, 96, 161, 255}, {253, 139, 101, 255}},   // MIDI controller 1
    {{248, 111, 96, 255}, {253, 203, 101, 255}},   // MIDI controller 2
    {{248, 161, 96, 255}, {252, 253, 101, 255}},   // MIDI controller 3
    {{237, 248, 96, 255}, {154, 253, 101, 255}},   // MIDI controller 4
}};

// What one column shows for a value.
struct ColumnFill {
    enum class Kind { Empty, Filled, Marker } kind = Kind::Empty;
    double distance = 0;  // Marker: 0 at the marker's ends to kMarkerHalfWidth at its peak
};

// The column table and rectangles of one graph; computed once when its
// control is built and constant afterwards. Any thread may read it.
class GraphTable {
public:
    GraphTable() = default;
    // graphRect holds the bar, textRect the display text (narrowed for the
    // mix styles). At most kGraphColumnCount - 1 pixels wide.
    GraphTable(GraphStyle style, const CRect& graphRect, const CRect& textRect);

    GraphStyle style() const { return style_; }
    const CRect& graphRect() const { return graphRect_; }
    const CRect& textRect() const { return textRect_; }
    // Left and right of the text, top of the graph, bottom of the text.
    const CRect& viewRect() const { return viewRect_; }
    // Columns 0 to width(); the last is computed but never drawn. A wider
    // graph rect draws only its first kGraphColumnCount - 1 columns.
    int width() const { return width_; }
    const GraphColumn& column(int i) const { return columns_[i]; }

    // How column i shows value (0 to 1).
    ColumnFill fill(int i, double value) const;
    // The bar and display text for value, with the background of MIDI colour
    // slot midiSlot, in textColour.
    void draw(CDrawContext& context, double value, std::string_view text, int midiSlot, const CColor& textColour) const;

private:
    void drawText(CDrawContext& context, std::string_view text, const CColor& textColour) const;

    GraphStyle style_ = GraphStyle::Unipolar;
    CRect graphRect_;
    CRect textRect_;
    CRect viewRect_;
    int width_ = 1;
    std::array<GraphColumn, kGraphColumnCount> columns_{};
};

}  // namespace vortan
