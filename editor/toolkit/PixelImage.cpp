// The toolkit's pixel buffer.
#include "editor/toolkit/PixelImage.h"

#include <algorithm>

namespace vortan {

// Holds one word per pixel in a single row-by-row buffer, with negative sizes taken as 0. Both
// bulk operations clip first and then work row by row, since row() checks nothing.
PixelImage::PixelImage(int width, int height, uint32_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_, fill) {}

void PixelImage::fill(const CRect& area, uint32_t p) {
    const CRect r = area.intersection(bounds());
    for (int y = r.top; y < r.bottom; ++y) std::fill(row(y) + r.left, row(y) + r.right, p);
}

void PixelImage::copyFrom(const PixelImage& source, const CRect& area) {
    // Clipping to both images lets their sizes differ.
    const CRect r = area.intersection(bounds()).intersection(source.bounds());
    for (int y = r.top; y < r.bottom; ++y) std::copy(source.row(y) + r.left, source.row(y) + r.right, row(y) + r.left);
}

}  // namespace vortan
