// The software renderer behind every view's drawing.
#include "editor/toolkit/CDrawContext.h"

#include <algorithm>
#include <cstdlib>

#include "editor/toolkit/CFrame.h"
#include "editor/toolkit/Platform.h"

namespace vortan {
namespace {

// Draws lines, rectangles, text and images straight into a PixelImage in memory. Every operation
// limits its writes to the clip, which itself never reaches beyond the target, and adds the area
// it touched to one growing rectangle. That rectangle goes to the frame as damage when the context
// is destroyed, unless takeDrawnArea has collected it before.
constexpr int kFullCoverage = 255;
constexpr int kItalicLean = 4;  // rows per pixel of lean
constexpr int kUnderlineGap = 1;  // rows between the baseline and the underline

// Mixes by coverage and adds half the divisor to round to nearest: 200 over 100 at coverage 128
// gives (25600 + 12700 + 127) / 255 = 150.
uint8_t blendChannel(uint8_t src, uint8_t dst, int coverage) {
    return static_cast<uint8_t>((src * coverage + dst * (kFullCoverage - coverage) + kFullCoverage / 2) / kFullCoverage);
}

}  // namespace

CDrawContext::CDrawContext(PixelImage& target, CFrame* frame)
    : target_(target), frame_(frame), clip_(target.bounds()) {}

CDrawContext::~CDrawContext() {
    if (frame_ != nullptr && !drawn_.isEmpty()) frame_->addDamage(drawn_);
}

CPoint CDrawContext::windowScreenOrigin() const {
    return frame_ != nullptr ? frame_->windowScreenOrigin() : CPoint{};
}

int CDrawContext::mouseButtons() const { return platform().mouseButtons(); }

// The intersection keeps later writes inside the image, since fills, glyphs and blits rely on the
// clip alone. The new clip replaces the old one, so it can also widen it.
void CDrawContext::setClip(const CRect& clip) { clip_ = clip.intersection(target_.bounds()); }

void CDrawContext::setFont(FontId font, int style) {
    font_ = font;
    fontStyle_ = style;
}

// Empties the record, so the destructor reports only what is drawn after this call.
CRect CDrawContext::takeDrawnArea() {
    const CRect drawn = drawn_;
    drawn_ = {};
    return drawn;
}

void CDrawContext::addDrawn(const CRect& area) { drawn_ = drawn_.united(area.intersection(clip_)); }

void CDrawContext::plot(int x, int y, uint32_t pixel) {
    if (clip_.pointInside({x, y})) target_.setPixel(x, y, pixel);
}

// Bresenham's algorithm with one error term for both axes. The end point is not plotted: from
// (0,0) to (4,2) it sets (0,0), (1,1), (2,1) and (3,2). Joined segments thus share no pixel, and a
// line to the pen's own position draws nothing.
void CDrawContext::lineTo(const CPoint& p) {
    const uint32_t pixel = packPixel(frameColor_);
    int x = pen_.x;
    int y = pen_.y;
    const int dx = std::abs(p.x - x);
    const int dy = -std::abs(p.y - y);
    const int sx = x < p.x ? 1 : -1;
    const int sy = y < p.y ? 1 : -1;
    int error = dx + dy;
    // Right and bottom edges are exclusive, hence the added 1.
    addDrawn(CRect{std::min(x, p.x), std::min(y, p.y), std::max(x, p.x) + 1, std::max(y, p.y) + 1});
    while (x != p.x || y != p.y) {
        plot(x, y, pixel);
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += sx;
        }
        if (doubled <= dx) {
            error += dx;
            y += sy;
        }
    }
    pen_ = p;
}

// Clips before filling, because fill writes to the target without going through plot.
void CDrawContext::fillRect(const CRect& rect) {
    const CRect r = rect.normalized().intersection(clip_);
    target_.fill(r, packPixel(fillColor_));
    addDrawn(r);
}

// The outline lies inside the rectangle: the last column and row are right - 1 and bottom - 1.
void CDrawContext::drawRect(const CRect& rect) {
    const CRect r = rect.normalized();
    if (r.isEmpty()) return;
    const uint32_t pixel = packPixel(frameColor_);
    for (int x = r.left; x < r.right; ++x) {
        plot(x, r.top, pixel);
        plot(x, r.bottom - 1, pixel);
    }
    for (int y = r.top; y < r.bottom; ++y) {
        plot(r.left, y, pixel);
        plot(r.right - 1, y, pixel);
    }
    addDrawn(r);
}

