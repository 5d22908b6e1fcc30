// The bars and buttons: dropdown bars and MIDI learn bars in the program
// browser's manner (a field set in a rounded rim, dark at rest and glowing
// while active), and raised push buttons whose lower frame shows them pressed.
#include <cmath>

#include "BarLayout.h"
#include "Fittings.h"
#include "PanelLayout.h"
#include "Pictures.h"

namespace vortan::artwork {
namespace {

constexpr double kRimRadius = 4;
constexpr int kRimWidth = 3;
constexpr Colour kDarkRim{44, 47, 52};
constexpr Colour kLightFieldTop{214, 216, 218};  // the program browser's field
constexpr Colour kLightFieldBottom{186, 189, 193};
constexpr double kDarkFieldShade = 0.55;
constexpr double kWordSize = 12.0;
constexpr double kButtonRadius = 3;

// The rounded rim of a bar, filling the whole w x h area; the corners show
// the place the bar covers.
void drawRim(cairo_t* cr, int w, int h, Colour place, bool lit) {
    setColour(cr, place);
    cairo_paint(cr);
    roundedRectPath(cr, 0, 0, w, h, kRimRadius);
    if (lit) {
        cairo_pattern_t* glow = cairo_pattern_create_linear(0, 0, w, 0);
        addStop(glow, 0, kGlowStart);
        addStop(glow, 1, kGlowEnd);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        roundedRectPath(cr, 1.5, 1.5, w - 3, h - 3, kRimRadius - 1);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 1, 1, 0.85, 0.55);
        cairo_stroke(cr);
    } else {
        setColour(cr, kDarkRim);
        cairo_fill(cr);
    }
}

Rect fieldOf(int w, int h) { return {kRimWidth, kRimWidth, w - 2 * kRimWidth, h - 2 * kRimWidth}; }

// The field inside the rim, filled with the pattern, with an inner shadow
// along its top so it reads as set into the rim.
void fillField(cairo_t* cr, Rect f, cairo_pattern_t* fill) {
    roundedRectPath(cr, f.x, f.y, f.w, f.h, kRimRadius - 2);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, f.x + 1, f.y + 0.5);
    cairo_line_to(cr, f.right() - 1, f.y + 0.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_stroke(cr);
}

void fillFieldVertical(cairo_t* cr, Rect f, Colour top, Colour bottom) {
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, f.y, 0, f.bottom());
    addStop(fill, 0, top);
    addStop(fill, 1, bottom);
    fillField(cr, f, fill);
    cairo_pattern_destroy(fill);
}

bool isDark(Colour c) { return c.r + c.g + c.b < 3 * 128; }

// A small triangle pointing down: the sign of a menu.
void drawMenuSign(cairo_t* cr, double cx, double cy, double size, Colour ink) {
    cairo_move_to(cr, cx - size, cy - size / 2);
    cairo_line_to(cr, cx + size, cy - size / 2);
    cairo_line_to(cr, cx, cy + size / 2 + 0.5);
    cairo_close_path(cr);
    setColour(cr, ink);
    cairo_fill(cr);
}

void drawDropdown(cairo_t* cr, const BarRow& item, const Section& section, bool lit) {
    drawRim(cr, item.w, item.h, placeColour(section), lit);
    const Rect f = fieldOf(item.w, item.h);
    // Dark writing (black, and the red of the L.F.O. bars) goes on the light
    // field of the program browser, light writing (yellow, white) on a dark
    // field of the section's own colour.
    if (isDark(item.textColour)) {
        fillFieldVertical(cr, f, kLightFieldTop, kLightFieldBottom);
        return;
    }
    const Colour plate = plateColourAt(section, item.y);
    fillFieldVertical(cr, f, darker(plate, kDarkFieldShade), darker(plate, kDarkFieldShade + 0.15));
}

void drawProgramMenu(cairo_t* cr, const BarRow& item, const Section& section, bool lit) {
    drawRim(cr, item.w, item.h, placeColour(section), lit);
    const Rect f = fieldOf(item.w, item.h);
    const Colour plate = plateColourAt(section, item.y);
    fillFieldVertical(cr, f, darker(plate, 0.35), darker(plate, 0.55));
    // The word and the menu sign together, centred in the field.
    constexpr double kSignSize = 3.5;
    constexpr double kGap = 6;
    selectFont(cr, FontKind::Bold, kWordSize);
    const double word = textWidth(cr, item.words);
    const double left = std::round(f.x + (f.w - word - kGap - 2 * kSignSize) / 2);
    drawEngravedText(cr, item.words, {static_cast<int>(left), f.y, static_cast<int>(word) + 1, f.h}, Align::Left,
                     section.style.ink, section.style.relief);
    drawMenuSign(cr, left + word + kGap + kSignSize, f.y + f.h / 2.0, kSignSize, section.style.ink);
}

