// A picture of the whole panel for checking the artwork: the tiles placed
// over the background with graphs, value texts and source icons drawn the
// way the editor draws them (the graph's column table, its colours and the
// toolkit's 11-pixel text line), so that alignment and legibility can be
// judged before the editor is built. Written only as a preview.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "BarLayout.h"
#include "PanelLayout.h"
#include "Pictures.h"
#include "TileLayout.h"

namespace vortan::artwork {
namespace {

constexpr double kValueFontSize = 11.0;  // the toolkit's small font
constexpr double kBarFontSize = 12.0;    // its normal font, on the dropdown bars

// Column i of w of a graph's background in MIDI colour slot k, with the
// editor's integer arithmetic.
Colour slotColumn(int slot, int i, int w) {
    const SlotGradient s = midiSlotGradient(slot);
    return {s.start.r + (s.end.r - s.start.r) * i / w, s.start.g + (s.end.g - s.start.g) * i / w,
            s.start.b + (s.end.b - s.start.b) * i / w};
}

void run(cairo_t* cr, int x, int y0, int y1, Colour c) {
    if (y1 < y0) return;
    setColour(cr, c);
    cairo_rectangle(cr, x, y0, 1, y1 - y0 + 1);
    cairo_fill(cr);
}

enum class Style { Bipolar, Unipolar, Mix2, Mix3 };

// The graph of one control at value v with MIDI colour slot k, in window
// coordinates; graph is the drawn area (bottom row exclusive).
void drawGraph(cairo_t* cr, Rect graph, Style style, double v, int k) {
    const int w = graph.w;
    const int top = graph.y;
    const int bottom = graph.bottom() - 1;  // the last row drawn
    const int H = bottom - top;
    const int mid = (top + bottom) / 2;
    double closest = 2;
    int middle = -1;
    if (style == Style::Bipolar) {
        for (int i = 0; i <= w; ++i) {
            const double p = 2.0 * i / w - 1;
            if (std::fabs(p) < closest) closest = std::fabs(p), middle = i;
        }
    }
    for (int i = 0; i < w; ++i) {
        const int x = graph.x + i;
        const Colour S = slotColumn(k, i, w);
        Colour O{255 * i / w, 0, 255 * (w - i) / w};
        double p = style == Style::Bipolar ? 2.0 * i / w - 1 : static_cast<double>(i) / w;
        if (i == middle) p = 0;
        if (style == Style::Mix3) {
            int c = 511 * (w - i) / w;
            if (c > 255) c = 511 - c;
            O = {255 - c, 0, c};
        }
        if (style == Style::Mix2 || style == Style::Mix3) {
            const double a = (1 - 2 * 0.035) * v, c = a + 0.035, e = c + 0.035;
            double d = -1;
            if (p >= a && p < c) d = p - a;
            else if (p >= c && p < e) d = e - p;
            if (d < 0) {
                run(cr, x, top, bottom, S);
                continue;
            }
            const int m = static_cast<int>((1 - d / 0.035) * 0.5 * H);
            run(cr, x, top, top + m - 1, S);
            run(cr, x, top + m, bottom - m - 1, O);
            run(cr, x, bottom - m, bottom, S);
            continue;
        }
        const double absP = std::fabs(style == Style::Bipolar ? 2.0 * i / w - 1 : p);
        const int half = static_cast<int>(0.5 * H * (0.15 + 0.85 * absP));
        bool filled;
        if (style == Style::Unipolar) {
            filled = p <= v;
        } else {
            const double b = 2 * v - 1;
            filled = b >= 0 ? (0 <= p && p <= b) : (b <= p && p <= 0);
        }
        if (!filled) {
            run(cr, x, top, bottom, S);
            continue;
        }
        run(cr, x, top, mid - half - 1, S);
        run(cr, x, mid - half, mid + half, O);
        run(cr, x, mid + half + 1, bottom, S);
    }
}

// One line of value text as the toolkit sets it: the line's ascent and
// descent centred in the area.
void drawValueText(cairo_t* cr, const std::string& text, Rect area, Align align, Colour colour,
                   double size = kValueFontSize) {
    selectFont(cr, FontKind::Regular, size);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const int ascent = static_cast<int>(std::lround(font.ascent));
    const int line = ascent + static_cast<int>(std::lround(font.descent));
    const double width = textWidth(cr, text);
    double x = area.x;
    if (align == Align::Centre) x = area.x + std::floor((area.w - width) / 2);
    if (align == Align::Right) x = area.right() - width;
    cairo_move_to(cr, std::round(x), area.y + (area.h - line) / 2 + ascent);
    setColour(cr, colour);
    cairo_show_text(cr, text.c_str());
    cairo_new_path(cr);
}

// A source icon with its white left out, as the editor draws it.
void drawIcon(cairo_t* cr, int source, int x, int y) {
    cairo_surface_t* icon = drawSourceIcon(source);
    cairo_surface_flush(icon);
    const int size = cairo_image_surface_get_width(icon);
    cairo_surface_t* cut = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    const int from = cairo_image_surface_get_stride(icon);
    const int to = cairo_image_surface_get_stride(cut);
    for (int row = 0; row < size; ++row) {
        const auto* s = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(icon) + row * from);
        auto* d = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(cut) + row * to);
        for (int col = 0; col < size; ++col) d[col] = (s[col] & 0xFFFFFFu) == 0xFFFFFFu ? 0 : (s[col] | 0xFF000000u);
    }
    cairo_surface_mark_dirty(cut);
    cairo_set_source_surface(cr, cut, x, y);
    cairo_paint(cr);
    cairo_surface_destroy(cut);
    cairo_surface_destroy(icon);
}

