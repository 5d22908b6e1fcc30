// The tiles of the value controls: which bitmap pair each control shows,
// where it lies in the window and what is painted on it. The tile areas
// (graph, display text, source icon) mirror the editor's value-control
// geometry so that the tile leaves them calm for what the editor draws.
#pragma once

#include <span>
#include <string_view>

#include "Painter.h"

namespace vortan::artwork {

enum class TileKind {
    Plain,  // 64 x 66: label in the top 22 rows, graph, display text
    Mix2,   // 175 x 64: the two ends of the pan/chorus mix marked
    Mix3,   // 175 x 64: the three points of the oscillator mix marked
    Slot,   // 94 x 52: graph, display text and the source icon's socket
};

enum class TextInk { Light, Dark };  // the colour the editor writes the value in

struct TileRow {
    int normalId;
    int highlightedId;
    int x;  // the tile's place in the window; chooses the section's colours
    int y;
    TileKind kind;
    std::string_view label;  // Plain: the label; Mix2/Mix3: the marks, separated by '|'
    Colour textColour;       // the display text's colour in the editor
};

// Where the editor draws on a tile, in tile pixels (right and bottom
// exclusive): the graph's drawn columns and rows, the display text's line,
// and for slot tiles the source icon.
struct TileGeometry {
    Rect graph;
    Rect text;
    Rect icon;  // empty for plain and mixer tiles
};

TileGeometry tileGeometry(TileKind kind);
int tileWidth(TileKind kind);
int tileHeight(TileKind kind);

// Every value control in the editor's order: the 18 plain controls, then the
// 32 slots. Two envelope rows share their four bitmap pairs.
std::span<const TileRow> tileSpecs();

}  // namespace vortan::artwork
