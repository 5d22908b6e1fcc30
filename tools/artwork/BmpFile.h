// Writes a cairo picture as the editor's bitmap file format: 24-bit
// uncompressed BMP with a BITMAPINFOHEADER, rows bottom-up, padded to 4 bytes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vortan::artwork {

// The surface must be CAIRO_FORMAT_RGB24 (or ARGB32, whose alpha is dropped).
std::vector<uint8_t> encodeBmp(cairo_surface_t* surface);

// Returns false when the file cannot be written completely.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace vortan::artwork
