// The help pages: one picture per section (twin sections share one), set
// from a text file per page so that the wording can be corrected without
// touching the drawing. The text is laid out in two columns below a title
// band in the section's colours; a text that does not fit is an error.
#pragma once

#include <cairo.h>

#include <span>
#include <string>
#include <string_view>

namespace vortan::artwork {

struct HelpPage {
    int id;
    int width;
    int height;
    int x;  // where the editor lays the page over the window
    int y;
    std::string_view section;  // the section whose colours the page takes
};

// The nine pages, in resource id order.
std::span<const HelpPage> helpPages();

// The page's text: editor/resources/help/<id>.txt. Its format:
//   # Title                the page's title (the first line)
//   ## Heading             a heading in the flow of the text
//   - item                 a bullet item, one line
//   ---                    the text goes on at the top of the next column
//   any other line         continues the paragraph; a blank line ends it
// Inside paragraphs and items, *words between stars* are set in bold; a
// tilde is a space that does not break the line (440~Hz); a backslash makes
// the next character plain text (\* is a star, \~ a tilde).
//
// Returns the drawn page, or null with error set when the text is
// malformed, a word is too wide for its column or the text does not fit
// the page.
cairo_surface_t* drawHelpPage(const HelpPage& page, std::string_view text, std::string& error);

}  // namespace vortan::artwork
