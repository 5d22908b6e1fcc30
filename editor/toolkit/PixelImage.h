// The 32-bit pixel buffer that frames and bitmaps hold and the software
// renderer draws into: one 0x00RRGGBB word per pixel, rows top to bottom.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/toolkit/Geometry.h"

namespace vortan {

constexpr uint32_t packPixel(uint8_t red, uint8_t green, uint8_t blue) {
    return (uint32_t{red} << 16) | (uint32_t{green} << 8) | uint32_t{blue};
}
constexpr uint32_t packPixel(const CColor& c) { return packPixel(c.red, c.green, c.blue); }
constexpr uint8_t pixelRed(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
constexpr uint8_t pixelGreen(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
constexpr uint8_t pixelBlue(uint32_t p) { return static_cast<uint8_t>(p); }

// Not thread-safe; owned and used by one thread (the user-interface thread).
class PixelImage {
public:
    PixelImage() = default;
    PixelImage(int width, int height, uint32_t fill = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    CRect bounds() const { return {0, 0, width_, height_}; }

    // Unchecked access: callers clip first.
    uint32_t pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void setPixel(int x, int y, uint32_t p) { pixels_[static_cast<size_t>(y) * width_ + x] = p; }
    const uint32_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    uint32_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }

    void fill(const CRect& area, uint32_t p);
    // Copies the pixels of area (the same place in both images), clipped to both.
    void copyFrom(const PixelImage& source, const CRect& area);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace vortan
