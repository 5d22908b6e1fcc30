// The embedded artwork: every bitmap the window's layout names is there, at
// the size of its role, and its highlighted twin is told apart by its rim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "editor/EditorResources.h"
#include "editor/toolkit/BmpDecoder.h"
#include "editor/toolkit/ResourceRegistry.h"

namespace vortan::test {
namespace {

// Checks the embedded bitmaps against a table that gives each role its ids and its one size, then
// looks at the pixels of those that come in two states. The tests fetch pictures through embedded,
// which installs the resources and decodes the bitmap afresh on each call, so they share no
// decoded images and run in any order. The first test checks table and resources in both
// directions, so a bitmap added or removed on one side only makes it fail.
struct ArtworkRole {
    const char* role;
    std::vector<int> ids;
    int width;
    int height;
};

// Both ends are included. The extra ids come first and the range follows them, so a range whose
// first id is above its last returns just the extras.
std::vector<int> idRange(int first, int last, std::vector<int> extra = {}) {
    for (int id = first; id <= last; ++id) extra.push_back(id);
    return extra;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<ArtworkRole>& roles() {
    static const std::vector<ArtworkRole> table = [] {
        // The slot tiles are not one run of ids: 359 is skipped and 2 stands in for it, which
        // together with 332 and 333 makes 20 + 44 = 64.
        std::vector<int> slots = idRange(342, 358, {2, 332, 333});
        for (int id : idRange(360, 403)) slots.push_back(id);
        return std::vector<ArtworkRole>{
            {"background", {163}, 945, 650},
            {"plain tiles", idRange(298, 321), 64, 66},
            {"mixer tiles", idRange(406, 409), 175, 64},
            {"slot tiles", slots, 94, 52},
            {"source icons", idRange(334, 341), 25, 25},
            {"browser bar", {418, 419}, 241, 31},
            {"L.F.O. bars", idRange(322, 325), 129, 31},
            {"keyboard bars", idRange(326, 331), 130, 29},
            {"mangler bar", {424, 425}, 174, 30},
            {"Load and Save buttons", {422, 423, 426, 427}, 82, 25},
            {"demo buttons, two frames", {404, 405}, 84, 50},
            {"program arrows, two frames", {420, 421}, 35, 54},
            {"MIDI learn bars", idRange(410, 417), 107, 29},
            {"Mixer help", {428}, 682, 286},
            {"Envelope help", {429}, 682, 386},
            {"L.F.O. help", {431}, 682, 344},
            {"Vortan help", {432}, 682, 415},
            {"Keyboard help", {433}, 682, 397},
            {"Phazor help", {434}, 682, 287},
            {"Formant help", {435}, 683, 498},
            {"Program help", {436}, 682, 445},
            {"Effects help", {437}, 682, 611},
        };
    }();
    return table;
}

// Empty when the bitmap cannot be decoded, so callers check the result before they use it.
std::optional<PixelImage> embedded(int id) {
    ResourceRegistry::install(editorResources());
    return decodeBmp(ResourceRegistry::find(id));
}

TEST(ArtworkTest, EveryLaidOutBitmapIsEmbeddedAtItsSize) {
    std::set<int> laidOut;
    for (const ArtworkRole& role : roles()) {
        for (int id : role.ids) {
            laidOut.insert(id);
            const auto image = embedded(id);
            ASSERT_TRUE(image.has_value()) << role.role << " " << id;
            EXPECT_EQ(image->width(), role.width) << role.role << " " << id;
            EXPECT_EQ(image->height(), role.height) << role.role << " " << id;
        }
    }
    // One term for each kind of picture, 140 in all. The set keeps an id once, so an id listed
    // under two roles makes the sum come out too low and fails here.
    EXPECT_EQ(laidOut.size(), 1u + 24 + 4 + 64 + 8 + 2 + 4 + 6 + 2 + 4 + 2 + 2 + 8 + 9);
    EXPECT_FALSE(laidOut.contains(359)) << "the first Vortan 2 slot's normal tile is bitmap 2";
    EXPECT_FALSE(laidOut.contains(430)) << "the help pages skip 430";
    // Nothing is embedded that the layout does not use.
    for (const BitmapResource& resource : editorResources())
        EXPECT_TRUE(laidOut.contains(resource.id)) << resource.id << " is embedded but not laid out";
}

// Normal / highlighted pairs as the controls use them: the highlighted
// picture glows all round (yellow to red) where the normal one has its dark
// rim (tiles, dropdown bars, the Load and Save buttons, MIDI learn bars).
TEST(ArtworkTest, HighlightedPicturesHaveABrightRim) {
    struct Pair {
        int normal;
        int highlighted;
    };
    // The highlighted id is mostly one below the normal one, but not for 2, 321 and 331, so the
    // pairs are written out instead of computed.
    const Pair pairs[] = {{299, 298}, {317, 316}, {321, 318}, {407, 406}, {409, 408}, {333, 332},
                          {2, 358},   {377, 376}, {391, 390}, {403, 402}, {323, 322}, {331, 326},
                          {425, 424}, {423, 422}, {427, 426}, {411, 410}, {417, 416}};
    // Sum of the three channel differences, from 0 to 765. The limit of 120 below is, for example,
    // more than 40 in every channel.
    auto distance = [](uint32_t a, uint32_t b) {
        return std::abs(pixelRed(a) - pixelRed(b)) + std::abs(pixelGreen(a) - pixelGreen(b)) +
               std::abs(pixelBlue(a) - pixelBlue(b));
    };
    // Blue is left out because a glow from yellow to red shows in the other two channels. The
    // distance alone would also accept a highlighted rim that is darker than the normal one.
    auto redAndGreen = [](uint32_t p) { return pixelRed(p) + pixelGreen(p); };
    for (const Pair& pair : pairs) {
        const auto normal = embedded(pair.normal);
        const auto lit = embedded(pair.highlighted);
        ASSERT_TRUE(normal && lit) << pair.normal;
        // The same coordinates are read from both pictures, so their sizes must agree before any
        // pixel is compared.
        ASSERT_EQ(normal->width(), lit->width());
        const int w = normal->width();
        const int h = normal->height();
        // The middle of each edge, clockwise from the top. On a 94 by 52 slot tile these are
        // (47,0), (93,26), (47,51) and (0,26).
        for (auto [x, y] : {std::pair{w / 2, 0}, {w - 1, h / 2}, {w / 2, h - 1}, {0, h / 2}}) {
            const uint32_t glow = lit->pixel(x, y);
            const uint32_t rim = normal->pixel(x, y);
            EXPECT_GT(distance(glow, rim), 120) << pair.highlighted << " at " << x << "," << y;
            EXPECT_GT(redAndGreen(glow), redAndGreen(rim)) << pair.highlighted << " at " << x << "," << y;
        }
    }
}

// The two-frame buttons show the released frame above and the pressed one,
// sunk and darker, below.
TEST(ArtworkTest, ButtonsShowThePressedFrameBelow) {
    for (int id : {404, 405, 420, 421}) {
        const auto image = embedded(id);
        ASSERT_TRUE(image.has_value()) << id;
        // Each frame is half the height: 25 rows for the demo buttons, 27 for the program arrows.
        const int frame = image->height() / 2;
        // Mean over one frame starting at row top. The three channels are added and not averaged,
        // so the scale runs to 765 and the margin of 10 below is a little over 3 per channel.
        auto meanBrightness = [&](int top) {
            long sum = 0;
            for (int y = top; y < top + frame; ++y) {
                for (int x = 0; x < image->width(); ++x) {
                    const uint32_t p = image->pixel(x, y);
                    sum += pixelRed(p) + pixelGreen(p) + pixelBlue(p);
                }
            }
            return static_cast<double>(sum) / (frame * image->width());
        };
        EXPECT_LT(meanBrightness(frame), meanBrightness(0) - 10) << id;
    }
}

}  // namespace
}  // namespace vortan::test
