// The layout of the generated glyph images of the standard fonts (written by
// tools/font-glyphs): anti-aliased coverage masks, one byte per pixel.
#pragma once

#include <cstdint>

namespace vortan::fontdata {

// Character codes are Latin-1 bytes; the fonts cover these two ranges, in this
// order, and nothing else.
constexpr int kFirstAsciiCode = 0x20;
constexpr int kLastAsciiCode = 0x7E;
constexpr int kFirstLatin1Code = 0xA0;
constexpr int kLastLatin1Code = 0xFF;
constexpr int kGlyphCount = (kLastAsciiCode - kFirstAsciiCode + 1) + (kLastLatin1Code - kFirstLatin1Code + 1);

struct GlyphImage {
    uint8_t code;       // the Latin-1 character
    uint8_t width;      // of the coverage mask, in pixels
    uint8_t height;
    int8_t left;        // from the pen position to the mask's left column
    int8_t top;         // from the baseline up to the mask's top row
    uint8_t advance;    // pen movement after the character
    uint32_t coverage;  // index of the mask's first byte in the face's coverage array; rows top to bottom
};

struct FontFaceData {
    int id;          // the standard font id
    int pixelSize;   // character height (em size) in pixels
    int ascent;      // rows above the baseline
    int descent;     // rows below it
    const GlyphImage* glyphs;  // kGlyphCount entries in code order
    const uint8_t* coverage;
};

// Defined by the generated file.
extern const FontFaceData kStandardFontFaces[];
extern const int kStandardFontFaceCount;

}  // namespace vortan::fontdata
