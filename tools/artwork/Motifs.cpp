// The small pictures in the sections' title bands, each showing what its
// section does, and the keyboard icons of the keyboard section.
#include <algorithm>
#include <cmath>

#include "PanelLayout.h"
#include "Pictures.h"

namespace vortan::artwork {
namespace {

// Draws the small cairo pictures for the section title bands and the keyboard section. drawMotif
// picks one helper by the section's motif and passes it the motif area and, for all but the piano
// keys, the style. The graph-like helpers sample a function over t from 0 to 1 and share drawCurve
// where the curve is also filled. drawKeyboardIcons uses fixed rectangles and needs the fonts
// loaded beforehand. Helpers leave their colour, line width and line join set on the context, so
// both entry points wrap them in cairo_save and cairo_restore.
constexpr double kLineWidth = 1.6;
constexpr double kFillAlpha = 0.22;
constexpr int kCurveSteps = 240;

// The curve y = f(t), t from 0 to 1, scaled into the area (f = 0 at the
// bottom, 1 at the top), filled beneath and stroked.
template <typename F>
void drawCurve(cairo_t* cr, Rect a, const SectionStyle& style, F f) {
    // The half pixel puts the ends of the scale on pixel centres: f = 0 lies at a.bottom() - 0.5
    // and f = 1 at a.y + 0.5. Nothing clips f, so values outside 0 to 1 would draw beyond the
    // area.
    const double baseY = a.bottom() - 0.5;
    cairo_move_to(cr, a.x, baseY);
    for (int i = 0; i <= kCurveSteps; ++i) {
        const double t = static_cast<double>(i) / kCurveSteps;
        cairo_line_to(cr, a.x + t * a.w, baseY - f(t) * (a.h - 1));
    }
    cairo_line_to(cr, a.right(), baseY);
    cairo_close_path(cr);
    setColour(cr, style.accent, kFillAlpha);
    cairo_fill(cr);
    // The curve is traced again as an open path, because stroking the closed one would also
    // outline the two sides and the base. With no current point, the first cairo_line_to acts as a
    // move.
    cairo_new_path(cr);
    for (int i = 0; i <= kCurveSteps; ++i) {
        const double t = static_cast<double>(i) / kCurveSteps;
        cairo_line_to(cr, a.x + t * a.w, baseY - f(t) * (a.h - 1));
    }
    cairo_set_line_width(cr, kLineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, style.accent);
    cairo_stroke(cr);
}

void drawBaseline(cairo_t* cr, Rect a, const SectionStyle& style) {
    cairo_set_line_width(cr, 1);
    setColour(cr, style.accent, 0.5);
    cairo_move_to(cr, a.x, a.bottom() - 0.5);
    cairo_line_to(cr, a.right(), a.bottom() - 0.5);
    cairo_stroke(cr);
}

void drawEnvelope(cairo_t* cr, Rect a, const SectionStyle& style) {
    // Attack, decay, sustain and release as straight segments.
    constexpr double kAttackEnd = 0.18, kDecayEnd = 0.42, kSustainEnd = 0.72, kSustainLevel = 0.58;
    drawBaseline(cr, a, style);
    drawCurve(cr, a, style, [](double t) {
        if (t < kAttackEnd) return t / kAttackEnd;
        // Falls linearly from 1 to the sustain level, so the segments meet without a jump: t =
        // 0.30 is halfway through the decay and gives 1 - 0.42 * 0.5 = 0.79.
        if (t < kDecayEnd) return 1 - (1 - kSustainLevel) * (t - kAttackEnd) / (kDecayEnd - kAttackEnd);
        if (t < kSustainEnd) return kSustainLevel;
        return kSustainLevel * (1 - (t - kSustainEnd) / (1 - kSustainEnd));
    });
}

void drawLfo(cairo_t* cr, Rect a, const SectionStyle& style) {
    constexpr double kCycles = 2.5;
    // A rectangle of half height moves the baseline to the middle: with a.h = 28 it is 15 high and
    // the line runs at a.y + 14.5, beside the wave's centre at a.y + 14.
    drawBaseline(cr, {a.x, a.y, a.w, a.h / 2 + 1}, style);
    cairo_new_path(cr);
    for (int i = 0; i <= kCurveSteps; ++i) {
        const double t = static_cast<double>(i) / kCurveSteps;
        const double fade = std::min(1.0, t * 2.5);  // the LFO's fade-in
        cairo_line_to(cr, a.x + t * a.w, a.y + a.h / 2.0 - fade * std::sin(2 * M_PI * kCycles * t) * (a.h / 2.0 - 1));
    }
    cairo_set_line_width(cr, kLineWidth);
    setColour(cr, style.accent);
    cairo_stroke(cr);
}

void drawGrains(cairo_t* cr, Rect a, const SectionStyle& style) {
    // Overlapping windowed bursts of a sine: the grains of the oscillator.
    constexpr int kGrains = 4;
    constexpr double kGrainWidth = 0.34;
    constexpr double kCyclesPerGrain = 3;
    cairo_set_line_width(cr, 1.2);
    for (int g = 0; g < kGrains; ++g) {
        // Spreads the grains so that the last one ends at the right edge: the starts are 0, 0.22,
        // 0.44 and 0.66, and 0.66 + 0.34 = 1. Neighbours overlap by 0.12. The divisor needs at
        // least two grains.
        const double start = g * (1 - kGrainWidth) / (kGrains - 1);
        cairo_new_path(cr);
        for (int i = 0; i <= kCurveSteps / 2; ++i) {
            const double u = static_cast<double>(i) / (kCurveSteps / 2);
            const double window = 0.5 - 0.5 * std::cos(2 * M_PI * u);
            const double y = window * std::sin(2 * M_PI * kCyclesPerGrain * u);
            cairo_line_to(cr, a.x + (start + u * kGrainWidth) * a.w, a.y + a.h / 2.0 - y * (a.h / 2.0 - 1));
        }
        setColour(cr, style.accent, g % 2 == 0 ? 1.0 : 0.7);
        cairo_stroke(cr);
    }
}

void drawComb(cairo_t* cr, Rect a, const SectionStyle& style) {
    // The evenly spaced peaks of a comb filter with strong feedback.
    constexpr double kTeeth = 6.5, kFeedback = 0.6;
    drawBaseline(cr, a, style);
    const double top = 1 / (1 - kFeedback);
    drawCurve(cr, a, style, [&](double t) {
        const double w = 2 * M_PI * kTeeth * t;
        // The gain of a feedback loop at phase w: 1 / (1 - 0.6) = 2.5 where cos(w) is 1 and 1 /
        // 1.6 = 0.625 where it is -1. The root's argument never falls below 0.16, so there is no
        // division by zero.
        const double magnitude = 1 / std::sqrt(1 - 2 * kFeedback * std::cos(w) + kFeedback * kFeedback);
        // Maps 0.625..2.5 onto 0..1 for drawCurve. The picture begins on a peak at t = 0 and,
        // because of the half tooth in 6.5, ends in a trough at t = 1.
        return (magnitude - 1 / (1 + kFeedback)) / (top - 1 / (1 + kFeedback));
    });
}

void drawResonances(cairo_t* cr, Rect a, const SectionStyle& style) {
    // Two formant peaks over a falling slope.
    drawBaseline(cr, a, style);
    drawCurve(cr, a, style, [](double t) {
        auto peak = [t](double centre, double width) { return 1 / (1 + std::pow((t - centre) / width, 2)); };
        return std::min(1.0, 0.15 * (1 - t) + 0.85 * peak(0.28, 0.07) + 0.55 * peak(0.7, 0.06));
    });
}

void drawRipples(cairo_t* cr, Rect a, const SectionStyle& style) {
    // Waves spreading from a point: the chorus's doubled voices.
    constexpr int kRings = 5;
    const double cx = a.x + 4, cy = a.y + a.h / 2.0;
    cairo_set_line_width(cr, kLineWidth);
    setColour(cr, style.accent);
    cairo_arc(cr, cx, cy, 2.5, 0, 2 * M_PI);
    cairo_fill(cr);
    for (int i = 1; i <= kRings; ++i) {
        const double r = i * (a.w - 6) / static_cast<double>(kRings);
        // Limits each arc to the area's height, as r * sin(spread) is at most a.h / 2 - 1. For r =
        // 16.4 and a.h = 28 this is asin(13 / 16.4), about 52 degrees each way. A radius below 13
        // would give asin an argument above 1 and so NaN; min turns that ring into a half circle.
        const double spread = std::asin(std::min(1.0, (a.h / 2.0 - 1) / r));
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, -spread, spread);
        setColour(cr, style.accent, 1.0 - 0.15 * i);
        cairo_stroke(cr);
    }
}

void drawCrossfade(cairo_t* cr, Rect a, const SectionStyle& style) {
    // Two equal-power fades crossing in the middle.
    drawBaseline(cr, a, style);
    cairo_set_line_width(cr, kLineWidth);
    for (int curve = 0; curve < 2; ++curve) {
        cairo_new_path(cr);
        for (int i = 0; i <= kCurveSteps; ++i) {
            const double t = static_cast<double>(i) / kCurveSteps;
            // The squares of the two gains add up to 1, so both are about 0.71 at the crossing
            // instead of 0.5.
            const double gain = curve == 0 ? std::cos(t * M_PI / 2) : std::sin(t * M_PI / 2);
            cairo_line_to(cr, a.x + t * a.w, a.bottom() - 0.5 - gain * (a.h - 2));
        }
        setColour(cr, style.accent, curve == 0 ? 1.0 : 0.6);
        cairo_stroke(cr);
    }
}

void drawPresets(cairo_t* cr, Rect a, const SectionStyle& style) {
    // Two banks of program memories, one of them lit.
    constexpr int kColumns = 8, kRows = 2, kCell = 9, kGap = 2, kLitColumn = 2;
    // The height left over by the two rows goes between them, so they touch the area's top and
    // bottom: 26 - 2 * 9 = 8 pixels for an area 26 high.
    const int rowGap = a.h - kRows * kCell;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const double x = a.x + column * (kCell + kGap) + 0.5;
            const double y = a.y + row * (kCell + rowGap) + 0.5;
            roundedRectPath(cr, x, y, kCell - 1, kCell - 1, 2);
            const bool lit = row == 0 && column == kLitColumn;
            if (lit) {
                setColour(cr, style.ink);
                cairo_fill_preserve(cr);
            }
            cairo_set_line_width(cr, 1);
            setColour(cr, style.accent, lit ? 1.0 : 0.7);
            cairo_stroke(cr);
        }
    }
}

