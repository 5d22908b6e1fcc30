// The software renderer: bitmap blits with source offsets and colour key,
// one-pixel lines, rectangles, and text placement in the standard fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editor/toolkit/CBitmap.h"
#include "editor/toolkit/CDrawContext.h"
#include "editor/toolkit/Fonts.h"
#include "toolkit/ToolkitFixture.h"

namespace vortan {
namespace {

using testing::inkBounds;

constexpr uint32_t kBlack = 0x000000;
// Larger than any value numberedSource() produces (at most 0x0304), so an untouched pixel cannot
// pass for a copied one.
constexpr uint32_t kPaper = 0x102030;
constexpr CColor kWhite{255, 255, 255, 255};
constexpr CColor kKey{255, 255, 255, 255};

// A 4 x 4 source whose every pixel is different: 0x0100 * x + y + 1.
PixelImage numberedSource() {
    // The 1 added below keeps pixel (0, 0) from being zero, and a wrong pixel shows where it came
    // from: 0x0202 is x = 2, y = 1.
    PixelImage source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) source.setPixel(x, y, 0x0100u * static_cast<uint32_t>(x) + static_cast<uint32_t>(y) + 1);
    return source;
}

// The offset names the source pixel that lands on the top left corner of dest. Right and bottom
// edges of rectangles are exclusive.
TEST(BlitTest, CopiesFromTheSourceOffsetIntoTheRectangleOnly) {
    struct Case {
        const char* name;
        CRect dest;
        CPoint offset;
        CRect expectedCovered;  // target pixels that receive source pixels
    };
    // In the first case target (2, 3) receives source (1, 2). In the third, dest starts at (-2,
    // -1), so target (0, 0) receives source (2, 1) and not the first pixel. With the offset (-1,
    // -1), target (0, 0) would need a source pixel that does not exist, so copying starts at (1,
    // 1) with source (0, 0).
    const Case cases[] = {
        {"inside the source", {2, 3, 5, 5}, {1, 2}, {2, 3, 5, 5}},
        {"rectangle larger than what is left of the source", {0, 0, 10, 10}, {2, 2}, {0, 0, 2, 2}},
        {"rectangle partly outside the target", {-2, -1, 2, 2}, {0, 0}, {0, 0, 2, 2}},
        {"offset beyond the source", {0, 0, 5, 5}, {4, 0}, {}},
        {"negative offset leaves the first pixels out", {0, 0, 4, 4}, {-1, -1}, {1, 1, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelImage target(10, 10, kPaper);
        CDrawContext context(target);
        context.drawImage(numberedSource(), c.dest, c.offset);
        // Checks the whole target, so a pixel written outside the expected area fails as surely as
        // a missing one.
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const bool covered = c.expectedCovered.pointInside({x, y});
                // Undoes the placement to find the source pixel for a target pixel. The result may
                // lie outside the source, but it is used only where the pixel counts as covered.
                const int sx = x - c.dest.left + c.offset.x;
                const int sy = y - c.dest.top + c.offset.y;
                const uint32_t expected = covered ? 0x0100u * sx + sy + 1 : kPaper;
                ASSERT_EQ(target.pixel(x, y), expected) << "at " << x << ", " << y;
            }
        }
    }
}

TEST(BlitTest, ColourKeyLeavesKeyedPixelsOutAndBitmapsUseTheirTransparentColour) {
    PixelImage icon(3, 1);
    icon.setPixel(0, 0, packPixel(kKey));
    icon.setPixel(1, 0, 0x123456);
    icon.setPixel(2, 0, packPixel(kKey));
    // The bitmap carries the key itself, so drawTransparent() needs no colour argument.
    auto* bitmap = new CBitmap(icon);
    bitmap->setTransparentColor(kKey);

    PixelImage keyed(3, 1, kPaper);
    CDrawContext keyedContext(keyed);
    bitmap->drawTransparent(&keyedContext, {0, 0, 3, 1});
    EXPECT_EQ(keyed.pixel(0, 0), kPaper);
    EXPECT_EQ(keyed.pixel(1, 0), 0x123456u);
    EXPECT_EQ(keyed.pixel(2, 0), kPaper);

    PixelImage opaque(3, 1, kPaper);
    CDrawContext opaqueContext(opaque);
    // A plain draw() ignores the transparent colour that is still set, and copies the keyed pixels
    // like the others.
    bitmap->draw(&opaqueContext, {0, 0, 3, 1});
    EXPECT_EQ(opaque.pixel(0, 0), packPixel(kKey));
    bitmap->forget();
}

TEST(BlitTest, DrawingStaysInsideTheClip) {
    PixelImage target(6, 6, kPaper);
    CDrawContext context(target);
    context.setClip({2, 2, 4, 4});
    context.setFillColor(kWhite);
    // The fill asks for all 36 pixels; only the 2 x 2 inside the clip may change.
    context.fillRect({0, 0, 6, 6});
    EXPECT_EQ(inkBounds(target, target.bounds(), kPaper), (CRect{2, 2, 4, 4}));
}

// Leaving the end point out lets the next line start there without drawing a pixel twice. A line
// with no length therefore lights nothing, yet the pen still ends at its target.
TEST(LineTest, LinesLeaveTheirEndPointOutAndMoveThePen) {
    struct Case {
        const char* name;
        CPoint from;
        CPoint to;
        std::vector<CPoint> lit;
    };
    const Case cases[] = {
        {"horizontal", {1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"vertical upwards", {2, 4}, {2, 1}, {{2, 4}, {2, 3}, {2, 2}}},
        {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {"no length", {3, 3}, {3, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelImage target(8, 8, kBlack);
        CDrawContext context(target);
        context.setFrameColor(kWhite);
        context.moveTo(c.from);
        context.lineTo(c.to);
        EXPECT_EQ(context.penPosition(), c.to);
        // The count together with the check of each listed point proves that exactly these pixels
        // are lit; either one alone would let a stray or missing pixel through.
        int litCount = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) litCount += target.pixel(x, y) != kBlack;
        EXPECT_EQ(litCount, static_cast<int>(c.lit.size()));
        for (const CPoint& p : c.lit) EXPECT_EQ(target.pixel(p.x, p.y), packPixel(kWhite)) << p.x << ", " << p.y;
    }
}

TEST(LineTest, ConsecutiveLinesJoinWithoutGapOrOverlap) {
    PixelImage target(8, 8, kBlack);
    CDrawContext context(target);
    context.setFrameColor(kWhite);
    context.moveTo({1, 2});
    context.lineTo({4, 2});
    context.lineTo({4, 5});
    // The first line lights x = 1 to 3 at y = 2, the second y = 2 to 4 at x = 4. The exclusive
    // edges of the bounds are therefore 5 and 5.
    EXPECT_EQ(inkBounds(target, target.bounds(), kBlack), (CRect{1, 2, 5, 5}));
    EXPECT_EQ(target.pixel(4, 2), packPixel(kWhite));  // the corner comes from the second line
    EXPECT_EQ(target.pixel(4, 5), kBlack);
}

TEST(RectTest, OutlineLiesJustInsideTheRectangle) {
    PixelImage target(8, 8, kBlack);
    CDrawContext context(target);
    context.setFrameColor(kWhite);
    // With exclusive edges the outline runs along columns 1 and 4 and rows 1 and 3, so (2, 2) is
    // interior and must stay black.
    context.drawRect({1, 1, 5, 4});
    EXPECT_EQ(inkBounds(target, target.bounds(), kBlack), (CRect{1, 1, 5, 4}));
    EXPECT_EQ(target.pixel(2, 2), kBlack);
}

// White text on black in a rectangle well inside a larger image.
class TextTest : public ::testing::Test {
protected:
    // 120 x 40 pixels, with a margin on each side in which ink that leaves the box would show up
    // in the measured bounds.
    static constexpr CRect kBox{20, 10, 140, 50};

    // Starts from a fresh black image on each call, so the returned bounds belong to this text
    // alone. The image stays in the member for tests that look at single pixels. The bounds
    // enclose lit pixels and can be narrower than the advance width.
    CRect drawText(const std::string& text, const CRect& box, HoriAlign align, FontId font = FontId::Normal) {
        image = PixelImage(200, 80, kBlack);
        CDrawContext context(image);
        context.setFont(font);
        context.setFontColor(kWhite);
        context.drawString(text, box, align);
        return inkBounds(image, image.bounds(), kBlack);
    }
    PixelImage image;
};

TEST_F(TextTest, HorizontalPlacementFollowsTheAlignment) {
    const int width = textWidth(FontId::Normal, kNormalFace, "Hall");
    // Guards against a font without glyphs, for which the comparisons below would mean little.
    ASSERT_GT(width, 10);
    const CRect left = drawText("Hall", kBox, HoriAlign::Left);
    const CRect centre = drawText("Hall", kBox, HoriAlign::Centre);
    const CRect right = drawText("Hall", kBox, HoriAlign::Right);
    // The ink lies within the advance width, which starts at the left edge...
    EXPECT_GE(left.left, kBox.left);
    // The 2 pixels leave room for the blank column or so that a glyph may have beside its ink.
    EXPECT_LE(left.left, kBox.left + 2);
    // ... ends at the right edge ...
    EXPECT_LE(right.right, kBox.right);
    EXPECT_GE(right.right, kBox.right - 2);
    // ... or leaves equal room on both sides.
    EXPECT_LE(std::abs((centre.left - kBox.left) - (kBox.right - centre.right)), 2);
    // The same picture in all three places.
    EXPECT_EQ(left.width(), centre.width());
    EXPECT_EQ(left.width(), right.width());
    // The blank space before the first letter is the same in both pictures and cancels out, so
    // this comparison can be exact. A width of 25, for example, gives (120 - 25) / 2 = 47.
    EXPECT_EQ(centre.left - left.left, (kBox.width() - width) / 2);
}

TEST_F(TextTest, TheLineIsCentredVerticallyOnItsBaseline) {
    for (FontId font : {FontId::Normal, FontId::Small}) {
        const fontdata::FontFaceData& face = fontFace(font);
        // Even and odd heights, so that the rounding of the halved space is covered too.
        for (int height : {14, 20, 31, 40}) {
            SCOPED_TRACE(height);
            const CRect box{20, 10, 140, 10 + height};
            // The line of ascent plus descent is centred in the box, and the baseline lies one
            // ascent below its top. With an ascent of 11, a descent of 3 and a height of 20, that
            // is 10 + 3 + 11 = 24.
            const int baseline = box.top + (height - (face.ascent + face.descent)) / 2 + face.ascent;
            // "H" stands on the baseline; its top is the glyph's height above it.
            const CRect ink = drawText("H", box, HoriAlign::Centre, font);
            // The bottom edge is exclusive, so the lowest ink row of the letter is the one just
            // above the baseline.
            EXPECT_EQ(ink.bottom, baseline);
            EXPECT_EQ(ink.top, baseline - fontGlyph(font, 'H').top);
        }
    }
    // Ascenders and descenders together sit in the middle of a tall box.
    const CRect ink = drawText("Hg", kBox, HoriAlign::Centre);
    EXPECT_LE(std::abs((ink.top - kBox.top) - (kBox.bottom - ink.bottom)), 3);
}

TEST_F(TextTest, StandardFontsHaveTheirCharacterHeights) {
    EXPECT_EQ(fontFace(FontId::Normal).id, 3);
    EXPECT_EQ(fontFace(FontId::Normal).pixelSize, 12);
    EXPECT_EQ(fontFace(FontId::Small).id, 4);
    EXPECT_EQ(fontFace(FontId::Small).pixelSize, 11);
    // The face data above could be right while drawing ignored the chosen font; comparing drawn
    // ink shows that setFont() takes effect.
    const int normalHeight = drawText("H", kBox, HoriAlign::Left, FontId::Normal).height();
    const int smallHeight = drawText("H", kBox, HoriAlign::Left, FontId::Small).height();
    EXPECT_GT(normalHeight, smallHeight);
}

TEST_F(TextTest, TextIsAntiAliasedClippedToItsRectangleAndTransparent) {
    // Only 20 pixels wide. Centred text that is too long would spill over on both sides, so both
    // edges of the clipping are exercised.
    const CRect narrow{50, 10, 70, 40};
    const CRect ink = drawText("a long text that does not fit", narrow, HoriAlign::Centre);
    EXPECT_GE(ink.left, narrow.left);
    EXPECT_LE(ink.right, narrow.right);
    bool partial = false;
    // With white text on black, a pixel that is neither colour can only be a blend of the two.
    for (uint32_t p : image.pixels()) partial = partial || (p != kBlack && p != packPixel(kWhite));
    EXPECT_TRUE(partial) << "glyph edges are blended";

    // The background between the letters stays as it was.
    image = PixelImage(60, 30, kPaper);
    CDrawContext context(image);
    context.drawString("I I", {0, 0, 60, 30}, HoriAlign::Left);
    EXPECT_EQ(image.pixel(59, 29), kPaper);
}

TEST(FontTest, EveryPrintableLatin1CharacterHasItsOwnGlyphAndOthersShowAQuestionMark) {
    for (FontId font : {FontId::Normal, FontId::Small}) {
        for (int code = 0x20; code <= 0xFF; ++code) {
            // 0x7F to 0x9F are control codes in Latin-1 and have no glyph of their own; the loop
            // below covers some of them.
            if (code > 0x7E && code < 0xA0) continue;
            // The cast matters where plain char is signed: a code such as 0xE9 would otherwise
            // turn negative.
            const fontdata::GlyphImage& glyph = fontGlyph(font, static_cast<unsigned char>(code));
            EXPECT_EQ(glyph.code, code);
            EXPECT_GT(glyph.advance, 0) << code;
        }
        for (int code : {0x00, 0x0A, 0x7F, 0x85, 0x9F}) EXPECT_EQ(fontGlyph(font, static_cast<unsigned char>(code)).code, '?');
    }
    EXPECT_GT(fontGlyph(FontId::Normal, 0xE9).height, fontGlyph(FontId::Normal, 'e').height) << "accent above the e";
}

}  // namespace
}  // namespace vortan
