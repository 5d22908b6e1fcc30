// Sets the help pages: parses a page's text, wraps it into two columns in
// the body font and draws it on a calm paper ground under a title band in
// the section's colours. Everything is measured before it is drawn, so a
// text that would overflow its column or the page is reported, never cut.
#include "HelpPages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Fittings.h"
#include "Painter.h"
#include "PanelLayout.h"

namespace vortan::artwork {
namespace {

constexpr std::array kPages{
    HelpPage{428, 682, 286, 50, 200, "Mixer"},   HelpPage{429, 682, 386, 260, 75, "Envelope 1"},
    HelpPage{431, 682, 344, 260, 284, "L.F.O. 1"}, HelpPage{432, 682, 415, 260, 230, "Vortan 1"},
    HelpPage{433, 682, 397, 28, 100, "Keyboard"}, HelpPage{434, 682, 287, 260, 245, "Phazor"},
    HelpPage{435, 683, 498, 5, 100, "Formant"},   HelpPage{436, 682, 445, 50, 50, "Program"},
    HelpPage{437, 682, 611, 150, 10, "Effects"},
};

// Page geometry and type, in pixels.
constexpr int kFrame = 3;          // the section-coloured frame round the page
constexpr int kTitleBand = 34;     // height of the title band below the frame
constexpr int kMargin = 14;        // between the frame and the text
constexpr int kColumnGap = 24;
constexpr int kColumns = 2;
constexpr int kFooterHeight = 20;  // the closing hint along the bottom
constexpr double kTitleSize = 19.0;
constexpr double kBodySize = 12.0;
constexpr double kFooterSize = 11.0;
constexpr int kLineHeight = 15;
constexpr int kHeadingSpaceAbove = 7;
constexpr int kParagraphSpace = 5;
constexpr int kBulletIndent = 11;

constexpr Colour kPaper{248, 246, 240};
constexpr Colour kInk{30, 31, 36};
constexpr Colour kMutedInk{96, 98, 104};
constexpr double kPaperTint = 0.07;  // how much of the section's colour the paper takes
constexpr double kHeadingLuminance = 70;  // headings are at least this dark

// The two hints along the bottom of every page.
constexpr std::string_view kKnobHint = "Knobs: drag the graph sideways; right-click it for MIDI control.";
constexpr std::string_view kCloseHint = "Click anywhere on this page to close it.";
constexpr int kHintGap = 24;

// A stretch of a word in one weight; a word may change weight inside (a
// bold name followed by a comma).
struct Run {
    std::string text;
    bool bold;
};
using Word = std::vector<Run>;

enum class BlockKind { Heading, Paragraph, Bullet, ColumnBreak };

struct Block {
    BlockKind kind;
    std::vector<Word> words;  // headings are one line of bold words
    int line = 0;             // where the block starts in the text file
};

struct ParsedText {
    std::string title;
    std::vector<Block> blocks;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits text into words, turning bold on and off at each star; bold
// carries over to the next line of the same block.
void appendWords(std::string_view text, bool& bold, std::vector<Word>& words) {
    Word word;
    std::string run;
    auto endRun = [&] {
        if (!run.empty()) word.push_back({run, bold});
        run.clear();
    };
    auto endWord = [&] {
        endRun();
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    bool escaped = false;
    for (char c : text) {
        if (escaped) {
            run.push_back(c);
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '~') {
            run.push_back(' ');  // a space that never breaks the line
        } else if (c == ' ' || c == '\t') {
            endWord();
        } else if (c == '*') {
            endRun();
            bold = !bold;
        } else {
            run.push_back(c);
        }
    }
    endWord();
}

bool parse(std::string_view text, ParsedText& out, std::string& error) {
    Block* open = nullptr;  // the paragraph or item that following lines continue
    bool bold = false;
    int lineNumber = 0;
    auto closeBlock = [&]() -> bool {
        if (open != nullptr && bold) {
            error = "a *bold* stretch is not closed before line " + std::to_string(lineNumber);
            return false;
        }
        open = nullptr;
        bold = false;
        return true;
    };
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        if (line.empty()) {
            if (!closeBlock()) return false;
            continue;
        }
        if (lineNumber == 1) {
            if (!line.starts_with("# ")) {
                error = "the first line must be the title, \"# Title\"";
                return false;
            }
            out.title = std::string(trim(line.substr(2)));
            continue;
        }
        if (line.starts_with("## ") || line == "---" || line.starts_with("- ")) {
            if (!closeBlock()) return false;
        }
        if (line.starts_with("## ")) {
            Block heading{BlockKind::Heading, {}, lineNumber};
            bool headingBold = true;
            appendWords(line.substr(3), headingBold, heading.words);
            out.blocks.push_back(heading);
        } else if (line == "---") {
            out.blocks.push_back({BlockKind::ColumnBreak, {}, lineNumber});
        } else if (line.starts_with("# ")) {
            error = "line " + std::to_string(lineNumber) + ": only the first line is a title";
            return false;
        } else {
            // An item is one line; a plain line after it begins a paragraph.
            if (open != nullptr && open->kind == BlockKind::Bullet && !closeBlock()) return false;
            if (open == nullptr) {
                const bool bullet = line.starts_with("- ");
                out.blocks.push_back({bullet ? BlockKind::Bullet : BlockKind::Paragraph, {}, lineNumber});
                open = &out.blocks.back();
                appendWords(bullet ? line.substr(2) : line, bold, open->words);
            } else {
                appendWords(line, bold, open->words);
            }
        }
    }
    if (!closeBlock()) return false;
    if (out.title.empty()) {
        error = "the page has no title";
        return false;
    }
    return true;
}

// Measures and draws words in the body font.
class Typesetter {
public:
    explicit Typesetter(cairo_t* cr) : cr_(cr) {}