// A short keyboard of white and black keys.
void drawPianoKeys(cairo_t* cr, Rect a) {
    constexpr int kWhiteKeys = 10;  // C to the E of the next octave
    constexpr bool kBlackAfter[7] = {true, true, false, true, true, true, false};  // C D E F G A B
    const int keyWidth = a.w / kWhiteKeys;
    const int blackWidth = keyWidth * 3 / 5;
    const int blackHeight = a.h * 3 / 5;
    cairo_set_line_width(cr, 1);
    for (int k = 0; k < kWhiteKeys; ++k) {
        const Rect key{a.x + k * keyWidth, a.y, keyWidth, a.h};
        cairo_pattern_t* ivory = cairo_pattern_create_linear(0, key.y, 0, key.bottom());
        addStop(ivory, 0, {236, 232, 220});
        addStop(ivory, 1, {250, 248, 242});
        cairo_set_source(cr, ivory);
        cairo_rectangle(cr, key.x, key.y, key.w, key.h);
        cairo_fill(cr);
        cairo_pattern_destroy(ivory);
        setColour(cr, {70, 66, 60});
        // One pixel wider than the key, so its right border falls on the next key's left border
        // and the two share a single line.
        strokeRectPath(cr, {key.x, key.y, key.w + 1, key.h});
        cairo_stroke(cr);
    }
    // Black keys come in their own pass, as they straddle two white keys and the later white one
    // would cover half of them.
    for (int k = 0; k + 1 < kWhiteKeys; ++k) {
        if (!kBlackAfter[k % 7]) continue;
        const double x = a.x + (k + 1) * keyWidth - blackWidth / 2.0;
        cairo_rectangle(cr, x, a.y, blackWidth, blackHeight);
        cairo_pattern_t* ebony = cairo_pattern_create_linear(x, 0, x + blackWidth, 0);
        addStop(ebony, 0, {20, 18, 18});
        addStop(ebony, 0.6, {62, 58, 56});
        addStop(ebony, 1, {24, 22, 22});
        cairo_set_source(cr, ebony);
        cairo_fill(cr);
        cairo_pattern_destroy(ebony);
    }
}

