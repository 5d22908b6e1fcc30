// Reads the artwork's bitmap files: uncompressed 24-bit BMP, rows bottom-up
// (or top-down when the height is negative) and padded to four bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "editor/toolkit/PixelImage.h"

namespace vortan {

// Larger pictures are refused, so that a damaged header cannot ask for an
// enormous allocation; the largest artwork is the 945 x 650 background.
constexpr int kMaxBitmapDimension = 8192;

// Returns no image for anything but a complete, well-formed 24-bit BMP: wrong
// signature, header or depth, compression, sizes out of range, or pixel rows
// that run past the end of the data. Any thread; keeps no state.
std::optional<PixelImage> decodeBmp(std::span<const uint8_t> file);

}  // namespace vortan