    double width(const Word& word) {
        double w = 0;
        for (const Run& run : word) {
            selectFont(cr_, run.bold ? FontKind::Bold : FontKind::Regular, kBodySize);
            w += textWidth(cr_, run.text);
        }
        return w;
    }
    double space() {
        selectFont(cr_, FontKind::Regular, kBodySize);
        return textWidth(cr_, " ");
    }
    void draw(const Word& word, double x, double baseline, Colour regular, Colour bold) {
        for (const Run& run : word) {
            selectFont(cr_, run.bold ? FontKind::Bold : FontKind::Regular, kBodySize);
            cairo_move_to(cr_, x, baseline);
            setColour(cr_, run.bold ? bold : regular);
            cairo_show_text(cr_, run.text.c_str());
            cairo_new_path(cr_);
            x += textWidth(cr_, run.text);
        }
    }

private:
    cairo_t* cr_;
};

double luminance(Colour c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// The section's colour darkened until it reads as ink on the paper.
Colour headingColour(const Section& s) {
    Colour c = mix(s.style.top, s.style.bottom, 0.5);
    while (luminance(c) > kHeadingLuminance) c = darker(c, 0.1);
    return c;
}

void drawGround(cairo_t* cr, const HelpPage& page, const Section& section, const std::string& title) {
    const int w = page.width;
    const int h = page.height;
    const Colour plate = mix(section.style.top, section.style.bottom, 0.5);
    setColour(cr, section.style.bottom);
    cairo_paint(cr);
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, kFrame + kTitleBand);
    addStop(band, 0, section.style.top);
    addStop(band, 1, section.style.bottom);
    cairo_set_source(cr, band);
    cairo_rectangle(cr, 0, 0, w, kFrame + kTitleBand);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    setColour(cr, darker(section.style.bottom, 0.55));
    cairo_set_line_width(cr, 1);
    strokeRectPath(cr, {0, 0, w, h});
    cairo_stroke(cr);

    const Rect paper{kFrame, kFrame + kTitleBand, w - 2 * kFrame, h - 2 * kFrame - kTitleBand};
    drawWell(cr, paper, mix(kPaper, plate, kPaperTint));

    selectFont(cr, FontKind::Bold, kTitleSize);
    drawEngravedText(cr, title, {kFrame + kMargin, kFrame, w - 2 * (kFrame + kMargin), kTitleBand}, Align::Left,
                     section.style.ink, section.style.relief);
}

}  // namespace

std::span<const HelpPage> helpPages() { return kPages; }

cairo_surface_t* drawHelpPage(const HelpPage& page, std::string_view text, std::string& error) {
    ParsedText parsed;
    if (!parse(text, parsed, error)) return nullptr;
    const Section* section = nullptr;
    for (const Section& s : sections()) {
        if (s.title == page.section) section = &s;
    }
    if (section == nullptr) {
        error = "no section is called " + std::string(page.section);
        return nullptr;
    }

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height);
    cairo_t* cr = cairo_create(surface);
    auto fail = [&](std::string message) -> cairo_surface_t* {
        error = std::move(message);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return nullptr;
    };
    selectFont(cr, FontKind::Bold, kTitleSize);
    if (textWidth(cr, parsed.title) > page.width - 2 * (kFrame + kMargin)) return fail("the title is too wide");
    drawGround(cr, page, *section, parsed.title);

