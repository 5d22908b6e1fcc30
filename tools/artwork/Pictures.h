// The pictures the tool draws, each onto a fresh surface of its exact size.
#pragma once

#include <cairo.h>

#include "Painter.h"

namespace vortan::artwork {

constexpr int kBackgroundId = 163;
constexpr int kBrowserActiveId = 418;
constexpr int kBrowserNormalId = 419;

// The window background, 945 x 650.
cairo_surface_t* drawBackground();

// The program browser strip, 241 x 31: grey field with a dark rim, or, when
// active, with a rim glowing from yellow to red.
cairo_surface_t* drawBrowserBar(bool active);

// The 25 x 25 icon of a modulation source (0 "Unused" to 7 "Velocity") and
// its resource id. Pure white is the icons' transparent colour: it fills the
// surroundings of the disc and never appears inside it.
int sourceIconId(int source);
cairo_surface_t* drawSourceIcon(int source);
constexpr int kSourceCount = 8;

// The tile of a value control, normal or highlighted (TileLayout.h).
struct TileRow;
cairo_surface_t* drawTile(const TileRow& item, bool highlighted);

// A dropdown bar, program menu button, MIDI learn bar (one frame, lit or
// not) or a push button (both frames stacked, lit ignored) (BarLayout.h).
struct BarRow;
cairo_surface_t* drawBar(const BarRow& item, bool lit);

// The whole panel as the editor shows it, for looking at: the background with
// every tile, bar and button at its place and sample graphs, values and icons
// drawn over them as the editor draws them; every element lit when asked.
cairo_surface_t* drawPanelPreview(bool lit);
// The panel with a help page laid over it where the editor shows it.
cairo_surface_t* drawHelpPreview(cairo_surface_t* page, int x, int y);

// Parts of the background: a section's motif in its title band, the
// keyboard icons, and the logo on its plate.
struct Section;
void drawMotif(cairo_t* cr, const Section& section);
void drawKeyboardIcons(cairo_t* cr);
void drawLogo(cairo_t* cr, Rect plate);

}  // namespace vortan::artwork
