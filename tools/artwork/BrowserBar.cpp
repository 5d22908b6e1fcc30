// The program browser strip: a grey field, split into the program part on
// the left and the name part on the right, in a dark or a glowing rim.
#include <cmath>

#include "Painter.h"
#include "PanelLayout.h"
#include "Pictures.h"

namespace vortan::artwork {
namespace {

constexpr int kBarWidth = 241;
constexpr int kBarHeight = 31;
constexpr int kMenuWidth = 125;  // the program part; the name part follows it
constexpr int kBarX = 395;  // where the strip lies in the window
constexpr int kBarY = 539;
constexpr double kRadius = 4;
constexpr Colour kFieldTop{214, 216, 218};
constexpr Colour kFieldBottom{186, 189, 193};
constexpr Colour kDarkRim{44, 47, 52};

}  // namespace

cairo_surface_t* drawBrowserBar(bool active) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kBarWidth, kBarHeight);
    cairo_t* cr = cairo_create(surface);
    // The rounded corners show the place the strip covers, so that they
    // blend into the window.
    const Section* program = sectionAt(kBarX, kBarY);
    setColour(cr, program != nullptr ? placeColour(*program) : Colour{0, 0, 0});
    cairo_paint(cr);

    cairo_pattern_t* rim = cairo_pattern_create_linear(0, 0, kBarWidth, 0);
    if (active) {
        addStop(rim, 0, kGlowStart);
        addStop(rim, 1, kGlowEnd);
    } else {
        addStop(rim, 0, kDarkRim);
        addStop(rim, 1, kDarkRim);
    }
    roundedRectPath(cr, 0, 0, kBarWidth, kBarHeight, kRadius);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    if (active) {
        // The glow's bright inner edge.
        roundedRectPath(cr, 1.5, 1.5, kBarWidth - 3, kBarHeight - 3, kRadius - 1);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 1, 1, 0.85, 0.55);
        cairo_stroke(cr);
    }
    cairo_pattern_destroy(rim);

    const double inset = 3;
    roundedRectPath(cr, inset, inset, kBarWidth - 2 * inset, kBarHeight - 2 * inset, kRadius - 2);
    cairo_pattern_t* field = cairo_pattern_create_linear(0, inset, 0, kBarHeight - inset);
    addStop(field, 0, kFieldTop);
    addStop(field, 1, kFieldBottom);
    cairo_set_source(cr, field);
    cairo_fill(cr);
    cairo_pattern_destroy(field);

    // Inner shadow along the top, so the field reads as set into the rim.
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, inset + 1, inset + 0.5);
    cairo_line_to(cr, kBarWidth - inset - 1, inset + 0.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_stroke(cr);

    // A groove between the program part and the name part.
    const double groove = kMenuWidth - 0.5;
    cairo_move_to(cr, groove, inset + 3);
    cairo_line_to(cr, groove, kBarHeight - inset - 3);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_stroke(cr);
    cairo_move_to(cr, groove + 1, inset + 3);
    cairo_line_to(cr, groove + 1, kBarHeight - inset - 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return surface;
}

}  // namespace vortan::artwork
