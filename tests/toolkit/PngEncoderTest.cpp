// PNG output: a small independent reader checks the signature, every chunk's
// CRC, the zlib stream (header, stored blocks, Adler-32) and the pixels.
#include "editor/toolkit/offscreen/PngEncoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vortan {
namespace {

// Reads four bytes without a bounds check, so the caller sees to it that at + 3 is inside. The
// bytes 00 00 01 2C give 300. They are widened before the shift, since a promoted byte of 0x80 or
// more would reach the sign bit of an int.
uint32_t bigEndian(const std::vector<uint8_t>& d, size_t at) {
    return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// Bit by bit, as the sample code of the PNG standard computes it.
uint32_t referenceCrc(const uint8_t* data, size_t size) {
    // The register starts with all bits set and is inverted at the end, so no input at all gives
    // 0.
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// rgb holds three bytes per pixel, row after row, with the filter bytes taken out. storedBlocks
// lets a test see whether a large image was split.
struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    int storedBlocks = 0;
};

// Reads what the encoder writes (8-bit RGB, stored deflate blocks, filter 0);
// fails the test on anything else or on a bad checksum.
std::optional<DecodedPng> readPng(const std::vector<uint8_t>& file) {
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) {
        // The ASSERT macros need a function returning void, so a fatal problem is recorded with
        // ADD_FAILURE and ended by an empty result.
        ADD_FAILURE() << "signature";
        return std::nullopt;
    }
    DecodedPng png;
    std::vector<uint8_t> zlib;
    bool ended = false;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so the step is 12 plus
    // the length. An IHDR of 13 bytes leads from 8 to 33.
    for (size_t at = 8; at < file.size() && !ended;) {
        const uint32_t length = bigEndian(file, at);
        const std::string type(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8);
        if (at + 12 + length > file.size()) {
            ADD_FAILURE() << "chunk " << type << " runs past the end";
            return std::nullopt;
        }
        const uint8_t* data = file.data() + at + 8;
        // The CRC covers the type and the data but not the length field, hence the start at at + 4
        // and the size length + 4.
        EXPECT_EQ(bigEndian(file, at + 8 + length), referenceCrc(file.data() + at + 4, length + 4)) << type;
        if (type == "IHDR") {
            std::vector<uint8_t> h(data, data + length);
            png.width = static_cast<int>(bigEndian(h, 0));
            png.height = static_cast<int>(bigEndian(h, 4));
            EXPECT_EQ(h[8], 8) << "bit depth";
            EXPECT_EQ(h[9], 2) << "RGB";
        } else if (type == "IDAT") {
            // The zlib stream may be spread over several IDAT chunks, so it is joined first and
            // parsed after the loop.
            zlib.insert(zlib.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
            // The length is left out of this sum, so an IEND that carries data fails as well.
            EXPECT_EQ(at + 12, file.size()) << "nothing after IEND";
        }
        at += 12 + length;
    }
    EXPECT_TRUE(ended);
    // Six bytes are the 2-byte header and the 4-byte Adler-32. The header read as one number must
    // divide by 31, as 0x7801 = 30721 = 31 * 991 does, and the low four bits of its first byte
    // name deflate as method 8.
    if (zlib.size() < 6 || ((zlib[0] << 8) | zlib[1]) % 31 != 0 || (zlib[0] & 0x0F) != 8) {
        ADD_FAILURE() << "zlib header";
        return std::nullopt;
    }
    std::vector<uint8_t> raw;
    size_t at = 2;
    for (bool last = false; !last;) {
        // Bits 1 and 2 give the block type, 0 for stored. The block's header takes five bytes: one
        // for the flags, two for the length and two for its complement.
        if (at + 5 > zlib.size() || (zlib[at] & 0x06) != 0) {
            ADD_FAILURE() << "not a stored block";
            return std::nullopt;
        }
        last = (zlib[at] & 1) != 0;
        // Deflate stores these lengths low byte first, unlike the chunk lengths, so bigEndian()
        // does not fit here.
        const unsigned len = zlib[at + 1] | (zlib[at + 2] << 8);
        const unsigned nlen = zlib[at + 3] | (zlib[at + 4] << 8);
        EXPECT_EQ(len ^ 0xFFFF, nlen);
        raw.insert(raw.end(), zlib.begin() + static_cast<long>(at) + 5, zlib.begin() + static_cast<long>(at + 5 + len));
        at += 5 + len;
        ++png.storedBlocks;
    }
    // Adler-32 runs over the unpacked bytes, filter bytes included. A single byte 97 makes both
    // sums 98, which gives 0x00620062.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // After the last block the position stands on the checksum, which is stored high byte first
    // again.
    EXPECT_EQ(bigEndian(zlib, at), (b << 16) | a) << "Adler-32";
    // One filter byte comes before the pixels of each row: 7 pixels make 22 bytes, and three such
    // rows make 66. The size has to match before the rows are cut out below.
    const size_t rowBytes = 1 + 3 * static_cast<size_t>(png.width);
    if (raw.size() != rowBytes * png.height) {
        ADD_FAILURE() << "image data size";
        return std::nullopt;
    }
    for (int y = 0; y < png.height; ++y) {
        EXPECT_EQ(raw[y * rowBytes], 0) << "filter of row " << y;
        png.rgb.insert(png.rgb.end(), raw.begin() + static_cast<long>(y * rowBytes + 1),
                       raw.begin() + static_cast<long>((y + 1) * rowBytes));
    }
    return png;
}

// Red follows x, green follows y and blue mixes both, so swapped channels or swapped axes show up:
// the pixel at 5, 3 is 5, 3, 6. Sides up to 256 keep the red and green values from wrapping.
PixelImage gradient(int width, int height) {
    PixelImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, packPixel(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)));
    return image;
}

