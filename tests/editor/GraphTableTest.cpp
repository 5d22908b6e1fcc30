// The value controls' geometry and the column tables of the four graph
// styles: heights, positions, colours, which columns a value fills, and what
// the drawing puts where.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "editor/GraphTable.h"
#include "editor/ValueControl.h"
#include "editor/ValueControlLayout.h"
#include "editor/toolkit/CDrawContext.h"

namespace vortan::test {
namespace {

// Checks the value controls in three layers: the rectangles of a control, the rows that place the
// controls on the panel, and the table that gives each graph column its height, position and
// colours. The table tests build a table over a small graph rectangle and ask for single columns
// or for the fill of all drawn columns at a value. The last tests draw such a table into a black
// picture and read pixels back, which ties the table's numbers to what appears on the screen.
constexpr CRect kWindow{0, 0, 945, 650};

TEST(ValueControlGeometry, TilesGraphsAndTextsOfBothSizes) {
    struct Case {
        const char* what;
        ControlGeometry geometry;
        // In a plain tile the text overlaps the lower part of the graph: for 64 x 66 the graph
        // ends at 89 and the text starts at 85. A modulated tile keeps them apart (102 and 104)
        // and has a menu strip at its right, as high as the tile. Plain tiles have an empty menu
        // rectangle.
        CRect rect, graph, text, menu;
    } cases[] = {
        {"plain 64 x 66", plainControlGeometry(2, 45, 64, 66), {2, 45, 66, 111}, {5, 67, 62, 89}, {2, 85, 66, 111}, {}},
        {"mixer 175 x 64", plainControlGeometry(755, 399, 175, 64), {755, 399, 930, 463}, {758, 421, 926, 441},
         {755, 439, 930, 463}, {}},
        {"modulated 94 x 52", modulatedControlGeometry(264, 74, 94, 52), {264, 74, 358, 126}, {268, 83, 328, 102},
         {264, 104, 358, 123}, {326, 74, 358, 126}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.geometry.rect, c.rect);
        EXPECT_EQ(c.geometry.graphRect, c.graph);
        EXPECT_EQ(c.geometry.textRect, c.text);
        EXPECT_EQ(c.geometry.menuRect, c.menu);
    }
    EXPECT_EQ(plainControlGeometry(2, 45, 64, 66).graphRect.width(), 57);
    EXPECT_EQ(plainControlGeometry(2, 45, 64, 66).graphRect.height(), 22);
    EXPECT_EQ(modulatedControlGeometry(0, 0, 94, 52).graphRect.width(), 60);
    EXPECT_EQ(modulatedControlGeometry(0, 0, 94, 52).graphRect.height(), 19);
    EXPECT_EQ(modulatedControlGeometry(0, 0, 94, 52).menuRect.width(), 32);
}

TEST(ValueControlGeometry, EveryControlLiesInsideTheWindowAndNoTwoTilesOverlap) {
    std::vector<CRect> tiles;
    for (const PlainControlRow& s : kPlainControls) {
        // The rows hold only a position, so the tile size follows from the style: both mixer
        // styles take the large tile.
        const bool mixer = s.style == GraphStyle::Mix2 || s.style == GraphStyle::Mix3;
        tiles.push_back(plainControlGeometry(s.x, s.y, mixer ? kMixerTileWidth : kPlainTileWidth,
                                             mixer ? kMixerTileHeight : kPlainTileHeight)
                            .rect);
    }
    for (const ModulatedControlRow& s : kModulatedControls)
        tiles.push_back(modulatedControlGeometry(s.x, s.y, kModulatedTileWidth, kModulatedTileHeight).rect);
    // 32 modulated tiles (tags 0x224 to 0x243 without a gap) and 18 plain ones. A control added to
    // either list changes this number.
    ASSERT_EQ(tiles.size(), 50u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        // Cutting a tile to the window leaves it unchanged only when no part sticks out.
        EXPECT_EQ(tiles[i].intersection(kWindow), tiles[i]) << "tile " << i;
        for (size_t j = i + 1; j < tiles.size(); ++j)
            EXPECT_FALSE(tiles[i].intersects(tiles[j])) << "tiles " << i << " and " << j;
    }
}

TEST(ValueControlLayout, TagsParametersAndTilesFollowTheirLists) {
    EXPECT_EQ(kPlainControls.front().tag, 0x10F);
    // The plain tags have gaps: 0x10F to 0x123 spans 21 numbers for 18 rows. The modulated tags
    // below run on without one and can be checked row by row.
    EXPECT_EQ(kPlainControls.back().tag, 0x123);
    EXPECT_EQ(kModulatedControls.front().tag, 0x224);
    EXPECT_EQ(kModulatedControls.back().tag, 0x243);
    for (size_t i = 0; i < kModulatedControls.size(); ++i) {
        const ModulatedControlRow& s = kModulatedControls[i];
        EXPECT_EQ(s.tag, 0x224 + static_cast<int>(i));
        // Each slot's amount, MIDI assignment and source are three neighbours.
        EXPECT_EQ(s.amountIndex, 28 + 3 * static_cast<int>(i));
        EXPECT_EQ(s.midiIndex, s.amountIndex + 1);
        EXPECT_EQ(s.sourceIndex, s.amountIndex + 2);
    }
    EXPECT_EQ(kModulatedControls[0x233 - 0x224].normalTile, 2) << "not 359";
}

// A table over a graph rect of the given size at (10, 20).
GraphTable tableOf(GraphStyle style, int width, int height) {
    // The graph starts away from 0,0, so a mix-up of column numbers and window positions shows.
    // The text rectangle is 3 pixels wider at the left and 4 at the right, as in a plain tile.
    const CRect graph = CRect::fromSize(10, 20, width, height);
    return GraphTable(style, graph, {graph.left - 3, graph.bottom, graph.right + 4, graph.bottom + 20});
}

TEST(GraphTable, HalfHeightsRunFromOneToHalfTheGraph) {
    struct Case {
        GraphStyle style;
        int width, height;
        int middle;      // the column nearest value 0 (Bipolar) or the left end (Unipolar)
        int thinHalf, thickHalf;
    } cases[] = {
        {GraphStyle::Unipolar, 57, 22, 0, 1, 11},
        {GraphStyle::Bipolar, 57, 22, 28, 1, 11},
        {GraphStyle::Bipolar, 60, 19, 30, 1, 9},
    };
    for (const Case& c : cases) {
        const GraphTable t = tableOf(c.style, c.width, c.height);
        // The middle row is rounded down: a height of 19 gives 59 / 2 = 29. A half height of 1
        // then spans 28 to 31, three rows, and one of 9 spans 20 to 39.
        const int mid = (20 + 20 + c.height) / 2;
        const GraphColumn& thin = t.column(c.middle);
        EXPECT_EQ(thin.top, mid - c.thinHalf);
        EXPECT_EQ(thin.bottom, mid + c.thinHalf + 1);
        // The table has one column more than it draws. Column width closes the scale at exactly
        // 1.0, so 57 drawn columns need entries 0 to 57.
        const GraphColumn& thick = t.column(c.width);
        EXPECT_EQ(thick.top, mid - c.thickHalf);
        EXPECT_EQ(thick.bottom, mid + c.thickHalf + 1);
        EXPECT_EQ(thick.position, 1.0);
    }
}

TEST(GraphTable, BipolarMiddleColumnIsExactlyZeroAndTheEndsAreMinusOneAndOne) {
    const GraphTable odd = tableOf(GraphStyle::Bipolar, 57, 22);
    // Positions follow 2 * i / width - 1. With 57 columns, 28 and 29 would lie at -1/57 and +1/57,
    // equally far from 0; only 28 is set to 0 and 29 keeps its value.
    EXPECT_EQ(odd.column(0).position, -1.0);
    EXPECT_EQ(odd.column(57).position, 1.0);
    // 57 columns have no exact middle: the first of the two nearest becomes 0.
    EXPECT_EQ(odd.column(28).position, 0.0);
    EXPECT_NEAR(odd.column(29).position, 2.0 * 29 / 57 - 1, 1e-15);
    const GraphTable even = tableOf(GraphStyle::Bipolar, 60, 19);
    EXPECT_EQ(even.column(30).position, 0.0);
}

TEST(GraphTable, OwnColoursRunBlueToRedAndMix3IsRedAtBothEnds) {
    struct Case {
        GraphStyle style;
        int column;
        CColor own;
    } cases[] = {
        {GraphStyle::Unipolar, 0, {0, 0, 255, 255}},    {GraphStyle::Unipolar, 57, {255, 0, 0, 255}},
        {GraphStyle::Bipolar, 28, {125, 0, 129, 255}},  {GraphStyle::Mix2, 84, {127, 0, 127, 255}},
        {GraphStyle::Mix3, 0, {255, 0, 0, 255}},        {GraphStyle::Mix3, 84, {0, 0, 255, 255}},
        {GraphStyle::Mix3, 168, {255, 0, 0, 255}},      {GraphStyle::Mix3, 42, {127, 0, 128, 255}},
    };
    for (const Case& c : cases) {
        // 168 is the graph width of a mixer tile and 57 that of a plain one; the column numbers in
        // the cases depend on these widths.
        const int width = c.style == GraphStyle::Mix2 || c.style == GraphStyle::Mix3 ? 168 : 57;
        const CColor got = tableOf(c.style, width, 20).column(c.column).own;
        EXPECT_EQ(got, c.own) << "style " << static_cast<int>(c.style) << " column " << c.column << ": "
                              << int(got.red) << "," << int(got.green) << "," << int(got.blue);
    }
}

TEST(GraphTable, SlotColoursRunFromStartToEndAndDepthsShareASlot) {
    const GraphTable t = tableOf(GraphStyle::Unipolar, 57, 22);
    for (int k = 0; k < kMidiColourSlotCount; ++k) {
        EXPECT_EQ(t.column(0).slot[k], kMidiColourRamps[k].start) << k;
        EXPECT_EQ(t.column(57).slot[k], kMidiColourRamps[k].end) << k;
    }
    // Slot 3 (MIDI controller 2) half way: 248 + (253 - 248) * 28 / 57 = 250, rounding toward zero.
    EXPECT_EQ(t.column(28).slot[3], (CColor{250, 156, 98, 255}));
    struct Case {
        int depth, slot;
    } cases[] = {{0, 0}, {1, 1}, {6, 1}, {11, 1}, {2, 2}, {8, 3}, {13, 3}, {5, 5}, {10, 5}, {15, 5}};
    // These depths fit a cycle of five after 0, which has a slot to itself: (depth - 1) % 5 + 1.
    // Depth 13 gives 12 % 5 + 1 = 3, the same slot as depth 8.
    for (const Case& c : cases) EXPECT_EQ(midiColourSlot(c.depth), c.slot) << "depth " << c.depth;
}

// The filled columns of a table for a value, as a string of '#' and '.'
// (and 'm' for marker columns), over the drawn columns.
std::string fillPattern(const GraphTable& t, double value) {
    std::string s;
    // Stops before the closing column, which is never drawn, so the string is as long as the graph
    // is wide.
    for (int i = 0; i < t.width(); ++i) {
        switch (t.fill(i, value).kind) {
            case ColumnFill::Kind::Empty: s += '.'; break;
            case ColumnFill::Kind::Filled: s += '#'; break;
            case ColumnFill::Kind::Marker: s += 'm'; break;
        }
    }
    return s;
}

// A pattern of runs of one character each.
std::string runs(std::initializer_list<std::pair<char, int>> parts) {
    std::string s;
    for (const auto& [c, n] : parts) s.append(static_cast<size_t>(n), c);
    return s;
}

TEST(GraphTable, AGraphWiderThanTheTableDrawsOnlyTheTablesColumns) {
    const GraphTable wide = tableOf(GraphStyle::Unipolar, 300, 22);
    EXPECT_EQ(wide.width(), kGraphColumnCount - 1);
    PixelImage image(400, 60, 0);
    CDrawContext context(image);
    wide.draw(context, 1.0, "", 0, {255, 255, 255, 255});
    // Row 31 is the middle of the graph, which the bar crosses at any height. With value 1 every
    // drawn column is filled, so the first black pixel marks where the table ends: 199 columns, 0
    // to 198.
    EXPECT_NE(image.pixel(10 + 198, 31), 0u);
    EXPECT_EQ(image.pixel(10 + 199, 31), 0u);
}

TEST(GraphTable, ValuesFillTheirColumns) {
    const GraphTable uni = tableOf(GraphStyle::Unipolar, 57, 22);
    EXPECT_EQ(fillPattern(uni, 0), runs({{'#', 1}, {'.', 56}}));
    EXPECT_EQ(fillPattern(uni, 1), runs({{'#', 57}}));
    // A column is filled while its position does not exceed the value: 28 / 57 = 0.491 is filled
    // and 29 / 57 = 0.509 is not, which makes 29 columns. At 0 the first column still counts,
    // since its position is 0.
    EXPECT_EQ(fillPattern(uni, 0.5), runs({{'#', 29}, {'.', 28}}));
    const GraphTable bi = tableOf(GraphStyle::Bipolar, 60, 19);
    // A bipolar bar grows from the middle. Value 0.5 means position 0 and fills column 30 alone;
    // value 0 fills 0 to 30, and value 1 fills 30 to 59, because column 60 is not drawn.
    EXPECT_EQ(fillPattern(bi, 0.5), runs({{'.', 30}, {'#', 1}, {'.', 29}})) << "only the middle";
    EXPECT_EQ(fillPattern(bi, 0), runs({{'#', 31}, {'.', 29}}));
    EXPECT_EQ(fillPattern(bi, 1), runs({{'.', 30}, {'#', 30}}));
}

TEST(GraphTable, MixerMarkerSlidesFromTheLeftEndToTheRightEnd) {
    const GraphTable mix = tableOf(GraphStyle::Mix2, 168, 20);
    // The left end of the marker moves over this range, so its right end stays within 1. At 0.5
    // the marker covers 0.465 to 0.535, columns 79 to 89, with 84 in the middle.
    EXPECT_EQ(1 - 2 * kMarkerHalfWidth, 0.9299999999999999);
    // At 0 the marker covers positions 0 to 0.07: columns 0 to 11 (11.76 / 168).
    const std::string atZero = fillPattern(mix, 0);
    EXPECT_EQ(atZero.find_first_not_of('m'), 12u);
    EXPECT_EQ(atZero.find_last_of('m'), 11u);
    EXPECT_EQ(mix.fill(0, 0).distance, 0.0) << "zero height at its left end";
    // At 0.5 it stands around the middle.
    const std::string half = fillPattern(mix, 0.5);
    const size_t first = half.find('m');
    const size_t last = half.find_last_of('m');
    EXPECT_NEAR((first + last) / 2.0, 84, 1.0);
    // At 1 it ends at the right end of the strip.
    const std::string atOne = fillPattern(mix, 1);
    EXPECT_EQ(atOne.back(), 'm');
    // The peak is where the distance is largest.
    double peak = 0;
    for (int i = 0; i < mix.width(); ++i) peak = std::max(peak, mix.fill(i, 0.5).distance);
    // The tolerance is about one column, 1 / 168 = 0.00595, since the peak need not fall exactly
    // on a column.
    EXPECT_NEAR(peak, kMarkerHalfWidth, 0.006);
}

// Drawing into a plain image: the columns' colours and the text's place.
class GraphDrawing : public ::testing::Test {
protected:
    static constexpr CColor kWhite{255, 255, 255, 255};
    // Black from the start, so a pixel with any colour in its low 24 bits has been drawn on. The
    // top byte is masked off in the comparisons.
    PixelImage image{200, 80, 0x000000};
    uint32_t at(int x, int y) const { return image.pixel(x, y); }
    static uint32_t packed(const CColor& c) { return packPixel(c); }
    // The columns of x that hold any pixel of text colour.
    bool textInColumns(int left, int right, int top, int bottom) const {
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if ((at(x, y) & 0xFFFFFF) != 0) return true;
        return false;
    }
};

TEST_F(GraphDrawing, FilledColumnsKeepTheirColourAndTheOthersShowTheAssignment) {
    const CRect graph{10, 10, 67, 32};
    GraphTable t(GraphStyle::Unipolar, graph, {7, 32, 71, 58});
    CDrawContext context(image);
    // Value 0.5 fills columns 0 to 28, that is x 10 to 38. The pixels at x 60 belong to column 50
    // and show only the background of the assignment.
    t.draw(context, 0.5, "", midiColourSlot(8), kWhite);  // "50% MIDI Cont. 2"
    const int mid = (graph.top + graph.bottom) / 2;
    EXPECT_EQ(at(10, mid) & 0xFFFFFF, packed(t.column(0).own)) << "filled: blue at the left";
    // Column 0 is the thinnest, three rows around the middle, so the graph's top row is background
    // here although the column is filled.
    EXPECT_EQ(at(10, graph.top) & 0xFFFFFF, packed(t.column(0).slot[3])) << "above the bar: the slot colour";
    EXPECT_EQ(at(60, mid) & 0xFFFFFF, packed(t.column(50).slot[3])) << "empty column: orange-yellow gradient";
    EXPECT_EQ(at(60, graph.bottom) & 0xFFFFFF, packed(t.column(50).slot[3])) << "down to the graph's bottom row";
    EXPECT_EQ(at(67, mid) & 0xFFFFFF, 0u) << "the last column of the table is not drawn";
}

TEST_F(GraphDrawing, MixTextsGoToTheEndsAndTheCentre) {
    const CRect graph{10, 10, 178, 30};
    const CRect text{7, 28, 182, 52};
    struct Case {
        GraphStyle style;
        const char* text;
        bool left, centre, right;
    } cases[] = {
        {GraphStyle::Mix2, "49% 51%", true, false, true},
        {GraphStyle::Mix3, "49% 51% 0%", true, true, true},
        {GraphStyle::Mix3, "49%", true, false, false},  // missing parts draw empty
    };
    for (const Case& c : cases) {
        // A fresh picture for each case; text left from the case before would count as drawn.
        image = PixelImage(200, 80, 0x000000);
        GraphTable t(c.style, graph, text);
        CDrawContext context(image);
        t.draw(context, 0, c.text, 0, kWhite);
        // The rows start at 34, below the graph that ends at 30, so its colours are not taken for
        // text.
        EXPECT_EQ(textInColumns(14, 40, 34, 52), c.left) << c.text;
        EXPECT_EQ(textInColumns(80, 110, 34, 52), c.centre) << c.text;
        EXPECT_EQ(textInColumns(150, 175, 34, 52), c.right) << c.text;
        EXPECT_FALSE(textInColumns(0, 14, 34, 52)) << "seven pixels in from the tile's edge";
    }
}

}  // namespace
}  // namespace vortan::test
