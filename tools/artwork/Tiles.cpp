// The tiles of the value controls: a module in its section's colours with a
// well for the graph, a field for the value text, the painted label or mix
// marks, and on slot tiles the socket of the source icon.
#include <cmath>
#include <string>
#include <vector>

#include "Fittings.h"
#include "PanelLayout.h"
#include "Pictures.h"
#include "TileLayout.h"

namespace vortan::artwork {
namespace {

constexpr double kLabelSize = 11.0;
constexpr int kLabelTop = 3;      // the label's line inside the top 22 rows
constexpr int kLabelHeight = 16;
constexpr int kMarkInset = 1;     // end marks start this far inside the graph
constexpr int kTickLength = 3;    // the little ticks under the mix marks
constexpr double kWellShade = 0.62;
constexpr double kLightFieldLift = 0.55;  // the field under dark text
constexpr double kDarkFieldShade = 0.5;   // the field under light text
constexpr double kSocketShade = 0.35;
constexpr double kIconRadius = 11.5;      // the source icon's disc

// The field that the value text is written on: a row a little taller than
// the font's capitals and descenders around where the editor centres its line.
Rect textField(TileKind kind) {
    switch (kind) {
        case TileKind::Plain: return {2, 47, kPlainTileWidth - 5, 15};
        case TileKind::Slot: return {3, 32, kSlotTileWidth - 6, 15};
        default: return {2, 46, kMixTileWidth - 5, 15};
    }
}

std::vector<std::string> splitMarks(std::string_view marks) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar = marks.find('|'); bar != std::string_view::npos; bar = marks.find('|', start)) {
        parts.emplace_back(marks.substr(start, bar - start));
        start = bar + 1;
    }
    parts.emplace_back(marks.substr(start));
    return parts;
}

// The mix marks stand over the places where the mixer's marker peaks at the
// ends (and the middle) of its travel; a tick points down to each.
void drawMixMarks(cairo_t* cr, const TileRow& item, const Rect& graph, const SectionStyle& style) {
    const std::vector<std::string> marks = splitMarks(item.label);
    selectFont(cr, FontKind::Bold, kLabelSize);
    const Rect line{graph.x + kMarkInset, kLabelTop, graph.w - 2 * kMarkInset, kLabelHeight};
    constexpr double kMarkerHalfWidth = 0.035;  // of the travel, where the diamond is widest
    for (size_t i = 0; i < marks.size(); ++i) {
        const Align align = i == 0 ? Align::Left : i + 1 == marks.size() ? Align::Right : Align::Centre;
        drawEngravedText(cr, marks[i], line, align, style.ink, style.relief);
        const double at = i == 0 ? kMarkerHalfWidth : i + 1 == marks.size() ? 1 - kMarkerHalfWidth : 0.5;
        const double x = std::round(graph.x + at * graph.w) + 0.5;
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, x, graph.y - 1 - kTickLength);
        cairo_line_to(cr, x, graph.y - 1);
        setColour(cr, style.ink, 0.6);
        cairo_stroke(cr);
    }
}

}  // namespace

cairo_surface_t* drawTile(const TileRow& item, bool highlighted) {
    const int w = tileWidth(item.kind);
    const int h = tileHeight(item.kind);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    const Section* section = sectionAt(item.x, item.y);
    if (section == nullptr) {
        cairo_destroy(cr);
        return surface;  // every tile lies on a section; main checks the sizes
    }
    const SectionStyle& style = section->style;
    const Colour plate = plateColourAt(*section, item.y + h / 2);
    drawModuleBody(cr, w, h, *section, item.y, highlighted);

    const TileGeometry g = tileGeometry(item.kind);
    drawWell(cr, g.graph, darker(plate, kWellShade));
    const bool darkText = item.textColour.r + item.textColour.g + item.textColour.b < 3 * 128;
    drawTextField(cr, textField(item.kind),
                  darkText ? lighter(plate, kLightFieldLift) : darker(plate, kDarkFieldShade));

    switch (item.kind) {
        case TileKind::Plain:
            selectFont(cr, FontKind::Bold, kLabelSize);
            drawEngravedText(cr, item.label, {0, kLabelTop, w, kLabelHeight}, Align::Centre, style.ink, style.relief);
            break;
        case TileKind::Mix2:
        case TileKind::Mix3: drawMixMarks(cr, item, g.graph, style); break;
        case TileKind::Slot: {
            // What an unused slot shows in place of its graph: the empty
            // well with a faint zero line.
            const double zero = g.graph.y + g.graph.h / 2 + 0.5;
            cairo_set_line_width(cr, 1);
            cairo_move_to(cr, g.graph.x + 2, zero);
            cairo_line_to(cr, g.graph.right() - 2, zero);
            setColour(cr, plate, 0.45);
            cairo_stroke(cr);
            drawSocket(cr, g.icon.x + g.icon.w / 2.0, g.icon.y + g.icon.h / 2.0, kIconRadius,
                       darker(plate, kSocketShade));
            break;
        }
    }
    cairo_destroy(cr);
    return surface;
}

}  // namespace vortan::artwork