// One frame of a raised button at row top of the surface; pressed sinks the
// face and moves what it shows one pixel down.
void drawButtonFrame(cairo_t* cr, const BarRow& item, const Section& section, int top, bool pressed) {
    const Colour plate = plateColourAt(section, item.y);
    const int w = item.w;
    const int h = item.h;
    setColour(cr, placeColour(section));
    cairo_rectangle(cr, 0, top, w, h);
    cairo_fill(cr);
    roundedRectPath(cr, 0, top, w, h, kButtonRadius + 1);
    setColour(cr, kDarkRim);
    cairo_fill(cr);
    const Rect face{1, top + 1, w - 2, h - 2};
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, face.y, 0, face.bottom());
    addStop(fill, 0, pressed ? darker(plate, 0.3) : lighter(plate, 0.28));
    addStop(fill, 1, pressed ? darker(plate, 0.12) : darker(plate, 0.08));
    roundedRectPath(cr, face.x, face.y, face.w, face.h, kButtonRadius);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 1);
    roundedRectPath(cr, face.x + 0.5, face.y + 0.5, face.w - 1, face.h - 1, kButtonRadius - 0.5);
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, face.y, 0, face.bottom());
    if (pressed) {
        cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0, 0.45);
        cairo_pattern_add_color_stop_rgba(edge, 1, 0, 0, 0, 0.05);
    } else {
        cairo_pattern_add_color_stop_rgba(edge, 0, 1, 1, 1, 0.4);
        cairo_pattern_add_color_stop_rgba(edge, 1, 0, 0, 0, 0.25);
    }
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);

    const int shift = pressed ? 1 : 0;
    const Colour ink = section.style.ink;
    const double cx = w / 2.0;
    const double cy = top + h / 2.0 + shift;
    if (item.kind == BarKind::ArrowUp || item.kind == BarKind::ArrowDown) {
        constexpr double kHalfWidth = 7;
        constexpr double kHeight = 7;
        const double dir = item.kind == BarKind::ArrowUp ? -1 : 1;
        for (int pass = 0; pass < 2; ++pass) {
            // First the relief one pixel below, then the arrow.
            const double dy = pass == 0 ? 1 : 0;
            cairo_move_to(cr, cx - kHalfWidth, cy - dir * kHeight / 2 + dy);
            cairo_line_to(cr, cx + kHalfWidth, cy - dir * kHeight / 2 + dy);
            cairo_line_to(cr, cx, cy + dir * kHeight / 2 + dy);
            cairo_close_path(cr);
            setColour(cr, pass == 0 ? section.style.relief : ink);
            cairo_fill(cr);
        }
        return;
    }
    // A play sign and the button's word, centred together.
    constexpr double kSign = 7;  // the play triangle's height and width
    constexpr double kGap = 5;
    selectFont(cr, FontKind::Bold, kWordSize);
    const double word = textWidth(cr, item.words);
    const double left = std::round((w - kSign - kGap - word) / 2) + shift;
    cairo_move_to(cr, left, cy - kSign / 2);
    cairo_line_to(cr, left + kSign, cy);
    cairo_line_to(cr, left, cy + kSign / 2);
    cairo_close_path(cr);
    setColour(cr, ink);
    cairo_fill(cr);
    const Rect line{static_cast<int>(left + kSign + kGap), top + shift, static_cast<int>(word) + 1, h};
    drawEngravedText(cr, item.words, line, Align::Left, ink, section.style.relief);
}

void drawMidiBar(cairo_t* cr, const BarRow& item, const Section& section, bool learning) {
    drawRim(cr, item.w, item.h, placeColour(section), learning);
    const Rect f = fieldOf(item.w, item.h);
    const SlotGradient colours = midiSlotGradient(item.midiSlot);
    cairo_pattern_t* fill = cairo_pattern_create_linear(f.x, 0, f.right(), 0);
    addStop(fill, 0, colours.start);
    addStop(fill, 1, colours.end);
    fillField(cr, f, fill);
    cairo_pattern_destroy(fill);
    // A soft sheen over the upper half.
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, f.y, 0, f.y + f.h / 2.0);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0.0);
    cairo_rectangle(cr, f.x, f.y + 1, f.w, f.h / 2.0);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
}

}  // namespace

cairo_surface_t* drawBar(const BarRow& item, bool lit) {
    const int frames = isTwoFrame(item.kind) ? kButtonFrames : 1;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, item.w, item.h * frames);
    cairo_t* cr = cairo_create(surface);
    const Section* section = sectionAt(item.x, item.y);
    if (section != nullptr) {
        switch (item.kind) {
            case BarKind::Dropdown: drawDropdown(cr, item, *section, lit); break;
            case BarKind::ProgramMenu: drawProgramMenu(cr, item, *section, lit); break;
            case BarKind::MidiBar: drawMidiBar(cr, item, *section, lit); break;
            case BarKind::PushButton:
            case BarKind::ArrowUp:
            case BarKind::ArrowDown:
                drawButtonFrame(cr, item, *section, 0, false);
                drawButtonFrame(cr, item, *section, item.h, true);
                break;
        }
    }
    cairo_destroy(cr);
    return surface;
}

}  // namespace vortan::artwork