// Writes through row pointers, so clip must lie within the target; drawString passes its rectangle
// cut to the current clip.
void CDrawContext::blendGlyph(const fontdata::GlyphImage& glyph, const uint8_t* coverage, int x, int baseline,
                              const CRect& clip) {
    const bool italic = (fontStyle_ & kItalicFace) != 0;
    const int top = baseline - glyph.top;
    for (int row = 0; row < glyph.height; ++row) {
        const int y = top + row;
        if (y < clip.top || y >= clip.bottom) continue;
        // Shifts rows to the right by their height above the baseline: 8 rows up gives 2 pixels, 3
        // rows up none.
        const int lean = italic ? (baseline - y) / kItalicLean : 0;
        const uint8_t* mask = coverage + glyph.coverage + static_cast<size_t>(row) * glyph.width;
        uint32_t* dst = target_.row(y);
        for (int column = 0; column < glyph.width; ++column) {
            const int px = x + glyph.left + column + lean;
            const int a = mask[column];
            if (a == 0 || px < clip.left || px >= clip.right) continue;
            const uint32_t d = dst[px];
            dst[px] = packPixel(blendChannel(fontColor_.red, pixelRed(d), a),
                                blendChannel(fontColor_.green, pixelGreen(d), a),
                                blendChannel(fontColor_.blue, pixelBlue(d), a));
        }
    }
}

// The text is centred vertically on the font's line height and cut off at rect.
void CDrawContext::drawString(std::string_view text, const CRect& rect, HoriAlign align) {
    const fontdata::FontFaceData& face = fontFace(font_);
    const CRect r = rect.normalized();
    const CRect clip = r.intersection(clip_);
    if (clip.isEmpty() || text.empty()) return;
    const int lineHeight = face.ascent + face.descent;
    // With top 10, height 20, ascent 11 and descent 3 the baseline is 10 + (20 - 14) / 2 + 11 =
    // 24.
    const int baseline = r.top + (r.height() - lineHeight) / 2 + face.ascent;
    const int width = stringWidth(text);
    int x = r.left;
    if (align == HoriAlign::Centre) x = r.left + (r.width() - width) / 2;
    if (align == HoriAlign::Right) x = r.right - width;
    const int startX = x;
    const bool bold = (fontStyle_ & kBoldFace) != 0;
    for (char c : text) {
        // The cast keeps characters above 127 from becoming negative glyph numbers where char is
        // signed.
        const fontdata::GlyphImage& glyph = fontGlyph(font_, static_cast<unsigned char>(c));
        blendGlyph(glyph, face.coverage, x, baseline, clip);
        // Bold is the same glyph drawn again one pixel to the right, which is why the advance
        // grows by one too.
        if (bold) blendGlyph(glyph, face.coverage, x + 1, baseline, clip);
        x += glyph.advance + (bold ? 1 : 0);
    }
    if ((fontStyle_ & kUnderlineFace) != 0) {
        const int y = baseline + kUnderlineGap;
        for (int px = startX; px < x; ++px) {
            if (clip.pointInside({px, y})) target_.setPixel(px, y, packPixel(fontColor_));
        }
    }
    addDrawn(CRect{startX, baseline - face.ascent, x + 1, baseline + face.descent}.intersection(clip));
}

void CDrawContext::blit(const PixelImage& source, const CRect& dest, const CPoint& sourceOffset, const uint32_t* key) {
    const CRect d = dest.normalized();
    // Where the source pixels land, so that nothing is read outside the source.
    const CRect landing{d.left - sourceOffset.x, d.top - sourceOffset.y, d.left - sourceOffset.x + source.width(),
                        d.top - sourceOffset.y + source.height()};
    // For a destination at left 100, an offset of 30 and a source 80 wide, landing spans 70 to
    // 150, so column 100 reads source column 30 and nothing is drawn from 150 on.
    const CRect covered = d.intersection(landing).intersection(clip_);
    if (covered.isEmpty()) return;
    for (int y = covered.top; y < covered.bottom; ++y) {
        const uint32_t* src = source.row(y - landing.top);
        uint32_t* dst = target_.row(y);
        for (int x = covered.left; x < covered.right; ++x) {
            const uint32_t p = src[x - landing.left];
            // Compares whole packed pixels, so only an exact match with the key is left out.
            if (key == nullptr || p != *key) dst[x] = p;
        }
    }
    addDrawn(covered);
}

void CDrawContext::drawImage(const PixelImage& source, const CRect& dest, const CPoint& sourceOffset) {
    blit(source, dest, sourceOffset, nullptr);
}

void CDrawContext::drawImageKeyed(const PixelImage& source, const CRect& dest, const CPoint& sourceOffset,
                                  const CColor& key) {
    const uint32_t packed = packPixel(key);
    blit(source, dest, sourceOffset, &packed);
}

}  // namespace vortan
