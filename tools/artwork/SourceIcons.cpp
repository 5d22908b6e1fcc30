// The 25 x 25 icons of the modulation sources: a lettered disc on white, the
// white being left out when the editor draws them over a tile.
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "Painter.h"
#include "Pictures.h"

namespace vortan::artwork {
namespace {

constexpr int kIconSize = 25;
constexpr double kDiscRadius = 11.5;
constexpr double kCentre = kIconSize / 2.0;
constexpr uint32_t kTransparentWhite = 0xFFFFFFu;
constexpr uint32_t kNearWhite = 0xFEFEFEu;  // stands in for white inside the disc
constexpr double kLetterSize = 12.0;
constexpr double kTwoLetterSize = 11.0;

struct SourceIcon {
    int resourceId;
    Colour disc;
    std::string_view letters;  // empty for the unused source's plain disc
};

// Indexed by source: Unused, Base, Pitch, Envelope 1, Envelope 2, L.F.O. 1,
// L.F.O. 2, Velocity. The two LFO greens differ a little so that the slots
// can be told apart at a glance.
constexpr std::array<SourceIcon, kSourceCount> kIcons{{
    {341, {236, 236, 234}, ""},
    {337, {128, 130, 136}, "B"},
    {340, {40, 96, 214}, "P"},
    {335, {214, 38, 36}, "E1"},
    {336, {134, 54, 176}, "E2"},
    {338, {46, 156, 60}, "L1"},
    {339, {24, 128, 84}, "L2"},
    {334, {240, 132, 20}, "V"},
}};

void discPath(cairo_t* cr) { cairo_arc(cr, kCentre, kCentre, kDiscRadius, 0, 2 * M_PI); }

// Pixels are white outside the disc's hard edge and never white inside it,
// so that the transparent colour cuts out exactly the disc.
void keyTransparency(cairo_surface_t* icon) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, kIconSize, kIconSize);
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    discPath(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    cairo_surface_flush(icon);
    const uint8_t* inside = cairo_image_surface_get_data(mask);
    const int maskStride = cairo_image_surface_get_stride(mask);
    uint8_t* pixels = cairo_image_surface_get_data(icon);
    const int stride = cairo_image_surface_get_stride(icon);
    for (int y = 0; y < kIconSize; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        for (int x = 0; x < kIconSize; ++x) {
            const bool inDisc = inside[y * maskStride + x] != 0;
            const uint32_t rgb = row[x] & kTransparentWhite;
            if (!inDisc) row[x] = 0xFF000000u | kTransparentWhite;
            else if (rgb == kTransparentWhite) row[x] = 0xFF000000u | kNearWhite;
        }
    }
    cairo_surface_mark_dirty(icon);
    cairo_surface_destroy(mask);
}

}  // namespace

int sourceIconId(int source) { return kIcons[static_cast<size_t>(source)].resourceId; }

cairo_surface_t* drawSourceIcon(int source) {
    const SourceIcon& icon = kIcons[static_cast<size_t>(source)];
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kIconSize, kIconSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    // A hard outer edge: blending it into white would leave a pale fringe on
    // the dark tiles.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    discPath(cr);
    cairo_clip(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_pattern_t* gloss = cairo_pattern_create_radial(kCentre - 4, kCentre - 5, 1, kCentre, kCentre, kDiscRadius + 1);
    addStop(gloss, 0, lighter(icon.disc, 0.45));
    addStop(gloss, 0.55, icon.disc);
    addStop(gloss, 1, darker(icon.disc, 0.25));
    cairo_set_source(cr, gloss);
    cairo_paint(cr);
    cairo_pattern_destroy(gloss);
    cairo_set_line_width(cr, 2);
    discPath(cr);
    setColour(cr, darker(icon.disc, icon.letters.empty() ? 0.42 : 0.5));
    cairo_stroke(cr);

    if (icon.letters.empty()) {
        // The unused source: an empty ring inside the disc.
        cairo_set_line_width(cr, 1);
        cairo_arc(cr, kCentre, kCentre, kDiscRadius - 4.5, 0, 2 * M_PI);
        setColour(cr, {178, 178, 178});
        cairo_stroke(cr);
    } else {
        selectFont(cr, FontKind::Bold, icon.letters.size() > 1 ? kTwoLetterSize : kLetterSize);
        const Rect area{0, 0, kIconSize, kIconSize};
        drawText(cr, icon.letters, {area.x, area.y + 1, area.w, area.h}, Align::Centre, darker(icon.disc, 0.6));
        drawText(cr, icon.letters, area, Align::Centre, {250, 250, 250});
    }
    cairo_destroy(cr);
    keyTransparency(surface);
    return surface;
}

}  // namespace vortan::artwork