// A pitch-bend or modulation wheel seen from the front, in its slot.
void drawWheel(cairo_t* cr, Rect a, const SectionStyle& style, double turn) {
    constexpr int kRidges = 7;
    setColour(cr, darker(style.bottom, 0.6));
    roundedRectPath(cr, a.x, a.y, a.w, a.h, 2);
    cairo_fill(cr);
    const Rect wheel{a.x + 2, a.y + 2, a.w - 4, a.h - 4};
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, wheel.y, 0, wheel.bottom());
    addStop(shade, 0, {40, 40, 42});
    addStop(shade, 0.5, {130, 130, 134});
    addStop(shade, 1, {40, 40, 42});
    cairo_set_source(cr, shade);
    roundedRectPath(cr, wheel.x, wheel.y, wheel.w, wheel.h, 2);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < kRidges; ++i) {
        // Ridges on a cylinder: evenly spaced in angle, crowded at the edges.
        const double angle = (i + 0.5 + turn) / kRidges * M_PI;
        const double y = std::round(wheel.y + wheel.h / 2.0 - std::cos(angle) * (wheel.h / 2.0 - 1)) + 0.5;
        cairo_move_to(cr, wheel.x + 1, y);
        cairo_line_to(cr, wheel.right() - 1, y);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_stroke(cr);
    setColour(cr, style.ink);
    // Here turn is a fraction of the half circle, so -0.5 to 0.5 runs over the visible face. With
    // a wheel 20 high, 0 puts the mark in the middle and -0.35 raises it by cos(0.15 * pi) * 7,
    // about 6.2 pixels.
    const double markY = wheel.y + wheel.h / 2.0 - std::cos((0.5 + turn) * M_PI) * (wheel.h / 2.0 - 3);
    cairo_rectangle(cr, wheel.x + 1, std::round(markY) - 1, wheel.w - 2, 2);
    cairo_fill(cr);
}

}  // namespace

