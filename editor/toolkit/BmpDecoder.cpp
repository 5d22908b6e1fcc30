// BMP decoding for the artwork; every offset and size in the file is checked
// before it is used.
#include "editor/toolkit/BmpDecoder.h"

#include <cstdlib>

namespace vortan {
namespace {

// Turns the bytes of a BMP file into a PixelImage in three steps: check signature and headers,
// work out where the pixel rows lie, then copy them row by row into top-down order. The small
// readers do no bounds checks, so decodeBmp compares the file size first.
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderMinSize = 40;  // BITMAPINFOHEADER; later versions only add fields
constexpr size_t kPixelOffsetField = 10;
constexpr uint16_t kBitsPerPixel = 24;
constexpr uint32_t kUncompressed = 0;
constexpr size_t kBytesPerPixel = 3;
constexpr size_t kRowAlignment = 4;

// Assembles the bytes lowest first, as BMP stores them, whatever the machine's byte order; at + 3
// must lie inside d.
uint32_t readU32(std::span<const uint8_t> d, size_t at) {
    return uint32_t{d[at]} | (uint32_t{d[at + 1]} << 8) | (uint32_t{d[at + 2]} << 16) | (uint32_t{d[at + 3]} << 24);
}
uint16_t readU16(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}
int32_t readI32(std::span<const uint8_t> d, size_t at) { return static_cast<int32_t>(readU32(d, at)); }

}  // namespace

std::optional<PixelImage> decodeBmp(std::span<const uint8_t> file) {
    if (file.size() < kFileHeaderSize + kInfoHeaderMinSize || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    // Held in 64 bits so that the sums below cannot wrap around and pass the size checks.
    const uint64_t pixelOffset = readU32(file, kPixelOffsetField);
    const uint64_t infoSize = readU32(file, kFileHeaderSize);
    if (infoSize < kInfoHeaderMinSize || kFileHeaderSize + infoSize > file.size()) return std::nullopt;
    const size_t info = kFileHeaderSize;
    const int32_t width = readI32(file, info + 4);
    const int32_t rawHeight = readI32(file, info + 8);
    const uint16_t planes = readU16(file, info + 12);
    const uint16_t bits = readU16(file, info + 14);
    const uint32_t compression = readU32(file, info + 16);
    if (planes != 1 || bits != kBitsPerPixel || compression != kUncompressed) return std::nullopt;
    // The lower limit also makes the negation below valid, since the smallest int32_t has no
    // positive counterpart.
    if (width <= 0 || width > kMaxBitmapDimension || rawHeight == 0 || rawHeight < -kMaxBitmapDimension ||
        rawHeight > kMaxBitmapDimension) {
        return std::nullopt;
    }
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    const uint64_t rowBytes = static_cast<uint64_t>(width) * kBytesPerPixel;
    // Rounds up to a multiple of four: 945 pixels take 2835 bytes, so rows start 2836 bytes apart.
    const uint64_t stride = (rowBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    // The padding after the last row is often left out, so it is not required.
    if (pixelOffset < kFileHeaderSize + infoSize ||
        pixelOffset + stride * static_cast<uint64_t>(height - 1) + rowBytes > file.size()) {
        return std::nullopt;
    }

    PixelImage image(width, height);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file of 650 rows, image row 0 comes from file row 649.
        const int fileRow = bottomUp ? height - 1 - y : y;
        const uint8_t* src = file.data() + pixelOffset + stride * static_cast<uint64_t>(fileRow);
        uint32_t* dst = image.row(y);
        // The file stores blue, green, red; packPixel takes red first.
        for (int x = 0; x < width; ++x, src += kBytesPerPixel) dst[x] = packPixel(src[2], src[1], src[0]);
    }
    return image;
}

}  // namespace vortan
