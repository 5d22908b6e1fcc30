// The recurring parts of the pictures: module bodies, rims and wells.
#include "Fittings.h"

#include <algorithm>
#include <cmath>

namespace vortan::artwork {
namespace {

// Applied to the plate's bottom colour, not to the shade at the module's own row, so the rim is
// the same wherever a module lies on its plate.
constexpr double kRimShade = 0.55;     // the plates' own dark edge
constexpr double kLitBrightening = 0.07;
constexpr double kBodyTopLift = 0.05;  // the body catches the light at its top
constexpr double kBodyBottomShade = 0.12;

}  // namespace

Colour plateColourAt(const Section& section, int y) {
    // The cast avoids integer division, and the clamp holds rows outside the panel at its end
    // colours. With panel.y 100 and panel.h 200, row 150 gives t = 0.25.
    const double t = std::clamp((y - section.panel.y) / static_cast<double>(section.panel.h), 0.0, 1.0);
    return mix(section.style.top, section.style.bottom, t);
}

void drawModuleBody(cairo_t* cr, int w, int h, const Section& section, int top, bool lit) {
    // The plate is sampled at window rows top and top + h, so the body follows the plate behind
    // it; the gradient below runs in the surface's own rows, 0 to h.
    Colour upper = lighter(plateColourAt(section, top), kBodyTopLift);
    Colour lower = darker(plateColourAt(section, top + h), kBodyBottomShade);
    if (lit) {
        upper = lighter(upper, kLitBrightening);
        lower = lighter(lower, kLitBrightening);
    }
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
    addStop(body, 0, upper);
    addStop(body, 1, lower);
    cairo_set_source(cr, body);
    cairo_paint(cr);
    cairo_pattern_destroy(body);

    cairo_set_line_width(cr, 1);
    if (lit) {
        cairo_pattern_t* glow = cairo_pattern_create_linear(0, 0, w, h);
        addStop(glow, 0, kGlowStart);
        addStop(glow, 1, kGlowEnd);
        cairo_set_source(cr, glow);
        // Two nested rectangles in one path: the even-odd rule leaves the inner one unpainted, so
        // a 40 x 20 module gets a ring two pixels wide around a 36 x 16 body. The winding rule
        // would cover the body too.
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_rectangle(cr, 2, 2, w - 4, h - 4);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
        // The fill rule stays set on cr, so it goes back to cairo's default before later fills.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_pattern_destroy(glow);
        // The glow's bright inner edge, as on the program browser.
        strokeRectPath(cr, {1, 1, w - 2, h - 2});
        cairo_set_source_rgba(cr, 1, 1, 0.85, 0.55);
        cairo_stroke(cr);
        // The bevel and dark rim below would paint over the glow.
        return;
    }
    // Bevel: light along the top and left, dark along the bottom and right.
    cairo_move_to(cr, 1.5, h - 1.5);
    // A one-pixel line centred on 1.5 covers exactly pixel 1, just inside the rim on pixel 0.
    cairo_line_to(cr, 1.5, 1.5);
    cairo_line_to(cr, w - 1.5, 1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_stroke(cr);
    // Starting and ending at 2 keeps the dark line off the pixels of the light one.
    cairo_move_to(cr, w - 1.5, 2);
    cairo_line_to(cr, w - 1.5, h - 1.5);
    cairo_line_to(cr, 2, h - 1.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_stroke(cr);
    strokeRectPath(cr, {0, 0, w, h});
    setColour(cr, darker(section.style.bottom, kRimShade));
    cairo_stroke(cr);
}

void drawWell(cairo_t* cr, Rect r, Colour fill) {
    setColour(cr, fill);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    // The edge needs a free pixel on each side of r. For r = {10, 10, 20, 8} the dark line covers
    // column 9 and row 9, the light one column 30 and row 18; the dark line takes the two corners
    // where they meet.
    cairo_move_to(cr, r.x - 0.5, r.bottom() + 1);
    cairo_line_to(cr, r.x - 0.5, r.y - 0.5);
    cairo_line_to(cr, r.right() + 1, r.y - 0.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_stroke(cr);
    cairo_move_to(cr, r.right() + 0.5, r.y);
    cairo_line_to(cr, r.right() + 0.5, r.bottom() + 0.5);
    cairo_line_to(cr, r.x, r.bottom() + 0.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    cairo_stroke(cr);
}

void drawTextField(cairo_t* cr, Rect r, Colour fill) {
    constexpr double kRadius = 2.5;
    roundedRectPath(cr, r.x, r.y, r.w, r.h, kRadius);
    setColour(cr, fill);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    // Inset by half a pixel so the stroke stays inside r, with the radius cut by as much to keep
    // the curves parallel.
    roundedRectPath(cr, r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1, kRadius - 0.5);
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, r.y, 0, r.bottom());
    cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0, 0.5);
    cairo_pattern_add_color_stop_rgba(edge, 0.5, 0, 0, 0, 0.15);
    cairo_pattern_add_color_stop_rgba(edge, 1, 1, 1, 1, 0.3);
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
    // Lies in the row under the edge, and stops short of the rounded corners.
    cairo_move_to(cr, r.x + 2, r.y + 1.5);
    cairo_line_to(cr, r.right() - 2, r.y + 1.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    cairo_stroke(cr);
}

void drawSocket(cairo_t* cr, double cx, double cy, double radius, Colour fill) {
    constexpr double kRing = 1.5;  // visible around the icon's disc
    // cairo_arc draws a line from any current point, so the path must be empty on entry.
    cairo_arc(cr, cx, cy, radius + kRing, 0, 2 * M_PI);
    setColour(cr, fill);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    // For radius 8 the fill reaches 9.5 and this stroke covers 8.5 to 9.5, flush with its outer
    // border.
    cairo_arc(cr, cx, cy, radius + kRing - 0.5, 0, 2 * M_PI);
    cairo_pattern_t* edge = cairo_pattern_create_linear(cx - radius, cy - radius, cx + radius, cy + radius);
    cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(edge, 1, 1, 1, 1, 0.35);
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
}

}  // namespace vortan::artwork
