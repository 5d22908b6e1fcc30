// The toolkit's standard fonts: glyph lookup and text measurement over the
// generated glyph images (Latin-1 text, one byte per character).
#pragma once

#include <string_view>

#include "editor/toolkit/FontData.h"

namespace vortan {

// The standard fonts by id, with their character heights.
enum class FontId : int {
    Normal = 3,  // 12 pixels
    Small = 4,   // 11 pixels
};

// Font style bits. The fonts come in one weight and slant; bold and italic are
// made from it (a second pass one pixel to the right; rows leaned right).
constexpr int kNormalFace = 0;
constexpr int kBoldFace = 1;
constexpr int kItalicFace = 2;
constexpr int kUnderlineFace = 4;

// Any thread: the data is constant.
const fontdata::FontFaceData& fontFace(FontId font);
// The glyph of a Latin-1 character; characters the fonts lack show as "?".
const fontdata::GlyphImage& fontGlyph(FontId font, unsigned char code);
int fontLineHeight(FontId font);
// Sum of the advances of text in pixels.
int textWidth(FontId font, int style, std::string_view text);

}  // namespace vortan
