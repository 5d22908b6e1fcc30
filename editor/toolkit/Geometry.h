// Colours, points and rectangles of the view toolkit, in window pixels with the
// origin at the top left, x to the right and y down.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vortan {

struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    friend bool operator==(const CColor&, const CColor&) = default;
};

struct CPoint {
    int x = 0;
    int y = 0;

    friend bool operator==(const CPoint&, const CPoint&) = default;
};

// A rectangle covers the pixels left <= x < right and top <= y < bottom.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static CRect fromSize(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }

    // Swaps the edges where needed so that left <= right and top <= bottom.
    CRect normalized() const {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    CRect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    CRect inset(int dx, int dy) const { return {left + dx, top + dy, right - dx, bottom - dy}; }

    bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // The same with the right and bottom edges counted as inside.
    bool pointInsideInclusive(const CPoint& p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }

    // The common part; empty (all zero) when there is none.
    CRect intersection(const CRect& other) const {
        const CRect r{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                      std::min(bottom, other.bottom)};
        return r.isEmpty() ? CRect{} : r;
    }
    bool intersects(const CRect& other) const { return !intersection(other).isEmpty(); }
    // The smallest rectangle holding both; an empty rectangle adds nothing.
    CRect united(const CRect& other) const {
        if (isEmpty()) return other;
        if (other.isEmpty()) return *this;
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }

    friend bool operator==(const CRect&, const CRect&) = default;
};

}  // namespace vortan
