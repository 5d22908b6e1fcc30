// The product logo: a whirl of blades, the product name and the vendor.
#include <algorithm>
#include <cmath>

#include "Painter.h"
#include "PanelLayout.h"
#include "Pictures.h"

namespace vortan::artwork {
namespace {

constexpr int kBlades = 6;
constexpr int kBladeSteps = 60;
constexpr double kBladeSweep = 1.15 * M_PI;
constexpr double kEmblemRadius = 40;
constexpr double kHubRadius = 6;
constexpr double kBladeWidth = 11;
// The blades run from the cool blue to the warm red of the value graphs.
constexpr Colour kCool{64, 120, 230};
constexpr Colour kWarm{236, 60, 48};
constexpr Colour kNameInk{238, 236, 230};
constexpr Colour kVendorInk{176, 180, 188};
constexpr Colour kGroove{16, 17, 19};

void drawEmblem(cairo_t* cr, double cx, double cy) {
    // A recessed disc for the whirl to sit in.
    cairo_arc(cr, cx, cy, kEmblemRadius + 3, 0, 2 * M_PI);
    cairo_pattern_t* well = cairo_pattern_create_linear(0, cy - kEmblemRadius, 0, cy + kEmblemRadius);
    addStop(well, 0, {18, 19, 22});
    addStop(well, 1, {46, 48, 52});
    cairo_set_source(cr, well);
    cairo_fill(cr);
    cairo_pattern_destroy(well);

    for (int b = 0; b < kBlades; ++b) {
        const double start = 2 * M_PI * b / kBlades;
        cairo_new_path(cr);
        // Each blade is a spiral arm that widens as it leaves the hub; its
        // outer edge is walked outwards and the inner edge back.
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i <= kBladeSteps; ++i) {
                const int step = side == 0 ? i : kBladeSteps - i;
                const double t = static_cast<double>(step) / kBladeSteps;
                const double angle = start + t * kBladeSweep;
                const double half = 0.5 * kBladeWidth * std::sin(M_PI * std::min(1.0, t * 1.25)) + 0.3;
                const double radius = kHubRadius + t * (kEmblemRadius - kHubRadius) + (side == 0 ? half : -half);
                cairo_line_to(cr, cx + radius * std::cos(angle), cy + radius * std::sin(angle));
            }
        }
        cairo_close_path(cr);
        const Colour c = mix(kCool, kWarm, static_cast<double>(b) / (kBlades - 1));
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, kHubRadius, cx, cy, kEmblemRadius);
        addStop(glow, 0, lighter(c, 0.45));
        addStop(glow, 1, c);
        cairo_set_source(cr, glow);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(glow);
        cairo_set_line_width(cr, 0.8);
        setColour(cr, darker(c, 0.5));
        cairo_stroke(cr);
    }
    cairo_arc(cr, cx, cy, kHubRadius, 0, 2 * M_PI);
    setColour(cr, {226, 228, 232});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    setColour(cr, kGroove);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, kEmblemRadius + 3.5, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_stroke(cr);
}

}  // namespace

void drawLogo(cairo_t* cr, Rect plate) {
    cairo_save(cr);
    const double cx = plate.x + 14 + kEmblemRadius;
    const double cy = plate.y + plate.h / 2.0;
    drawEmblem(cr, cx, cy);

    const int textLeft = static_cast<int>(cx + kEmblemRadius + 16);
    const Rect nameArea{textLeft, plate.y + 34, plate.right() - 10 - textLeft, 44};
    selectFont(cr, FontKind::Logo, 15);
    drawText(cr, "T H E", {nameArea.x + 2, nameArea.y - 18, nameArea.w, 16}, Align::Left, kVendorInk);
    selectFont(cr, FontKind::Logo, 44);
    drawText(cr, "Vortan", {nameArea.x, nameArea.y + 1, nameArea.w, nameArea.h}, Align::Left, kGroove);
    const double nameWidth = drawText(cr, "Vortan", nameArea, Align::Left, kNameInk);

    // A rule under the name, fading from the blades' blue to their red.
    const double ruleY = nameArea.bottom() + 7.5;
    cairo_pattern_t* rule = cairo_pattern_create_linear(nameArea.x, 0, nameArea.x + nameWidth, 0);
    addStop(rule, 0, kCool);
    addStop(rule, 1, kWarm);
    cairo_set_source(cr, rule);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, nameArea.x + 2, ruleY);
    cairo_line_to(cr, nameArea.x + nameWidth, ruleY);
    cairo_stroke(cr);
    cairo_pattern_destroy(rule);

    selectFont(cr, FontKind::Bold, 13);
    drawText(cr, "Ostrel Synth", {nameArea.x + 2, nameArea.bottom() + 14, nameArea.w, 16}, Align::Left, kVendorInk);
    cairo_restore(cr);
}

}  // namespace vortan::artwork
