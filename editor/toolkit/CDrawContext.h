// The drawing context: a software renderer into a frame's pixel buffer with a
// pen for one-pixel lines, filled rectangles, bitmap blits and text.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/toolkit/Fonts.h"
#include "editor/toolkit/Geometry.h"
#include "editor/toolkit/PixelImage.h"

namespace vortan {

class CFrame;

enum class HoriAlign { Left, Centre, Right };

// User-interface thread. A context draws into its target, clipped to the clip
// rectangle; when it belongs to a frame, what it drew reaches the window when
// the frame next shows its changes (at the latest when the context goes away).
class CDrawContext {
public:
    // frame may be null: a context for a plain image (tests, bitmaps).
    explicit CDrawContext(PixelImage& target, CFrame* frame = nullptr);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // Origin of the view area inside the target; (0, 0) for views placed on a
    // frame. Views add it to their coordinates; the primitives do not.
    CPoint offset() const { return offset_; }
    void setOffset(const CPoint& offset) { offset_ = offset; }
    // Top-left corner of the frame's window on the screen.
    CPoint windowScreenOrigin() const;
    // Mouse buttons and modifier keys held now (kLeftButton ... kSystemKey).
    int mouseButtons() const;

    void setClip(const CRect& clip);
    CRect clip() const { return clip_; }

    void setFont(FontId font, int style = kNormalFace);
    FontId font() const { return font_; }
    int fontStyle() const { return fontStyle_; }
    void setFontColor(const CColor& color) { fontColor_ = color; }
    CColor fontColor() const { return fontColor_; }
    // The pen of lines and rectangle outlines: one pixel wide.
    void setFrameColor(const CColor& color) { frameColor_ = color; }
    CColor frameColor() const { return frameColor_; }
    void setFillColor(const CColor& color) { fillColor_ = color; }
    CColor fillColor() const { return fillColor_; }

    void moveTo(const CPoint& p) { pen_ = p; }
    CPoint penPosition() const { return pen_; }
    // A line from the pen to p, p itself left out; the pen moves to p.
    void lineTo(const CPoint& p);
    void fillRect(const CRect& rect);
    // Outline just inside rect, in the frame colour.
    void drawRect(const CRect& rect);

    // One line of text with a transparent background, vertically centred in
    // rect and placed horizontally by align; clipped to rect.
    void drawString(std::string_view text, const CRect& rect, HoriAlign align = HoriAlign::Centre);
    int stringWidth(std::string_view text) const { return textWidth(font_, fontStyle_, text); }

    // Copies source pixels starting at sourceOffset into dest, as far as the
    // source reaches; with a colour key, source pixels of that colour are left out.
    void drawImage(const PixelImage& source, const CRect& dest, const CPoint& sourceOffset);
    void drawImageKeyed(const PixelImage& source, const CRect& dest, const CPoint& sourceOffset, const CColor& key);

    PixelImage& target() { return target_; }
    // Everything drawn since the context was made, or since takeDrawnArea.
    CRect takeDrawnArea();

private:
    void plot(int x, int y, uint32_t pixel);
    void blendGlyph(const fontdata::GlyphImage& glyph, const uint8_t* coverage, int x, int baseline,
                    const CRect& clip);
    void blit(const PixelImage& source, const CRect& dest, const CPoint& sourceOffset, const uint32_t* key);
    void addDrawn(const CRect& area);

    PixelImage& target_;
    CFrame* frame_;
    CPoint offset_{};
    CRect clip_;
    CRect drawn_{};
    FontId font_ = FontId::Normal;
    int fontStyle_ = kNormalFace;
    CColor fontColor_{0, 0, 0, 255};
    CColor frameColor_{0, 0, 0, 255};
    CColor fillColor_{255, 255, 255, 255};
    CPoint pen_{};
};

}  // namespace vortan
