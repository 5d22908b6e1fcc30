// The parts that recur across the tiles, bars and buttons: a module's body
// with its rim (dark at rest, glowing while active) and the sunken wells
// that hold a graph, a value text or an icon.
#pragma once

#include <cairo.h>

#include "Painter.h"
#include "PanelLayout.h"

namespace vortan::artwork {

// The shade of a section's plate at row y of the window.
Colour plateColourAt(const Section& section, int y);

// Fills the whole surface (w x h) as a module lying on its section's plate at
// window row top: a gentle vertical gradient of the plate's own colours and a
// one-pixel bevel inside a rim. The rim is the plates' dark edge at rest;
// when lit it is a two-pixel glow from yellow at the top left to red at the
// bottom right, and the body is a little brighter.
void drawModuleBody(cairo_t* cr, int w, int h, const Section& section, int top, bool lit);

// A well sunk into the module: r is its inside, which is filled flat with
// fill; the one-pixel edge around it (outside r) is dark above and to the
// left and light below and to the right.
void drawWell(cairo_t* cr, Rect r, Colour fill);

// A rounded field for text: flat fill, a faint inner shadow along its top
// and a one-pixel sunken edge just inside r.
void drawTextField(cairo_t* cr, Rect r, Colour fill);

// A round socket centred at (cx, cy) for an icon disc of the given radius.
void drawSocket(cairo_t* cr, double cx, double cy, double radius, Colour fill);

}  // namespace vortan::artwork
