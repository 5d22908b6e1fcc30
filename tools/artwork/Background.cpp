// The window background: brushed grey ground, one coloured plate per section
// with its title, motif and column labels, plain sunken places for the
// controls, the keyboard icons and the logo.
#include <cmath>
#include <cstdint>

#include "PanelLayout.h"
#include "Pictures.h"

namespace vortan::artwork {
namespace {

constexpr Colour kGround{150, 152, 155};
constexpr Colour kGroundEdge{70, 72, 76};
constexpr Colour kLogoTop{58, 60, 64};
constexpr Colour kLogoBottom{34, 35, 38};
constexpr double kPlateRadius = 4.0;
constexpr double kTitleSize = 19.0;
constexpr double kLabelSize = 11.0;
constexpr int kLabelRuleGap = 5;  // between a label's text and its rules
constexpr int kLabelRuleInset = 4;

// A fixed-seed generator for the grain of the brushed metal; its own so that
// every standard library gives the same sequence.
class Grain {
public:
    int next(int spread) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<int>(state_ % static_cast<uint64_t>(2 * spread + 1)) - spread;
    }

private:
    uint64_t state_ = 0x5eed0f0a1u;
};

constexpr int kRowGrainSpread = 3;
constexpr int kPixelGrainSpread = 2;
constexpr int kStreakLength = 23;  // pixels over which a streak of the brush keeps its brightness

void brushGround(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    Grain grain;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const int rowShade = grain.next(kRowGrainSpread);
        int streak = 0;
        for (int x = 0; x < width; ++x) {
            if (x % kStreakLength == 0) streak = grain.next(kPixelGrainSpread);
            const int d = rowShade + streak + grain.next(1);
            auto channel = [&](int shift) {
                const int v = static_cast<int>((row[x] >> shift) & 0xFF) + d;
                return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
            };
            row[x] = 0xFF000000u | channel(16) | channel(8) | channel(0);
        }
    }
    cairo_surface_mark_dirty(surface);
}

void drawGround(cairo_t* cr, cairo_surface_t* surface) {
    cairo_pattern_t* fall = cairo_pattern_create_linear(0, 0, 0, kWindowHeight);
    addStop(fall, 0, lighter(kGround, 0.08));
    addStop(fall, 1, darker(kGround, 0.1));
    cairo_set_source(cr, fall);
    cairo_paint(cr);
    cairo_pattern_destroy(fall);
    brushGround(surface);
    cairo_set_line_width(cr, 1);
    setColour(cr, kGroundEdge);
    strokeRectPath(cr, {0, 0, kWindowWidth, kWindowHeight});
    cairo_stroke(cr);
}

void drawPlate(cairo_t* cr, Rect r, Colour top, Colour bottom) {
    // A soft shadow on the ground below and to the right of the plate.
    roundedRectPath(cr, r.x + 1, r.y + 1, r.w, r.h, kPlateRadius);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
    cairo_fill(cr);

    roundedRectPath(cr, r.x, r.y, r.w, r.h, kPlateRadius);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, r.y, 0, r.bottom());
    addStop(body, 0, top);
    addStop(body, 1, bottom);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // Bevel: light along the top and left inner edge, dark rim all round.
    cairo_set_line_width(cr, 1);
    roundedRectPath(cr, r.x + 1.5, r.y + 1.5, r.w - 3, r.h - 3, kPlateRadius - 1);
    cairo_pattern_t* bevel = cairo_pattern_create_linear(r.x, r.y, r.x + r.h / 3.0, r.bottom());
    cairo_pattern_add_color_stop_rgba(bevel, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(bevel, 0.5, 1, 1, 1, 0.05);
    cairo_pattern_add_color_stop_rgba(bevel, 1, 0, 0, 0, 0.2);
    cairo_set_source(cr, bevel);
    cairo_stroke(cr);
    cairo_pattern_destroy(bevel);
    roundedRectPath(cr, r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1, kPlateRadius);
    setColour(cr, darker(bottom, 0.55));
    cairo_stroke(cr);
}

void drawTitle(cairo_t* cr, const Section& s) {
    selectFont(cr, FontKind::Bold, kTitleSize);
    const Rect line{s.titleArea.x, s.titleMiddle - s.titleArea.h / 2, s.titleArea.w, s.titleArea.h};
    drawEngravedText(cr, s.title, line, Align::Centre, s.style.ink, s.style.relief);
}

void drawLabel(cairo_t* cr, const ColumnLabel& label, const SectionStyle& style) {
    selectFont(cr, FontKind::Bold, kLabelSize);
    const double width = textWidth(cr, label.text);
    drawEngravedText(cr, label.text, label.area, Align::Centre, style.ink, style.relief);
    // Thin rules either side of the text span the column like a bracket.
    const double mid = label.area.y + label.area.h / 2 + 0.5;
    const double textLeft = label.area.x + (label.area.w - width) / 2;
    const double left = label.area.x + kLabelRuleInset;
    const double right = label.area.right() - kLabelRuleInset;
    cairo_set_line_width(cr, 1);
    setColour(cr, style.ink, 0.45);
    cairo_move_to(cr, left, mid);
    cairo_line_to(cr, std::round(textLeft) - kLabelRuleGap, mid);
    cairo_move_to(cr, std::round(textLeft + width) + kLabelRuleGap, mid);
    cairo_line_to(cr, right, mid);
    cairo_stroke(cr);
    cairo_move_to(cr, left, mid);
    cairo_line_to(cr, left, mid + 4);
    cairo_move_to(cr, right, mid);
    cairo_line_to(cr, right, mid + 4);
    cairo_stroke(cr);
}

// The control's own bitmap covers the place exactly; the background keeps it
// a flat shade of its plate and sinks it with a one-pixel edge around it.
void drawControlPlace(cairo_t* cr, Rect r) {
    const Section* s = sectionAt(r.x, r.y);
    const Colour plate = s != nullptr ? mix(s->style.top, s->style.bottom, 0.5) : kGround;
    setColour(cr, s != nullptr ? placeColour(*s) : kGround);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    setColour(cr, darker(plate, 0.5), 0.8);
    cairo_move_to(cr, r.x - 0.5, r.bottom());
    cairo_line_to(cr, r.x - 0.5, r.y - 0.5);
    cairo_line_to(cr, r.right(), r.y - 0.5);
    cairo_stroke(cr);
    setColour(cr, lighter(plate, 0.35), 0.7);
    cairo_move_to(cr, r.right() + 0.5, r.y);
    cairo_line_to(cr, r.right() + 0.5, r.bottom() + 0.5);
    cairo_line_to(cr, r.x, r.bottom() + 0.5);
    cairo_stroke(cr);
}

}  // namespace

cairo_surface_t* drawBackground() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWindowWidth, kWindowHeight);
    cairo_t* cr = cairo_create(surface);
    drawGround(cr, surface);
    for (const Section& s : sections()) drawPlate(cr, s.panel, s.style.top, s.style.bottom);
    drawPlate(cr, kLogoPlate, kLogoTop, kLogoBottom);
    drawLogo(cr, kLogoPlate);
    for (Rect r : controlAreas()) drawControlPlace(cr, r);
    for (const Section& s : sections()) {
        drawTitle(cr, s);
        drawMotif(cr, s);
    }
    for (const ColumnLabel& label : columnLabels()) {
        const Section* s = sectionAt(label.area.x, label.area.y);
        if (s != nullptr) drawLabel(cr, label, s->style);
    }
    drawKeyboardIcons(cr);
    cairo_destroy(cr);
    return surface;
}

}  // namespace vortan::artwork
