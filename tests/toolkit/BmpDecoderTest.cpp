// BMP decoding of the artwork (good files in both row orders, and damaged
// ones refused), and bitmaps loaded from the resource registry by id.
#include "editor/toolkit/BmpDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "editor/toolkit/CBitmap.h"
#include "editor/toolkit/ResourceRegistry.h"
#include "toolkit/ToolkitFixture.h"

namespace vortan {
namespace {

using testing::makeBmp;

// Ties each colour channel to the position in a different way, so swapped rows, columns or
// channels change the result: pixel (2, 4) is 20, 80, 6. Larger coordinates would wrap in the byte
// casts, which the few pixels used here never reach.
CColor pattern(int x, int y) {
    return {static_cast<uint8_t>(10 * x), static_cast<uint8_t>(20 * y), static_cast<uint8_t>(x + y), 255};
}

// Writes v with the lowest byte first, the byte order of BMP headers: 0x7FFFFFFF becomes FF FF FF
// 7F. The vector does not grow, so at + 3 must lie inside it.
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(BmpDecoderTest, DecodesBothRowOrdersWithRowPadding) {
    // Width 3: 9 bytes of pixels and 3 of padding per row.
    for (bool bottomUp : {true, false}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        const std::optional<PixelImage> image = decodeBmp(makeBmp(3, 5, pattern, bottomUp));
        // Stops here when decoding fails, because the lines below dereference the optional.
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width(), 3);
        EXPECT_EQ(image->height(), 5);
        // Row 0 is the top row of the picture in both orders, so one expectation serves both
        // files.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(image->pixel(x, y), packPixel(pattern(x, y))) << x << ", " << y;
    }
}

TEST(BmpDecoderTest, AcceptsAFileWhoseLastRowPaddingIsMissing) {
    std::vector<uint8_t> file = makeBmp(3, 2, pattern);
    // Two rows of 12 bytes make 24; without the last 3 bytes, 21 remain, which still hold every
    // pixel.
    file.resize(file.size() - 3);
    EXPECT_TRUE(decodeBmp(file).has_value());
}

TEST(BmpDecoderTest, RefusesMalformedFiles) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // A 4 x 4 file has rows of 12 bytes with no padding, 48 in all. Cutting 13 bytes therefore
    // loses pixels, and a height of 40 asks for 480 bytes. The most negative height has no
    // positive counterpart in 32 bits, so it cannot simply be negated as other top-down heights
    // can.
    const Case cases[] = {
        {"empty", [](auto& f) { f.clear(); }},
        {"cut inside the header", [](auto& f) { f.resize(30); }},
        {"wrong signature", [](auto& f) { f[0] = 'P'; }},
        {"info header too small", [](auto& f) { put32(f, 14, 12); }},
        {"info header past the end", [](auto& f) { put32(f, 14, 0x7FFFFFFF); }},
        {"32 bits per pixel", [](auto& f) { f[28] = 32; }},
        {"8 bits per pixel", [](auto& f) { f[28] = 8; }},
        {"compressed", [](auto& f) { put32(f, 30, 1); }},
        {"two planes", [](auto& f) { f[26] = 2; }},
        {"zero width", [](auto& f) { put32(f, 18, 0); }},
        {"negative width", [](auto& f) { put32(f, 18, static_cast<uint32_t>(-4)); }},
        {"zero height", [](auto& f) { put32(f, 22, 0); }},
        {"enormous width", [](auto& f) { put32(f, 18, 0x40000000); }},
        {"enormous height", [](auto& f) { put32(f, 22, 0x7FFFFFFF); }},
        {"most negative height", [](auto& f) { put32(f, 22, 0x80000000); }},
        {"pixel offset inside the headers", [](auto& f) { put32(f, 10, 20); }},
        {"pixel offset past the end", [](auto& f) { put32(f, 10, 0xFFFFFFF0); }},
        {"rows cut short", [](auto& f) { f.resize(f.size() - 13); }},
        {"taller than its rows", [](auto& f) { put32(f, 22, 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = makeBmp(4, 4, pattern);
        // The undamaged file has to decode first, so that the refusal below can only come from the
        // damage.
        ASSERT_TRUE(decodeBmp(file).has_value());
        c.damage(file);
        EXPECT_FALSE(decodeBmp(file).has_value());
    }
}

// The installed resource table is shared by the whole process, so the fixture swaps its own in and
// puts the earlier one back after each test.
class BitmapResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        good = makeBmp(6, 4, pattern);
        bad = makeBmp(6, 4, pattern);
        // Byte 28 holds the bits per pixel, so this file is registered but cannot be decoded.
        bad[28] = 16;
        // The entries point into good and bad, which must not be resized or destroyed while the
        // table is installed.
        resources = {{163, good.data(), good.size()}, {164, bad.data(), bad.size()}};
        previous = ResourceRegistry::installed();
        ResourceRegistry::install(resources);
    }
    void TearDown() override { ResourceRegistry::install(previous); }

    std::vector<uint8_t> good;
    std::vector<uint8_t> bad;
    std::vector<BitmapResource> resources;
    // A view only; it does not keep the earlier table's storage alive.
    std::span<const BitmapResource> previous;
};

TEST_F(BitmapResourceTest, LoadsByIdAndGivesEmptyBitmapsForMissingOrDamagedResources) {
    struct Case {
        int id;
        int width;
        int height;
    };
    // One good resource, one damaged and one id that is not in the table; the last two must look
    // alike to the caller.
    for (const Case& c : {Case{163, 6, 4}, Case{164, 0, 0}, Case{999, 0, 0}}) {
        // Allocated with new because the bitmap deletes itself when forget() drops the last
        // reference.
        auto* bitmap = new CBitmap(c.id);
        EXPECT_EQ(bitmap->resourceId(), c.id);
        EXPECT_EQ(bitmap->width(), c.width) << c.id;
        EXPECT_EQ(bitmap->height(), c.height) << c.id;
        EXPECT_EQ(bitmap->isLoaded(), c.width > 0);
        // An empty bitmap draws nothing and does not fail.
        PixelImage target(8, 8, 0);
        CDrawContext context(target);
        bitmap->draw(&context, {0, 0, 8, 8});
        if (c.width > 0) {
            // The bottom right pixel of the 6 x 4 picture; drawn at the origin, it keeps its
            // coordinates.
            EXPECT_EQ(target.pixel(5, 3), packPixel(pattern(5, 3)));
        }
        bitmap->forget();
    }
}

TEST_F(BitmapResourceTest, ReferencesKeepABitmapAliveUntilTheLastIsDropped) {
    auto* bitmap = new CBitmap(163);
    {
        BitmapRef held(bitmap);
        BitmapRef copy = held;
        // One reference from new and one from each BitmapRef; both of those are given back at the
        // end of the scope.
        EXPECT_EQ(bitmap->referenceCount(), 3);
    }
    EXPECT_EQ(bitmap->referenceCount(), 1);
    bitmap->remember();
    bitmap->forget();
    EXPECT_EQ(bitmap->referenceCount(), 1);
    bitmap->forget();  // deleted here; AddressSanitizer reports a leak or a double free otherwise
}

}  // namespace
}  // namespace vortan
