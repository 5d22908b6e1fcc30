// The bars and buttons as data: bitmap ids, window places, painted words and
// the colour the editor writes over each.
#include "BarLayout.h"

#include <array>

namespace vortan::artwork {
namespace {

constexpr Colour kRed{255, 0, 0};
constexpr Colour kYellow{255, 255, 0};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};

constexpr BarKind D = BarKind::Dropdown;

constexpr std::array kBars{
    // L.F.O. dropdowns: waveform and mode, both LFOs on the same pairs. The
    // sample texts are the longest choices.
    BarRow{323, 322, 131, 295, 129, 31, D, "Shape = Samp Hold", kRed, 0},
    BarRow{323, 322, 131, 420, 129, 31, D, "Shape = Wander", kRed, 0},
    BarRow{325, 324, 131, 330, 129, 31, D, "Mode = Sync. To First", kRed, 0},
    BarRow{325, 324, 131, 455, 129, 31, D, "Mode = Sync. To Note", kRed, 0},
    // Keyboard dropdowns.
    BarRow{329, 330, 139, 550, 130, 29, D, "Mode = Auto glide", kYellow, 0},
    BarRow{327, 328, 139, 580, 130, 29, D, "Bend range = 12", kYellow, 0},
    BarRow{331, 326, 139, 611, 130, 29, D, "Transpose = -24", kYellow, 0},
    // Program menus and buttons.
    BarRow{423, 422, 395, 581, 82, 25, BarKind::ProgramMenu, "Load", kYellow, 0},
    BarRow{427, 426, 395, 615, 82, 25, BarKind::ProgramMenu, "Save", kYellow, 0},
    BarRow{404, 404, 552, 581, 84, 25, BarKind::PushButton, "Demo", kYellow, 0},
    BarRow{405, 405, 552, 615, 84, 25, BarKind::PushButton, "Auto Demo", kYellow, 0},
    BarRow{420, 420, 495, 580, 35, 27, BarKind::ArrowUp, "", kYellow, 0},
    BarRow{421, 421, 495, 614, 35, 27, BarKind::ArrowDown, "", kYellow, 0},
    // Spectral mangler.
    BarRow{425, 424, 756, 205, 174, 30, D, "Mangle = Type 20", kWhite, 0},
    // MIDI learn: controller slots 1 to 4 in the colours of MIDI colour
    // slots 2 to 5.
    BarRow{411, 410, 276, 521, 107, 29, BarKind::MidiBar, "MIDI Cont.1 = #127", kBlack, 2},
    BarRow{413, 412, 276, 551, 107, 29, BarKind::MidiBar, "MIDI Cont.2 = #2", kBlack, 3},
    BarRow{415, 414, 276, 581, 107, 29, BarKind::MidiBar, "MIDI Cont.3 = #12", kBlack, 4},
    BarRow{417, 416, 276, 611, 107, 29, BarKind::MidiBar, "MIDI Cont.4 = #74", kBlack, 5},
};

}  // namespace

std::span<const BarRow> barSpecs() { return kBars; }

}  // namespace vortan::artwork