std::string fixed(double v, int decimals, const char* unit) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f%s", decimals, v, unit);
    return text;
}

// Sample values: a different value, MIDI colour and source on each control,
// with texts as long as the real display texts get.
struct Sample {
    double value;
    int midiSlot;
    int source;  // slots only; 0 hides the graph
};

Sample sampleFor(size_t index) {
    const double value = std::fmod(0.13 + 0.377 * static_cast<double>(index), 1.0);
    return {value, static_cast<int>(index % 7 == 3 ? (index / 7) % 5 + 1 : 0),
            static_cast<int>(index % 9 == 5 ? 0 : index % 7 + 1)};
}

std::string plainText(const TileRow& item, double v) {
    const std::string_view l = item.label;
    if (l == "Sustain") return fixed(v * 100, 1, "%");
    if (l == "Detune") return fixed((v - 0.5) * 200, 0, " cents");
    if (l == "Speed" && item.x > 800) return fixed(0.1 * std::pow(100, v), 2, "Hz");
    if (l == "Depth") return fixed(10 * v, 1, "ms");
    const double seconds = 0.01 * std::pow(1000, v);
    return seconds < 1 ? fixed(seconds * 1000, 0, "ms") : fixed(seconds, 1, "s");
}

}  // namespace

cairo_surface_t* drawPanelPreview(bool lit) {
    cairo_surface_t* panel = drawBackground();
    cairo_t* cr = cairo_create(panel);
    const auto specs = tileSpecs();
    for (size_t n = 0; n < specs.size(); ++n) {
        const TileRow& item = specs[n];
        cairo_surface_t* tile = drawTile(item, lit);
        cairo_set_source_surface(cr, tile, item.x, item.y);
        cairo_paint(cr);
        cairo_surface_destroy(tile);

        const Sample sample = sampleFor(n);
        const TileGeometry g = tileGeometry(item.kind);
        const Rect graph{item.x + g.graph.x, item.y + g.graph.y, g.graph.w, g.graph.h};
        const Rect text{item.x + g.text.x, item.y + g.text.y, g.text.w, g.text.h};
        const double v = sample.value;
        switch (item.kind) {
            case TileKind::Plain: {
                const bool bipolar = item.label == "Detune";
                drawGraph(cr, graph, bipolar ? Style::Bipolar : Style::Unipolar, v, sample.midiSlot);
                drawValueText(cr, plainText(item, v), text, Align::Centre, item.textColour);
                break;
            }
            case TileKind::Mix2:
                drawGraph(cr, graph, Style::Mix2, v, sample.midiSlot);
                drawValueText(cr, fixed((1 - v) * 100, 1, "%"), {text.x + 1, text.y, text.w - 1, text.h}, Align::Left,
                              item.textColour);
                drawValueText(cr, fixed(v * 100, 1, "%"), text, Align::Right, item.textColour);
                break;
            case TileKind::Mix3:
                drawGraph(cr, graph, Style::Mix3, v, sample.midiSlot);
                drawValueText(cr, "0.0%", {text.x + 1, text.y, text.w - 1, text.h}, Align::Left, item.textColour);
                drawValueText(cr, fixed((2 - 2 * v) * 100, 1, "%"), text, Align::Centre, item.textColour);
                drawValueText(cr, fixed((2 * v - 1) * 100, 1, "%"), text, Align::Right, item.textColour);
                break;
            case TileKind::Slot: {
                if (sample.source != 0) {
                    drawGraph(cr, graph, Style::Bipolar, v, sample.midiSlot);
                    // The pitch and spectrum columns show semitones unless the source is "Pitch".
                    const bool semitoneColumn = item.x == 264 || item.x == 363 || item.x == 559;
                    const bool semitones = semitoneColumn && sample.source != 2;
                    drawValueText(cr, semitones ? fixed((2 * v - 1) * 100, 2, "smi") : fixed((2 * v - 1) * 100, 1, "%"),
                                  text, Align::Centre, item.textColour);
                }
                drawIcon(cr, sample.source, item.x + g.icon.x, item.y + g.icon.y);
                break;
            }
        }
    }
    for (const BarRow& item : barSpecs()) {
        cairo_surface_t* bar = drawBar(item, lit);
        // A two-frame button shows its lower (pressed) frame when lit.
        const int frameTop = isTwoFrame(item.kind) && lit ? item.h : 0;
        cairo_save(cr);
        cairo_rectangle(cr, item.x, item.y, item.w, item.h);
        cairo_clip(cr);
        cairo_set_source_surface(cr, bar, item.x, item.y - frameTop);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(bar);
        const Rect area{item.x, item.y, item.w, item.h};
        if (item.kind == BarKind::Dropdown) {
            drawValueText(cr, std::string(item.words), area, Align::Centre, item.textColour, kBarFontSize);
        } else if (item.kind == BarKind::MidiBar) {
            drawValueText(cr, std::string(item.words), area, Align::Centre, item.textColour, kValueFontSize);
        }
    }
    cairo_destroy(cr);
    return panel;
}

cairo_surface_t* drawHelpPreview(cairo_surface_t* page, int x, int y) {
    cairo_surface_t* panel = drawPanelPreview(false);
    cairo_t* cr = cairo_create(panel);
    cairo_set_source_surface(cr, page, x, y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return panel;
}

}  // namespace vortan::artwork
