// PNG chunks around a zlib stream of stored deflate blocks.
#include "editor/toolkit/offscreen/PngEncoder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vortan {
namespace {

// Turns a picture into PNG bytes in memory and can put them on disk. encodePng writes the
// signature, then passes the header, the pixel stream and an empty end mark through putChunk,
// which frames each with its length and checksum. The pixel rows are first gathered whole, since
// the zlib stream cuts them into blocks without regard to rows and ends with a checksum over all
// of them. writePng encodes before it touches the disk.
constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kCrcPolynomial = 0xEDB88320;  // reflected CRC-32 of PNG and zlib
constexpr uint32_t kAdlerModulus = 65521;
constexpr size_t kStoredBlockMax = 65535;
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kFilterNone = 0;
constexpr uint8_t kZlibMethod = 0x78;   // deflate, 32 KiB window
constexpr uint8_t kZlibFlags = 0x01;    // no dictionary, fastest; makes the header a multiple of 31
constexpr uint8_t kFinalStoredBlock = 0x01;
constexpr uint8_t kStoredBlock = 0x00;

// Highest byte first, the order of PNG's numbers and of the closing Adler-32.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void putChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
    putU32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The length counts the data alone, but the checksum covers the type as well, so it starts at
    // typeAt.
    putU32(out, crc32(std::span<const uint8_t>(out).subspan(typeAt)));
}

}  // namespace

// Inverting on entry and on exit lets data be summed in pieces: the result for one piece, passed
// as crc, continues with the next.
uint32_t crc32(std::span<const uint8_t> data, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < t.size(); ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? kCrcPolynomial ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (uint8_t b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(std::span<const uint8_t> data) {
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : data) {
        // Reducing at each byte keeps both sums below 65521, so they cannot overflow and b fits
        // the upper 16 bits. The single byte 0x61 gives a = 98 and b = 98, hence 0x00620062; no
        // data gives 1.
        a = (a + byte) % kAdlerModulus;
        b = (b + a) % kAdlerModulus;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> encodePng(const PixelImage& image) {
    std::vector<uint8_t> out(kSignature.begin(), kSignature.end());
    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(image.width()));
    putU32(header, static_cast<uint32_t>(image.height()));
    header.insert(header.end(), {kBitDepth, kColourTypeRgb, 0, 0, 0});  // compression, filter, interlace: the only ones
    putChunk(out, "IHDR", header);

    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(image.height()) * (1 + 3 * static_cast<size_t>(image.width())));
    for (int y = 0; y < image.height(); ++y) {
        raw.push_back(kFilterNone);
        const uint32_t* row = image.row(y);
        for (int x = 0; x < image.width(); ++x) {
            raw.push_back(pixelRed(row[x]));
            raw.push_back(pixelGreen(row[x]));
            raw.push_back(pixelBlue(row[x]));
        }
    }
    std::vector<uint8_t> zlib = {kZlibMethod, kZlibFlags};
    size_t at = 0;
    // The body runs at least once, so an empty picture still gets a final block. 100000 raw bytes
    // make a block of 65535 marked 0x00 and one of 34465 marked 0x01.
    do {
        const size_t length = std::min(kStoredBlockMax, raw.size() - at);
        const bool last = at + length == raw.size();
        zlib.push_back(last ? kFinalStoredBlock : kStoredBlock);
        // Unlike PNG's own numbers, a stored block's length goes low byte first, followed by its
        // complement as a check.
        zlib.push_back(static_cast<uint8_t>(length));
        zlib.push_back(static_cast<uint8_t>(length >> 8));
        zlib.push_back(static_cast<uint8_t>(~length));
        zlib.push_back(static_cast<uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + length));
        at += length;
    } while (at < raw.size());
    putU32(zlib, adler32(raw));
    putChunk(out, "IDAT", zlib);
    putChunk(out, "IEND", {});
    return out;
}

bool writePng(const PixelImage& image, const std::string& path) {
    const std::vector<uint8_t> bytes = encodePng(image);
    const std::string temporary = path + ".tmp";
    {
        // The inner scope closes the file before the rename.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) std::remove(temporary.c_str());
    return !error;
}

}  // namespace vortan
