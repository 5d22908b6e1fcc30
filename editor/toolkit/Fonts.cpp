// Lookup in the generated glyph tables.
#include "editor/toolkit/Fonts.h"

namespace vortan {
namespace {

// Maps Latin-1 bytes to entries of the generated glyph tables and measures text by adding up their
// advances.
constexpr unsigned char kReplacementCode = '?';

// The two code ranges lie back to back: "A" (0x41) gives 33, and 0xE9 gives 95 + 73 = 168.
int glyphIndex(unsigned char code) {
    using namespace fontdata;
    if (code >= kFirstAsciiCode && code <= kLastAsciiCode) return code - kFirstAsciiCode;
    if (code >= kFirstLatin1Code && code <= kLastLatin1Code)
        return (kLastAsciiCode - kFirstAsciiCode + 1) + (code - kFirstLatin1Code);
    return -1;
}

}  // namespace

const fontdata::FontFaceData& fontFace(FontId font) {
    for (int i = 0; i < fontdata::kStandardFontFaceCount; ++i) {
        if (fontdata::kStandardFontFaces[i].id == static_cast<int>(font)) return fontdata::kStandardFontFaces[i];
    }
    // An id without a face gets the first one, so the table must not be empty.
    return fontdata::kStandardFontFaces[0];
}

const fontdata::GlyphImage& fontGlyph(FontId font, unsigned char code) {
    int index = glyphIndex(code);
    if (index < 0) index = glyphIndex(kReplacementCode);
    return fontFace(font).glyphs[index];
}

int fontLineHeight(FontId font) {
    const fontdata::FontFaceData& face = fontFace(font);
    return face.ascent + face.descent;
}

int textWidth(FontId font, int style, std::string_view text) {
    // Bold widens each character by one pixel: three with an advance of 7 measure 24 instead of
    // 21.
    const int boldExtra = (style & kBoldFace) != 0 ? 1 : 0;
    int width = 0;
    for (char c : text) width += fontGlyph(font, static_cast<unsigned char>(c)).advance + boldExtra;
    return width;
}

}  // namespace vortan
