// Drawing helpers shared by the artwork pictures: rectangles, colours, the
// three fonts and centred text on a cairo context.
#pragma once

#include <cairo.h>

#include <string_view>

namespace vortan::artwork {

// A pixel rectangle: top-left corner and size, in picture pixels.
struct Rect {
    int x;
    int y;
    int w;
    int h;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
};

// An opaque colour, channels 0..255 as the bitmaps store them.
struct Colour {
    int r;
    int g;
    int b;
};

// Mixes a towards b by t (0 keeps a, 1 gives b), rounding to whole levels.
Colour mix(Colour a, Colour b, double t);
Colour lighter(Colour c, double t);  // towards white
Colour darker(Colour c, double t);   // towards black

// The glow of an element that is active (dragged, learning, its menu open):
// from yellow at its start to red at its end.
constexpr Colour kGlowStart{255, 228, 40};
constexpr Colour kGlowEnd{236, 36, 24};

void setColour(cairo_t* cr, Colour c, double alpha = 1.0);
void addStop(cairo_pattern_t* p, double offset, Colour c, double alpha = 1.0);

// The rectangle's outline path, inset by half a pixel so that a one-pixel
// stroke lands on whole pixels.
void strokeRectPath(cairo_t* cr, Rect r);
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);

enum class FontKind { Regular, Bold, Logo };

// Loads the font files once; the faces live until the program ends. Returns
// false (and prints which file) when a font cannot be read.
bool loadFonts();
void selectFont(cairo_t* cr, FontKind kind, double pixelSize);

enum class Align { Left, Centre, Right };

// Draws one line of text vertically centred on its capital height in the
// area, aligned horizontally as asked. Returns the text's advance width.
double drawText(cairo_t* cr, std::string_view text, Rect area, Align align, Colour colour);
double textWidth(cairo_t* cr, std::string_view text);

// Text with a one-pixel relief: a shadow below on light ink, a highlight
// below on dark ink, as engraved lettering on a panel looks.
void drawEngravedText(cairo_t* cr, std::string_view text, Rect area, Align align, Colour ink, Colour relief);

}  // namespace vortan::artwork