    const int left = kFrame + kMargin;
    const int top = kFrame + kTitleBand + kMargin - 2;
    const int bottom = page.height - kFrame - kFooterHeight;
    const double columnWidth = (page.width - 2 * left - (kColumns - 1) * kColumnGap) / static_cast<double>(kColumns);
    const Colour heading = headingColour(*section);
    Typesetter type(cr);
    const double space = type.space();

    // The cursor: column and the top of the next line.
    int column = 0;
    int y = top;
    bool columnEmpty = true;
    auto columnLeft = [&] { return std::round(left + column * (columnWidth + kColumnGap)); };
    auto nextColumn = [&]() -> bool {
        ++column;
        y = top;
        columnEmpty = true;
        return column < kColumns;
    };
    // The baseline of a line whose box starts at row t.
    auto baselineOf = [](int t) { return t + kLineHeight - 4; };

    for (size_t b = 0; b < parsed.blocks.size(); ++b) {
        const Block& block = parsed.blocks[b];
        if (block.kind == BlockKind::ColumnBreak) {
            if (!nextColumn()) {
                return fail("the text before the column break of line " + std::to_string(block.line) +
                            " runs past the bottom of the first column");
            }
            continue;
        }
        if (block.kind == BlockKind::Heading) {
            const int above = columnEmpty ? 0 : kHeadingSpaceAbove;
            // A heading stays with the first line after it.
            if (y + above + 2 * kLineHeight > bottom) {
                if (!nextColumn()) {
                    return fail("the text does not fit the page: the heading of line " + std::to_string(block.line) +
                                " has no room left");
                }
            }
            y += columnEmpty ? 0 : kHeadingSpaceAbove;
            double x = columnLeft();
            for (const Word& word : block.words) {
                const double w = type.width(word);
                if (x + w > columnLeft() + columnWidth) return fail("a heading is wider than its column");
                type.draw(word, x, baselineOf(y), heading, heading);
                x += w + space;
            }
            y += kLineHeight;
            columnEmpty = false;
            continue;
        }
        const double indent = block.kind == BlockKind::Bullet ? kBulletIndent : 0;
        // Break the words into lines, then place them line by line.
        std::vector<std::vector<const Word*>> lines(1);
        double lineWidth = 0;
        for (const Word& word : block.words) {
            const double w = type.width(word);
            if (w > columnWidth - indent) return fail("a word is wider than its column");
            const double needed = lines.back().empty() ? w : lineWidth + space + w;
            if (needed > columnWidth - indent) {
                lines.emplace_back();
                lineWidth = w;
            } else {
                lineWidth = needed;
            }
            lines.back().push_back(&word);
        }
        for (size_t l = 0; l < lines.size(); ++l) {
            if (y + kLineHeight > bottom) {
                if (column + 1 < kColumns && parsed.blocks.end() !=
                        std::find_if(parsed.blocks.begin() + static_cast<long>(b), parsed.blocks.end(),
                                     [](const Block& later) { return later.kind == BlockKind::ColumnBreak; })) {
                    return fail("the text before the column break runs past the bottom of the first column at line " +
                                std::to_string(block.line));
                }
                if (!nextColumn()) {
                    return fail("the text does not fit the page: it runs out in the block of line " +
                                std::to_string(block.line) + ", with " + std::to_string(lines.size() - l) +
                                " of its lines and " + std::to_string(parsed.blocks.size() - b - 1) +
                                " more blocks left over");
                }
            }
            const double x0 = columnLeft() + indent;
            if (l == 0 && block.kind == BlockKind::Bullet) {
                cairo_arc(cr, columnLeft() + 3.5, baselineOf(y) - 3.5, 2, 0, 2 * M_PI);
                setColour(cr, heading);
                cairo_fill(cr);
            }
            double x = x0;
            for (const Word* word : lines[l]) {
                type.draw(*word, x, baselineOf(y), kInk, heading);
                x += type.width(*word) + space;
            }
            y += kLineHeight;
            columnEmpty = false;
        }
        y += kParagraphSpace;
    }

    // The hint along the bottom, and a faint rule between the columns.
    selectFont(cr, FontKind::Regular, kFooterSize);
    const Rect footer{left, bottom, page.width - 2 * left, kFooterHeight - 2};
    if (textWidth(cr, kKnobHint) + kHintGap + textWidth(cr, kCloseHint) > footer.w) {
        return fail("the hints along the bottom are too wide");
    }
    drawText(cr, kKnobHint, footer, Align::Left, kMutedInk);
    drawText(cr, kCloseHint, footer, Align::Right, kMutedInk);
    const double rule = std::round(left + columnWidth + kColumnGap / 2.0) + 0.5;
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, rule, top + 2);
    cairo_line_to(cr, rule, bottom - 4);
    setColour(cr, heading, 0.18);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return surface;
}

}  // namespace vortan::artwork
