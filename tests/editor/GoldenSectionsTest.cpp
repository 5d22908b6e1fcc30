// A golden picture per section of the panel: the value controls of a fixed
// program with a fixed set of MIDI assignments, compared with the pictures in
// tests/editor/golden with a small tolerance. After a deliberate change of
// the picture (artwork, layout, drawing), regenerate them with
//   VORTAN_UPDATE_GOLDEN=1 build/release/tests/editor_tests --gtest_filter='GoldenSections.*'
// and look at the new files before committing them.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor/EditorFixture.h"
#include "editor/GoldenPng.h"

namespace vortan::test {
namespace {

struct Section {
    const char* name;
    CRect area;
};
constexpr Section kSections[] = {
    {"envelope-1", {0, 0, 262, 125}},   {"envelope-2", {0, 125, 262, 247}}, {"lfo-1", {0, 247, 262, 372}},
    {"lfo-2", {0, 372, 262, 495}},      {"vortan-1", {262, 0, 557, 247}},   {"vortan-2", {262, 247, 557, 495}},
    {"phazor", {557, 0, 754, 247}},     {"formant", {557, 247, 754, 495}},  {"effects", {754, 0, 945, 247}},
    {"mixer", {754, 247, 945, 495}},    {"keyboard", {0, 495, 390, 650}},
};
// MIDI assignments that put every colour slot on the panel: parameter, MidiDepth.
constexpr struct {
    int32_t parameter;
    int depth;
} kAssignments[] = {
    {4, 1},     // Env 1 Attack: 100% Mod. Wheel
    {13, 7},    // Env 2 Decay: 50% MIDI Cont. 1
    {18, 3},    // LFO 1 Speed: 100% MIDI Cont. 2
    {127, 14},  // Detune: 20% MIDI Cont. 3
    {29, 5},    // Vort 1 Pitch 1: 100% MIDI Cont. 4
    {83, 8},    // Vort 2 Spect 1: 50% MIDI Cont. 2
    {101, 9},   // Phaz Pitch 1: 50% MIDI Cont. 3
    {65, 12},   // Fmt Ampl 1: 20% MIDI Cont. 1
    {119, 6},   // Panner 1: 50% Mod. Wheel
    {129, 2},   // Pan/chr Mix: 100% MIDI Cont. 1
    {133, 15},  // Chrs Dpth: 20% MIDI Cont. 4
};
// A pixel differs when a channel is off by more than this; a section may
// have this share of differing pixels.
constexpr int kChannelTolerance = 24;
constexpr double kDifferingShare = 0.005;

PixelImage crop(const PixelImage& picture, const CRect& area) {
    PixelImage part(area.width(), area.height());
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) part.setPixel(x, y, picture.pixel(area.left + x, area.top + y));
    return part;
}

bool differs(uint32_t a, uint32_t b) {
    return std::abs(pixelRed(a) - pixelRed(b)) > kChannelTolerance ||
           std::abs(pixelGreen(a) - pixelGreen(b)) > kChannelTolerance ||
           std::abs(pixelBlue(a) - pixelBlue(b)) > kChannelTolerance;
}

class GoldenSections : public EditorTest {};

TEST_F(GoldenSections, EachSectionLooksAsItsGoldenPicture) {
    for (const auto& a : kAssignments) plugin->parameter(a.parameter)->setNormalized(static_cast<float>(a.depth) / 15);
    open();
    editor().idle();
    const bool update = std::getenv("VORTAN_UPDATE_GOLDEN") != nullptr;
    for (const Section& s : kSections) {
        SCOPED_TRACE(s.name);
        const std::string path = std::string(VORTAN_GOLDEN_DIR) + "/" + s.name + ".png";
        const PixelImage part = crop(picture(), s.area);
        if (update) {
            ASSERT_TRUE(writeGoldenPng(part, path)) << path;
            continue;
        }
        const std::optional<PixelImage> expected = readGoldenPng(path);
        ASSERT_TRUE(expected) << path << " is missing; see the top of " << __FILE__;
        ASSERT_EQ(expected->width(), part.width());
        ASSERT_EQ(expected->height(), part.height());
        int differing = 0;
        CPoint first{-1, -1};
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                if (differs(part.pixel(x, y), expected->pixel(x, y)) && differing++ == 0) first = {x, y};
        EXPECT_LE(differing, static_cast<int>(kDifferingShare * part.width() * part.height()))
            << "first difference at " << s.area.left + first.x << "," << s.area.top + first.y << " (window)";
    }
}

}  // namespace
}  // namespace vortan::test
