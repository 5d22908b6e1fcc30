// Drawing helpers of the artwork tool. The fonts are read from fixed files
// and drawn without hinting, so the pixels do not depend on the machine's
// font configuration.
#include "Painter.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace vortan::artwork {
namespace {

// Turns pixel rectangles and 0..255 colours into cairo calls and sets text with three font files.
// loadFonts fills the fonts table that selectFont reads, so it has to succeed before text is
// drawn. selectFont in turn has to run before textWidth or drawText, which measure and draw with
// whatever font the context holds. Colour arithmetic stays in whole levels, which are divided by
// kLevels only when handed to cairo.
constexpr double kLevels = 255.0;

struct LoadedFont {
    const char* path;
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
};

FT_Library library = nullptr;
// In the order of FontKind, whose value selectFont uses as the index.
std::array<LoadedFont, 3> fonts{{{VORTAN_FONT_SANS}, {VORTAN_FONT_SANS_BOLD}, {VORTAN_FONT_LOGO}}};

// Rounds halves away from zero and clamps, so a mix factor outside 0 to 1 still yields a valid
// channel; 127.5 becomes 128.
int clampLevel(double v) {
    const long level = std::lround(v);
    return level < 0 ? 0 : level > 255 ? 255 : static_cast<int>(level);
}

}  // namespace

Colour mix(Colour a, Colour b, double t) {
    return {clampLevel(a.r + (b.r - a.r) * t), clampLevel(a.g + (b.g - a.g) * t),
            clampLevel(a.b + (b.b - a.b) * t)};
}
Colour lighter(Colour c, double t) { return mix(c, {255, 255, 255}, t); }
Colour darker(Colour c, double t) { return mix(c, {0, 0, 0}, t); }

void setColour(cairo_t* cr, Colour c, double alpha) {
    cairo_set_source_rgba(cr, c.r / kLevels, c.g / kLevels, c.b / kLevels, alpha);
}

void addStop(cairo_pattern_t* p, double offset, Colour c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r / kLevels, c.g / kLevels, c.b / kLevels, alpha);
}

void strokeRectPath(cairo_t* cr, Rect r) { cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.w - 1.0, r.h - 1.0); }

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius) {
    const double quarter = M_PI / 2;
    // Starts apart from any earlier current point; otherwise cairo_arc would draw a line from
    // there to the first corner. The lines cairo adds between the arcs form the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -quarter, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, quarter);
    cairo_arc(cr, x + radius, y + h - radius, radius, quarter, 2 * quarter);
    cairo_arc(cr, x + radius, y + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

bool loadFonts() {
    if (library == nullptr && FT_Init_FreeType(&library) != 0) return false;
    for (LoadedFont& font : fonts) {
        // A retry after a failure keeps the faces already loaded and goes on with the rest.
        if (font.cairoFace != nullptr) continue;
        if (FT_New_Face(library, font.path, 0, &font.face) != 0) {
            std::fprintf(stderr, "vortan-artwork: cannot read font %s\n", font.path);
            return false;
        }
        font.cairoFace = cairo_ft_font_face_create_for_ft_face(font.face, 0);
    }
    return true;
}

void selectFont(cairo_t* cr, FontKind kind, double pixelSize) {
    cairo_set_font_face(cr, fonts[static_cast<size_t>(kind)].cairoFace);
    cairo_set_font_size(cr, pixelSize);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double textWidth(cairo_t* cr, std::string_view text) {
    const std::string s(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    return extents.x_advance;
}

double drawText(cairo_t* cr, std::string_view text, Rect area, Align align, Colour colour) {
    const std::string s(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    // Its y_bearing is negative, as the letter rises above the baseline, so subtracting it below
    // adds the capital height: an area 24 high and an 8-pixel H put the baseline 16 down, with 8
    // free above and below.
    cairo_text_extents_t capital;
    cairo_text_extents(cr, "H", &capital);
    double x = area.x;
    if (align == Align::Centre) x = area.x + (area.w - extents.x_advance) / 2;
    if (align == Align::Right) x = area.right() - extents.x_advance;
    // Whole-pixel baselines keep the strokes of equal labels alike.
    const double baseline = std::round(area.y + (area.h - capital.y_bearing) / 2);
    cairo_move_to(cr, std::round(x), baseline);
    setColour(cr, colour);
    cairo_show_text(cr, s.c_str());
    // cairo_show_text leaves a current point behind the text, which would otherwise join the next
    // path.
    cairo_new_path(cr);
    return extents.x_advance;
}

void drawEngravedText(cairo_t* cr, std::string_view text, Rect area, Align align, Colour ink, Colour relief) {
    // The relief goes first so that the ink covers it wherever the two overlap.
    drawText(cr, text, {area.x, area.y + 1, area.w, area.h}, align, relief);
    drawText(cr, text, area, align, ink);
}

}  // namespace vortan::artwork
