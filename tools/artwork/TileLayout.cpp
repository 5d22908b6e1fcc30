// The value controls' tiles as data: bitmap ids, window places, labels and
// the colour the editor writes each control's value in.
#include "TileLayout.h"

#include <array>

#include "PanelLayout.h"

namespace vortan::artwork {
namespace {

// Holds the table of value-control tiles and the measurements shared by tiles of one kind. main
// walks the rows from tileSpecs to list the bitmaps to draw. drawTile then takes a row's place to
// find its section and its kind to get the tile's size and inner areas from tileWidth, tileHeight
// and tileGeometry. The rows are constant data in static storage, so references to them may be
// kept for the whole run.
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kYellow{255, 255, 0};

constexpr TileKind P = TileKind::Plain;
constexpr TileKind S = TileKind::Slot;

// The normal bitmap's id comes first, whichever number is larger: 299 before 298, but 300 before
// 301. main draws a pair only for the first row with its normal id, so 299 takes its section
// colours from the place (2, 45), not (2, 171). The text colour also chooses the field beneath it:
// drawTile counts a sum of channels below 384 as dark, so kYellow with 510 gets the darkened field
// and kBlack the lightened one.
constexpr std::array kTiles{
    // Envelope 1 and 2: both rows show the same four pairs.
    TileRow{299, 298, 2, 45, P, "Attack", kWhite},
    TileRow{300, 301, 66, 45, P, "Decay", kWhite},
    TileRow{303, 302, 130, 45, P, "Sustain", kWhite},
    TileRow{304, 305, 194, 45, P, "Release", kWhite},
    TileRow{299, 298, 2, 171, P, "Attack", kWhite},
    TileRow{300, 301, 66, 172, P, "Decay", kWhite},
    TileRow{303, 302, 130, 172, P, "Sustain", kWhite},
    TileRow{304, 305, 194, 172, P, "Release", kWhite},
    // L.F.O. 1 and 2.
    TileRow{307, 306, 2, 295, P, "Speed", kBlack},
    TileRow{308, 309, 66, 295, P, "Fade In", kBlack},
    TileRow{311, 310, 2, 420, P, "Speed", kBlack},
    TileRow{313, 312, 66, 420, P, "Fade In", kBlack},
    // Keyboard.
    TileRow{315, 314, 2, 550, P, "Porta", kYellow},
    TileRow{317, 316, 66, 550, P, "Detune", kYellow},
    // Chorus.
    TileRow{319, 320, 865, 138, P, "Depth", kWhite},
    TileRow{321, 318, 865, 72, P, "Speed", kWhite},
    // Mixer: output (pan/chorus) and oscillators (Vortan/phazor).
    TileRow{407, 406, 755, 399, TileKind::Mix2, "Pan|Chorus", kBlack},
    TileRow{409, 408, 756, 311, TileKind::Mix3, "-Phz.|Vrt.|Phz.", kBlack},
    // Vortan 1: pitch, spectrum, amplitude columns, slots top to bottom.
    TileRow{333, 332, 264, 74, S, "", kWhite},
    TileRow{343, 342, 264, 129, S, "", kWhite},
    TileRow{344, 345, 264, 185, S, "", kWhite},
    TileRow{347, 346, 363, 74, S, "", kWhite},
    TileRow{353, 350, 363, 129, S, "", kWhite},
    TileRow{357, 354, 363, 185, S, "", kWhite},
    TileRow{349, 348, 461, 74, S, "", kWhite},
    TileRow{351, 352, 461, 129, S, "", kWhite},
    TileRow{355, 356, 461, 185, S, "", kWhite},
    // Formant: pitch and amplitude.
    TileRow{393, 392, 559, 324, S, "", kWhite},
    TileRow{395, 394, 559, 379, S, "", kWhite},
    TileRow{397, 396, 559, 434, S, "", kWhite},
    TileRow{399, 398, 657, 324, S, "", kWhite},
    TileRow{401, 400, 657, 379, S, "", kWhite},
    TileRow{403, 402, 657, 434, S, "", kWhite},
    // Vortan 2; the first pitch slot's normal tile is bitmap 2.
    TileRow{2, 358, 264, 324, S, "", kWhite},
    TileRow{361, 360, 264, 380, S, "", kWhite},
    TileRow{363, 362, 264, 434, S, "", kWhite},
    TileRow{365, 364, 363, 324, S, "", kWhite},
    TileRow{369, 368, 363, 380, S, "", kWhite},
    TileRow{373, 372, 363, 434, S, "", kWhite},
    TileRow{367, 366, 461, 324, S, "", kWhite},
    TileRow{371, 370, 461, 380, S, "", kWhite},
    TileRow{375, 374, 461, 434, S, "", kWhite},
    // Phazor: pitch and feedback.
    TileRow{377, 376, 559, 74, S, "", kBlack},
    TileRow{379, 378, 559, 129, S, "", kBlack},
    TileRow{381, 380, 559, 184, S, "", kBlack},
    TileRow{383, 382, 657, 74, S, "", kBlack},
    TileRow{385, 384, 657, 129, S, "", kBlack},
    TileRow{387, 386, 657, 184, S, "", kBlack},
    // Auto-pan.
    TileRow{389, 388, 755, 74, S, "", kWhite},
    TileRow{391, 390, 755, 129, S, "", kWhite},
};

}  // namespace

// Areas are x, y, width, height. A slot's icon area starts at 65, 6 and is 25 square, so it ends
// before column 90 and row 31, and drawTile centres the socket at 77.5, 18.5.
TileGeometry tileGeometry(TileKind kind) {
    switch (kind) {
        case TileKind::Plain: return {{3, 22, 57, 23}, {0, 40, kPlainTileWidth, 26}, {0, 0, 0, 0}};
        case TileKind::Mix2:
        case TileKind::Mix3: return {{3, 22, 168, 21}, {7, 40, 161, 24}, {0, 0, 0, 0}};
        case TileKind::Slot: return {{4, 9, 60, 20}, {0, 30, kSlotTileWidth, 19}, {65, 6, 25, 25}};
    }
    // Reached only with a value that is none of the enumerators; the areas are then all zero.
    return {};
}

// Both mixer kinds fall under the default, and so would a newly added kind until it gets a case
// here and in tileHeight.
int tileWidth(TileKind kind) {
    switch (kind) {
        case TileKind::Plain: return kPlainTileWidth;
        case TileKind::Slot: return kSlotTileWidth;
        default: return kMixTileWidth;
    }
}

int tileHeight(TileKind kind) {
    switch (kind) {
        case TileKind::Plain: return kPlainTileHeight;
        case TileKind::Slot: return kSlotTileHeight;
        default: return kMixTileHeight;
    }
}

std::span<const TileRow> tileSpecs() { return kTiles; }

}  // namespace vortan::artwork
