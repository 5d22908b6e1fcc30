// The editor window's sections, labels and control places, as data.
#include "PanelLayout.h"

#include <array>
#include <vector>

namespace vortan::artwork {
namespace {

// Holds the panel's geometry and colours as constant tables and hands them out as read-only views.
// Sections, labels and gradients come straight from the constants, while the control rectangles
// are assembled on first request from lists grouped by tile size. sectionAt maps a point back to
// its section, and placeColour derives a shade from a section's gradient. The tables are not
// linked to each other, so moving a panel also means moving its title, motif, labels and controls.
constexpr SectionStyle kEnvelopeStyle{{58, 88, 136}, {34, 56, 96}, {240, 234, 214}, {16, 28, 52}, {126, 172, 228}};
// The triples follow SectionStyle: top, bottom, ink, relief, accent. Ink and relief contrast in
// either direction: this light plate has dark ink with a light relief, the dark plates the
// reverse.
constexpr SectionStyle kLfoStyle{{174, 202, 158}, {134, 170, 122}, {26, 40, 26}, {208, 228, 196}, {52, 98, 56}};
constexpr SectionStyle kKeyboardStyle{{86, 74, 64}, {56, 48, 42}, {246, 212, 96}, {28, 22, 18}, {226, 196, 122}};
constexpr SectionStyle kVortanStyle{{146, 52, 48}, {102, 32, 32}, {244, 232, 212}, {56, 14, 16}, {238, 154, 122}};
constexpr SectionStyle kPhazorStyle{{230, 180, 96}, {204, 146, 62}, {50, 32, 12}, {246, 210, 150}, {116, 70, 22}};
constexpr SectionStyle kFormantStyle{{108, 72, 138}, {74, 46, 100}, {240, 230, 246}, {38, 20, 56}, {198, 162, 234}};
constexpr SectionStyle kEffectsStyle{{42, 116, 120}, {24, 82, 86}, {232, 244, 240}, {10, 42, 44}, {124, 208, 206}};
constexpr SectionStyle kMixerStyle{{212, 202, 170}, {184, 172, 136}, {44, 40, 28}, {234, 228, 206}, {108, 94, 60}};
constexpr SectionStyle kProgramStyle{{68, 78, 92}, {42, 50, 60}, {246, 212, 96}, {18, 22, 28}, {144, 164, 192}};

// The plates are separated by seams of grey ground two or three pixels wide,
// as close as the controls at their edges allow.
constexpr std::array kSections{
    Section{"Envelope 1", {1, 1, 259, 123}, {12, 2, 137, 41}, 21, kEnvelopeStyle, Motif::Envelope, {156, 9, 96, 28}},
    Section{"Envelope 2", {1, 127, 259, 118}, {12, 131, 137, 41}, 151, kEnvelopeStyle, Motif::Envelope, {156, 137, 96, 28}},
    Section{"L.F.O. 1", {1, 248, 259, 122}, {12, 253, 95, 41}, 271, kLfoStyle, Motif::Lfo, {116, 260, 136, 28}},
    Section{"L.F.O. 2", {1, 373, 259, 121}, {12, 379, 95, 41}, 399, kLfoStyle, Motif::Lfo, {116, 386, 136, 28}},
    Section{"Keyboard", {1, 497, 387, 151}, {14, 502, 119, 40}, 521, kKeyboardStyle, Motif::Keys, {144, 507, 120, 34}},
    Section{"Vortan 1", {262, 1, 294, 244}, {263, 3, 105, 35}, 21, kVortanStyle, Motif::Grains, {378, 8, 170, 28}},
    Section{"Vortan 2", {262, 248, 294, 246}, {263, 254, 105, 35}, 271, kVortanStyle, Motif::Grains, {378, 258, 170, 28}},
    Section{"Phazor", {558, 1, 194, 244}, {561, 3, 89, 32}, 21, kPhazorStyle, Motif::Comb, {656, 7, 90, 26}},
    Section{"Formant", {558, 248, 194, 246}, {569, 255, 108, 36}, 271, kFormantStyle, Motif::Resonances, {684, 259, 62, 28}},
    Section{"Effects", {754, 1, 189, 244}, {752, 5, 91, 35}, 21, kEffectsStyle, Motif::Ripples, {850, 8, 88, 28}},
    Section{"Mixer", {754, 248, 189, 246}, {758, 249, 82, 39}, 271, kMixerStyle, Motif::Crossfade, {846, 255, 92, 28}},
    Section{"Program", {391, 497, 251, 151}, {405, 502, 125, 39}, 521, kProgramStyle, Motif::Presets, {540, 508, 92, 26}},
};

constexpr int kVortanLabelTop = 55;
constexpr int kLowerLabelTop = 305;
constexpr int kLabelHeight = 15;

// Texts repeat ("Pitch" stands above four columns), so a label is told apart by its place, not its
// text. Its left edge is that of the controls beneath it.
constexpr std::array kColumnLabels{
    ColumnLabel{"Pitch", {264, kVortanLabelTop, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Spectrum", {363, kVortanLabelTop, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Amplitude", {461, kVortanLabelTop, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Pitch", {559, kVortanLabelTop, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Feedback", {657, kVortanLabelTop, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Auto-pan", {755, kVortanLabelTop, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Chorus", {865, kVortanLabelTop, kPlainTileWidth, kLabelHeight}},
    ColumnLabel{"Mangler", {756, 187, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Pitch", {264, kLowerLabelTop, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Spectrum", {363, kLowerLabelTop, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Amplitude", {461, kLowerLabelTop, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Pitch", {559, kLowerLabelTop, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Amplitude", {657, kLowerLabelTop, kSlotTileWidth, kLabelHeight}},
    ColumnLabel{"Oscillators", {756, 293, kMixTileWidth, kLabelHeight}},
    ColumnLabel{"Output", {755, 381, kMixTileWidth, kLabelHeight}},
    ColumnLabel{"MIDI learn", {276, 504, 107, kLabelHeight}},
};

struct Point {
    int x;
    int y;
};

constexpr Point kPlainTiles[] = {{2, 45},   {66, 45},   {130, 45}, {194, 45}, {2, 171},  {66, 172},
                                 {130, 172}, {194, 172}, {2, 295},  {66, 295}, {2, 420},  {66, 420},
                                 {2, 550},   {66, 550},  {865, 138}, {865, 72}};
constexpr Point kMixTiles[] = {{755, 399}, {756, 311}};
// Written out one by one because the rows are not evenly spaced: 74, 129, 185 is a step of 55 and
// then 56, and the columns 264, 363, 461 differ too.
constexpr Point kSlotTiles[] = {
    {264, 74},  {264, 129}, {264, 185}, {363, 74},  {363, 129}, {363, 185}, {461, 74},  {461, 129},
    {461, 185}, {559, 324}, {559, 379}, {559, 434}, {657, 324}, {657, 379}, {657, 434}, {264, 324},
    {264, 380}, {264, 434}, {363, 324}, {363, 380}, {363, 434}, {461, 324}, {461, 380}, {461, 434},
    {559, 74},  {559, 129}, {559, 184}, {657, 74},  {657, 129}, {657, 184}, {755, 74},  {755, 129}};
constexpr Rect kOtherControls[] = {
    {131, 295, 129, 31}, {131, 420, 129, 31}, {131, 330, 129, 31}, {131, 455, 129, 31},  // LFO bars
    {139, 550, 130, 29}, {139, 580, 130, 29}, {139, 611, 130, 29},                        // keyboard bars
    {395, 581, 82, 25},  {395, 615, 82, 25},                                              // load and save
    {756, 205, 174, 30},                                                                  // mangler bar
    {552, 581, 84, 25},  {552, 615, 84, 25},                                              // demo buttons
    {495, 580, 35, 27},  {495, 614, 35, 27},                                              // program step
    {276, 521, 107, 29}, {276, 551, 107, 29}, {276, 581, 107, 29}, {276, 611, 107, 29},  // MIDI learn
    {395, 539, 241, 31},                                                                  // program browser
};

// Gives each corner point the size of its list, then adds the ready rectangles: 16 + 2 + 32 + 19 =
// 69 areas. A new control needs an entry in one of the lists, or the result lacks it.
std::vector<Rect> buildControlAreas() {
    std::vector<Rect> areas;
    for (Point p : kPlainTiles) areas.push_back({p.x, p.y, kPlainTileWidth, kPlainTileHeight});
    for (Point p : kMixTiles) areas.push_back({p.x, p.y, kMixTileWidth, kMixTileHeight});
    for (Point p : kSlotTiles) areas.push_back({p.x, p.y, kSlotTileWidth, kSlotTileHeight});
    for (Rect r : kOtherControls) areas.push_back(r);
    return areas;
}

// Indexed by slot. kMidiColourSlots fixes the size, so raising it without adding a row leaves the
// new slot black at both ends, while an extra row does not compile.
constexpr std::array<SlotGradient, kMidiColourSlots> kSlotGradients{{
    {{192, 192, 192}, {192, 192, 192}},
    {{96, 248, 97}, {101, 206, 253}},
    {{248, 96, 161}, {253, 139, 101}},
    {{248, 111, 96}, {253, 203, 101}},
    {{248, 161, 96}, {252, 253, 101}},
    {{237, 248, 96}, {154, 253, 101}},
}};

}  // namespace

// A slot outside 0 to 5 falls back to the flat grey of slot 0, so -1 or 6 does not read past the
// table.
SlotGradient midiSlotGradient(int slot) {
    return kSlotGradients[static_cast<size_t>(slot >= 0 && slot < kMidiColourSlots ? slot : 0)];
}

Colour placeColour(const Section& section) {
    constexpr double kPlaceShade = 0.18;
    // Takes the middle of the gradient, then goes 18 percent towards black. For the envelope style
    // the mix is 46, 72, 116 and the result 38, 59, 95.
    return darker(mix(section.style.top, section.style.bottom, 0.5), kPlaceShade);
}

// The views point into constants with static storage, so they and the pointers from sectionAt stay
// valid for the whole run.
std::span<const Section> sections() { return kSections; }
std::span<const ColumnLabel> columnLabels() { return kColumnLabels; }

std::span<const Rect> controlAreas() {
    // Built once on the first call and not changed afterwards, which keeps the returned spans
    // valid.
    static const std::vector<Rect> areas = buildControlAreas();
    return areas;
}

const Section* sectionAt(int x, int y) {
    for (const Section& s : kSections) {
        // Right and bottom edges are exclusive: Envelope 1 ends before x = 260, so 260 and 261
        // belong to the seam and 262 to Vortan 1. The panels do not overlap, so the search order
        // does not matter. The logo plate is no section and gives null.
        if (x >= s.panel.x && x < s.panel.right() && y >= s.panel.y && y < s.panel.bottom()) return &s;
    }
    return nullptr;
}

}  // namespace vortan::artwork
