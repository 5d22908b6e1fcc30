// The golden pictures of the editor tests: compressed 8-bit RGB PNG files,
// written and read with zlib (only the files written here need reading).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "editor/toolkit/PixelImage.h"

namespace vortan::test {

namespace golden {

// Packs a picture into the bytes of a PNG file and unpacks such a file again, so that pictures can
// be kept on disk and compared pixel by pixel. Writing lays the pixels out as rows, compresses
// them in one go, wraps the result in chunks and saves the file in a single write. Reading walks
// the chunks to gather the size and the compressed bytes, and only then inflates them and fills
// the picture. Numbers in the file are big-endian, whatever the machine.
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
inline uint32_t get32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The length in front counts only the data, while the checksum covers the four type letters
    // and the data. For IEND the length is 0 and the checksum runs over the letters alone.
    put32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}
constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace golden

inline bool writeGoldenPng(const PixelImage& image, const std::string& path) {
    const int w = image.width();
    const int h = image.height();
    std::vector<uint8_t> raw;
    // One filter byte and three bytes per pixel for each row: a 262 x 125 picture takes 125 * 787
    // = 98375 bytes.
    raw.reserve(static_cast<size_t>(h) * (3 * w + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) {
            const uint32_t p = image.pixel(x, y);
            raw.insert(raw.end(), {pixelRed(p), pixelGreen(p), pixelBlue(p)});
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    // size goes in as the room in packed and comes back as the bytes used, so the buffer starts at
    // zlib's worst case and is cut afterwards.
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    packed.resize(size);
    std::vector<uint8_t> file(std::begin(golden::kSignature), std::end(golden::kSignature));
    std::vector<uint8_t> header;
    golden::put32(header, static_cast<uint32_t>(w));
    golden::put32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    golden::chunk(file, "IHDR", header);
    golden::chunk(file, "IDAT", packed);
    golden::chunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

// Null when the file is missing or not one that writeGoldenPng wrote.
inline std::optional<PixelImage> readGoldenPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 8 bytes of signature and 25 of IHDR chunk (13 of data, 12 around them). A missing file reads
    // as empty and ends here too.
    if (file.size() < 8 + 25) return std::nullopt;
    size_t p = 8;
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> packed;
    while (p + 12 <= file.size()) {
        const uint32_t length = golden::get32(&file[p]);
        if (p + 12 + length > file.size()) return std::nullopt;
        const std::string type(reinterpret_cast<const char*>(&file[p + 4]), 4);
        const uint8_t* data = &file[p + 8];
        if (type == "IHDR" && length >= 13) {
            w = golden::get32(data);
            h = golden::get32(data + 4);
            // The limit of 4096 also bounds the buffer below: at most 4096 * 12289 bytes, about 50
            // MB.
            if (data[8] != 8 || data[9] != 2 || w == 0 || h == 0 || w > 4096 || h > 4096) return std::nullopt;
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + length);
        }
        p += 12 + length;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(h) * (3 * w + 1));
    uLongf size = static_cast<uLongf>(raw.size());
    // Without an IHDR chunk w is still 0 and nothing is inflated. A stream that gives fewer bytes
    // than the size calls for is rejected, so the rows read below are complete.
    if (w == 0 || uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != raw.size())
        return std::nullopt;
    PixelImage image(static_cast<int>(w), static_cast<int>(h));
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = &raw[y * (3 * w + 1)];
        if (row[0] != 0) return std::nullopt;
        for (uint32_t x = 0; x < w; ++x)
            image.setPixel(static_cast<int>(x), static_cast<int>(y), packPixel(row[1 + 3 * x], row[2 + 3 * x], row[3 + 3 * x]));
    }
    return image;
}

}  // namespace vortan::test
