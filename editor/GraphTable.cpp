// The column tables of the four graph styles and their drawing.
#include "editor/GraphTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vortan {
namespace {

// The bar's outline is never thinner than this share of the graph's height.
constexpr double kMinimumBarShare = 0.15;
constexpr double kBarShareSpan = 1.0 - kMinimumBarShare;
// The mix styles' text stays this far from the tile's edges.
constexpr int kMixTextInset = 7;
// The left part of a split text stands this far in from the left edge.
constexpr int kSplitTextIndent = 1;
// Texts of the mix styles are split in a buffer of this size, so at most 31
// characters of them are drawn.
constexpr size_t kSplitTextCapacity = 31;
constexpr int kChannelMax = 255;
// Mix3 runs red - blue - red: its colour index covers 0 to twice the channel range.
constexpr int kMix3ColourSpan = 2 * kChannelMax + 1;

uint8_t channel(int value) { return static_cast<uint8_t>(value); }

// Half the bar's height at a distance share (0 to 1) from its thin end.
int halfHeight(int height, double share) {
    return static_cast<int>(0.5 * height * (kMinimumBarShare + kBarShareSpan * share));
}

// The part of text between the given spaces: part 0 before the first space, and so on.
std::string_view textPart(std::string_view text, int part, int partCount) {
    size_t begin = 0;
    for (int p = 0; p < part; ++p) {
        const size_t space = text.find(' ', begin);
        if (space == std::string_view::npos) return {};
        begin = space + 1;
    }
    if (part == partCount - 1) return text.substr(begin);
    const size_t end = text.find(' ', begin);
    return text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

// Rows first to last, both included, of column x; nothing when last < first.
void drawRun(CDrawContext& context, int x, int first, int last, const CColor& colour) {
    if (last < first) return;
    const CPoint origin = context.offset();
    context.setFrameColor(colour);
    context.moveTo({origin.x + x, origin.y + first});
    context.lineTo({origin.x + x, origin.y + last + 1});
}

}  // namespace

GraphTable::GraphTable(GraphStyle style, const CRect& graphRect, const CRect& textRect)
    : style_(style), graphRect_(graphRect), textRect_(textRect) {
    if (style == GraphStyle::Mix2 || style == GraphStyle::Mix3) textRect_ = textRect.inset(kMixTextInset, 0);
    viewRect_ = {textRect.left, graphRect.top, textRect.right, textRect.bottom};
    width_ = std::clamp(graphRect.width(), 1, kGraphColumnCount - 1);
    const int w = width_;
    const int height = graphRect.height();
    const int mid = (graphRect.top + graphRect.bottom) / 2;
    int middleColumn = 0;
    for (int i = 0; i <= w; ++i) {
        GraphColumn& c = columns_[i];
        const CColor ramp{channel(kChannelMax * i / w), 0, channel(kChannelMax * (w - i) / w), 255};
        switch (style) {
            case GraphStyle::Bipolar: {
                c.position = 2.0 * i / w - 1.0;
                const int h = halfHeight(height, std::fabs(c.position));
                c.top = mid - h;
                c.bottom = mid + h + 1;
                c.own = ramp;
                if (std::fabs(c.position) < std::fabs(columns_[middleColumn].position)) middleColumn = i;
                break;
            }
            case GraphStyle::Unipolar: {
                c.position = static_cast<double>(i) / w;
                const int h = halfHeight(height, c.position);
                c.top = mid - h;
                c.bottom = mid + h + 1;
                c.own = ramp;
                break;
            }
            case GraphStyle::Mix2:
                c.position = static_cast<double>(i) / w;
                c.own = ramp;
                break;
            case GraphStyle::Mix3: {
                c.position = static_cast<double>(i) / w;
                int blue = (kMix3ColourSpan - 1) * (w - i) / w;
                if (blue > kChannelMax) blue = kMix3ColourSpan - 1 - blue;
                c.own = {channel(kChannelMax - blue), 0, channel(blue), 255};
                break;
            }
        }
        for (int k = 0; k < kMidiColourSlotCount; ++k) {
            const CColor& s = kMidiColourRamps[k].start;
            const CColor& e = kMidiColourRamps[k].end;
            c.slot[k] = {channel(s.red + (e.red - s.red) * i / w), channel(s.green + (e.green - s.green) * i / w),
                         channel(s.blue + (e.blue - s.blue) * i / w), 255};
        }
    }
    // The middle column's position is exactly 0, so that it is always filled;
    // its height stays the one computed above.
    if (style == GraphStyle::Bipolar) columns_[middleColumn].position = 0;
}

ColumnFill GraphTable::fill(int i, double value) const {
    const double p = columns_[i].position;
    switch (style_) {
        case GraphStyle::Unipolar:
            return {p <= value ? ColumnFill::Kind::Filled : ColumnFill::Kind::Empty, 0};
        case GraphStyle::Bipolar: {
            const double b = 2 * value - 1;
            const bool filled = b >= 0 ? (0 <= p && p <= b) : (b <= p && p <= 0);
            return {filled ? ColumnFill::Kind::Filled : ColumnFill::Kind::Empty, 0};
        }
        case GraphStyle::Mix2:
        case GraphStyle::Mix3: {
            // The marker's left end: it reaches the right end of the strip at value 1.
            const double a = (1 - 2 * kMarkerHalfWidth) * value;
            const double c = a + kMarkerHalfWidth;
            const double e = c + kMarkerHalfWidth;
            if (p < a || p >= e) return {};
            return {ColumnFill::Kind::Marker, p < c ? p - a : e - p};
        }
    }
    return {};
}

void GraphTable::drawText(CDrawContext& context, std::string_view text, const CColor& textColour) const {
    context.setFont(FontId::Small);
    context.setFontColor(textColour);
    const CPoint origin = context.offset();
    const CRect area = textRect_.offset(origin.x, origin.y);
    if (style_ == GraphStyle::Bipolar || style_ == GraphStyle::Unipolar) {
        context.drawString(text, area, HoriAlign::Centre);
        return;
    }
    text = text.substr(0, std::min(text.size(), kSplitTextCapacity));
    const CRect indented{area.left + kSplitTextIndent, area.top, area.right, area.bottom};
    if (style_ == GraphStyle::Mix2) {
        context.drawString(textPart(text, 0, 2), indented, HoriAlign::Left);
        context.drawString(textPart(text, 1, 2), area, HoriAlign::Right);
    } else {
        context.drawString(textPart(text, 0, 3), indented, HoriAlign::Left);
        context.drawString(textPart(text, 1, 3), area, HoriAlign::Centre);
        context.drawString(textPart(text, 2, 3), area, HoriAlign::Right);
    }
}

void GraphTable::draw(CDrawContext& context, double value, std::string_view text, int midiSlot,
                      const CColor& textColour) const {
    drawText(context, text, textColour);
    const int k = std::clamp(midiSlot, 0, kMidiColourSlotCount - 1);
    const int top = graphRect_.top;
    const int bottom = graphRect_.bottom;
    const int height = graphRect_.height();
    for (int i = 0; i < width(); ++i) {
        const GraphColumn& c = columns_[i];
        const int x = graphRect_.left + i;
        const ColumnFill f = fill(i, value);
        switch (f.kind) {
            case ColumnFill::Kind::Empty:
                drawRun(context, x, top, bottom, c.slot[k]);
                break;
            case ColumnFill::Kind::Filled:
                drawRun(context, x, top, c.top - 1, c.slot[k]);
                drawRun(context, x, c.top, c.bottom - 1, c.own);
                drawRun(context, x, c.bottom, bottom, c.slot[k]);
                break;
            case ColumnFill::Kind::Marker: {
                const int m = static_cast<int>((1 - f.distance / kMarkerHalfWidth) * 0.5 * height);
                drawRun(context, x, top, top + m - 1, c.slot[k]);
                drawRun(context, x, top + m, bottom - m - 1, c.own);
                drawRun(context, x, bottom - m, bottom, c.slot[k]);
                break;
            }
        }
    }
}

}  // namespace vortan
