// BMP encoding of the artwork pictures.
#include "BmpFile.h"

#include <cstdio>

namespace vortan::artwork {
namespace {

// Turns a cairo image surface into a BMP held in memory, and writes byte buffers to disk.
// encodeBmp only ever appends, so the order of its calls is the layout of the file: file header,
// info header, then the rows. Sizes are therefore worked out before the first byte goes out.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint16_t kPlanes = 1;
constexpr uint16_t kBitsPerPixel = 24;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch
constexpr uint32_t kBytesPerPixel = 3;
constexpr uint32_t kRowAlignment = 4;

// Low byte first on any host: put32 writes 2835, which is 0x0B13, as 13 0B 00 00.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v));
    put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::vector<uint8_t> encodeBmp(cairo_surface_t* surface) {
    // Cairo may still hold pending drawing, which must reach the pixel memory before it is read
    // directly.
    cairo_surface_flush(surface);
    const uint32_t width = static_cast<uint32_t>(cairo_image_surface_get_width(surface));
    const uint32_t height = static_cast<uint32_t>(cairo_image_surface_get_height(surface));
    const int sourceStride = cairo_image_surface_get_stride(surface);
    const uint8_t* pixels = cairo_image_surface_get_data(surface);
    // Rounds up to a multiple of four: 82 pixels take 246 bytes and give a stride of 248, so two
    // padding bytes follow.
    const uint32_t stride = (width * kBytesPerPixel + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    const uint32_t imageSize = stride * height;
    const uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize;

    std::vector<uint8_t> out;
    out.reserve(pixelOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + imageSize);
    put32(out, 0);  // two reserved 16-bit fields
    put32(out, pixelOffset);
    put32(out, kInfoHeaderSize);
    put32(out, width);
    put32(out, height);  // positive: bottom-up rows
    put16(out, kPlanes);
    put16(out, kBitsPerPixel);
    put32(out, kUncompressed);
    put32(out, imageSize);
    put32(out, kPixelsPerMetre);
    put32(out, kPixelsPerMetre);
    put32(out, 0);  // no palette
    put32(out, 0);  // all colours important

    // The test comes before the decrement, so the unsigned counter runs from height - 1 to 0 and a
    // height of 0 writes no rows.
    for (uint32_t row = height; row-- > 0;) {
        // cairo keeps each pixel as one native 32-bit word 0xAARRGGBB.
        const auto* source = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(row) * sourceStride);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = source[x];
            // Blue, green, red is the order BMP wants; the top byte is dropped.
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
        }
        for (uint32_t pad = width * kBytesPerPixel; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. It also flushes
    // buffered data, so a write error may show only here.
    return std::fclose(file) == 0 && written;
}

}  // namespace vortan::artwork