TEST(PngEncoderTest, OutputDecodesToThePixelsItWasMadeFrom) {
    // 1 x 1, and an image larger than one stored block (65535 bytes).
    for (auto [width, height] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{200, 150}}) {
        SCOPED_TRACE(width);
        const PixelImage image = gradient(width, height);
        const std::optional<DecodedPng> png = readPng(encodePng(image));
        ASSERT_TRUE(png.has_value());
        EXPECT_EQ(png->width, width);
        EXPECT_EQ(png->height, height);
        // 200 x 150 makes 90000 colour bytes, more than the 16-bit length of one stored block can
        // express.
        if (width * height * 3 > 65535) {
            EXPECT_GT(png->storedBlocks, 1);
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = 3 * (static_cast<size_t>(y) * width + x);
                const uint32_t p = image.pixel(x, y);
                // ASSERT stops at the first wrong pixel instead of reporting thousands.
                ASSERT_EQ(png->rgb[i], pixelRed(p));
                ASSERT_EQ(png->rgb[i + 1], pixelGreen(p));
                ASSERT_EQ(png->rgb[i + 2], pixelBlue(p));
            }
        }
    }
}

TEST(PngEncoderTest, ChecksumsMatchTheirKnownValues) {
    const std::string text = "123456789";
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // These call the encoder's own checksum functions, with results that do not depend on the
    // reader above.
    EXPECT_EQ(crc32(bytes), 0xCBF43926u);
    EXPECT_EQ(adler32(bytes), 0x091E01DEu);
}

TEST(PngEncoderTest, WritesTheFileWholeAndReportsAnUnwritablePath) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vortan-png-test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "shot.png").string();
    const PixelImage image = gradient(5, 4);
    ASSERT_TRUE(writePng(image, path));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, encodePng(image));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // The folder does not exist, and the writer is expected to report failure rather than create
    // it.
    EXPECT_FALSE(writePng(image, (dir / "no-such-folder" / "shot.png").string()));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vortan