void drawMotif(cairo_t* cr, const Section& section) {
    const Rect a = section.motifArea;
    const SectionStyle& style = section.style;
    cairo_save(cr);
    switch (section.motif) {
        case Motif::Envelope: drawEnvelope(cr, a, style); break;
        case Motif::Lfo: drawLfo(cr, a, style); break;
        case Motif::Grains: drawGrains(cr, a, style); break;
        case Motif::Comb: drawComb(cr, a, style); break;
        case Motif::Resonances: drawResonances(cr, a, style); break;
        case Motif::Ripples: drawRipples(cr, a, style); break;
        case Motif::Crossfade: drawCrossfade(cr, a, style); break;
        case Motif::Presets: drawPresets(cr, a, style); break;
        case Motif::Keys: drawPianoKeys(cr, a); break;
    }
    cairo_restore(cr);
}

void drawKeyboardIcons(cairo_t* cr) {
    // The bend and modulation wheels below the portamento and detune tiles,
    // named beside them.
    constexpr Rect kBendWheel{12, 621, 12, 24};
    constexpr Rect kModWheel{28, 621, 12, 24};
    constexpr Rect kCaption{46, 621, 84, 24};
    // Looked up by position for its ink, relief and bottom colours. If the layout moves the panel
    // away from the first wheel, the icons take another section's style or, on bare ground, are
    // left out.
    const Section* keyboard = sectionAt(kBendWheel.x, kBendWheel.y);
    if (keyboard == nullptr) return;
    cairo_save(cr);
    drawWheel(cr, kBendWheel, keyboard->style, 0.0);
    drawWheel(cr, kModWheel, keyboard->style, -0.35);
    selectFont(cr, FontKind::Bold, 11);
    drawEngravedText(cr, "Bend & Mod", kCaption, Align::Left, keyboard->style.ink, keyboard->style.relief);
    cairo_restore(cr);
}

}  // namespace vortan::artwork
