// PNG output of a frame's picture (screenshots, test renders): 8-bit RGB,
// stored (uncompressed) deflate blocks, so it needs no compression library.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editor/toolkit/PixelImage.h"

namespace vortan {

std::vector<uint8_t> encodePng(const PixelImage& image);
// Writes to a temporary file beside path and renames it over path; false on failure.
bool writePng(const PixelImage& image, const std::string& path);

// The checksums PNG and its zlib stream use.
uint32_t crc32(std::span<const uint8_t> data, uint32_t crc = 0);
uint32_t adler32(std::span<const uint8_t> data);

}  // namespace vortan
