// Layout, input and drawing of the question box.
#include "editor/toolkit/MessageBoxOverlay.h"

#include <algorithm>

namespace vortan {
namespace {

// Lays out the whole box once, in the constructor: the text is broken into lines, the box is sized
// around them and centred in the given area, and the resulting rectangles are stored. The mouse
// handlers and draw work from those stored rectangles, so the box does not follow a later change
// of the area. Input only records an answer in answer_; nothing here takes the box down, which is
// left to whoever reads answer(). pressedButton_ ties mouseDown to mouseUp and to the pressed look
// in draw.
constexpr FontId kBoxFont = FontId::Normal;
constexpr int kMinWidth = 260;
constexpr int kMargin = 14;
constexpr int kCaptionHeight = 22;
constexpr int kIconSize = 32;
constexpr int kBodyHeight = 56;  // the body of a box with one or two lines of text
constexpr int kMaxTextWidth = 480;  // longer texts are broken into lines
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 10;
constexpr int kButtonRowHeight = 44;  // the buttons with room above and below
constexpr CColor kPanelColor{240, 240, 240, 255};
constexpr CColor kBorderColor{60, 60, 60, 255};
constexpr CColor kCaptionColor{40, 70, 130, 255};
constexpr CColor kCaptionTextColor{255, 255, 255, 255};
constexpr CColor kTextColor{0, 0, 0, 255};
constexpr CColor kButtonColor{225, 225, 225, 255};
constexpr CColor kButtonPressedColor{190, 200, 215, 255};
constexpr CColor kWarningColor{250, 200, 30, 255};
constexpr CColor kWarningInkColor{0, 0, 0, 255};

int widthOf(std::string_view text) { return textWidth(kBoxFont, kNormalFace, text); }

// Breaks text at blanks into lines no wider than width; a word wider than a
// line (a long file path) is broken where the line is full.
std::vector<std::string> breakIntoLines(std::string_view text, int width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    // The comparison includes the end so that an empty text still runs once and yields one empty
    // line. After the last word start is one past the size, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(start, end - start);
        start = end + 1;
        // Two blanks in a row give an empty word here, which still adds its blank, so wider gaps
        // inside a line are kept.
        std::string longer = line;
        if (!longer.empty()) longer.push_back(' ');
        longer.append(word);
        if (widthOf(longer) <= width) {
            line = std::move(longer);
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
        while (widthOf(word) > width) {
            // Starting at 1 takes at least one character per pass, so the loop ends even where a
            // single character is wider than the line. With 8-pixel characters and a width of 100,
            // a 30-character path is cut into pieces of 12 and 12, leaving 6.
            std::size_t fits = 1;
            while (fits < word.size() && widthOf(word.substr(0, fits + 1)) <= width) ++fits;
            lines.emplace_back(word.substr(0, fits));
            word.remove_prefix(fits);
        }
        // The rest of a cut word opens the next line, and following words may still join it.
        line = std::string(word);
    }
    lines.push_back(std::move(line));
    return lines;
}

}  // namespace

MessageBoxOverlay::MessageBoxOverlay(std::string_view text, std::string_view caption, MessageBoxButtons buttons,
                                     const CRect& area)
    : text_(text), caption_(caption), buttons_(buttons) {
    // The three margins lie left of the icon, between icon and text, and right of the text. An
    // area 400 wide leaves 400 - 32 - 42 = 326 pixels for a line; one 800 wide would leave 726 and
    // is held to 480.
    const int widest = std::min(kMaxTextWidth, area.width() - kIconSize - 3 * kMargin);
    lines_ = breakIntoLines(text_, widest);
    int textWidthPx = 0;
    for (const std::string& line : lines_) textWidthPx = std::max(textWidthPx, textWidth(kBoxFont, kNormalFace, line));
    const int textHeight = static_cast<int>(lines_.size()) * fontLineHeight(kBoxFont);
    // Four lines of 15 pixels need 60 + 28 = 88, while text up to 28 pixels high stays at the
    // minimum of 56.
    const int bodyHeight = std::max(kBodyHeight, textHeight + 2 * kMargin);
    const int captionWidth = textWidth(kBoxFont, kBoldFace, caption_);
    // The area's width is applied last, so it wins even over kMinWidth and a long caption.
    const int width = std::min(area.width(), std::max({kMinWidth, textWidthPx + kIconSize + 3 * kMargin,
                                                       captionWidth + 2 * kMargin}));
    const int height = kCaptionHeight + bodyHeight + kButtonRowHeight;
    const int left = area.left + (area.width() - width) / 2;
    // A box taller than the area starts at the area's top and runs over its bottom, which keeps
    // the caption in view. The left edge needs no such guard because the width is already capped.
    const int top = area.top + std::max(0, (area.height() - height) / 2);
    rect_ = CRect::fromSize(left, top, width, height);
    captionRect_ = CRect::fromSize(left, top, width, kCaptionHeight);
    const int bodyTop = top + kCaptionHeight;
    iconRect_ = CRect::fromSize(left + kMargin, bodyTop + (bodyHeight - kIconSize) / 2, kIconSize, kIconSize);
    textRect_ = {iconRect_.right + kMargin, bodyTop, rect_.right - kMargin, bodyTop + bodyHeight};
    const int buttonTop = bodyTop + bodyHeight + (kButtonRowHeight - kButtonHeight) / 2;
    const bool withCancel = buttons_ == MessageBoxButtons::OkCancel;
    const int rowWidth = withCancel ? 2 * kButtonWidth + kButtonGap : kButtonWidth;
    const int rowLeft = left + (width - rowWidth) / 2;
    okRect_ = CRect::fromSize(rowLeft, buttonTop, kButtonWidth, kButtonHeight);
    // Without Cancel the rectangle stays empty, and draw relies on that to leave the button out.
    if (withCancel) cancelRect_ = CRect::fromSize(rowLeft + kButtonWidth + kButtonGap, buttonTop, kButtonWidth, kButtonHeight);
}

void MessageBoxOverlay::mouseDown(const CPoint& where) {
    // A press beside the buttons stores -1, so the release that follows it cannot answer.
    pressedButton_ = okRect_.pointInside(where) ? 0 : cancelRect_.pointInside(where) ? 1 : -1;
}

void MessageBoxOverlay::mouseUp(const CPoint& where) {
    if (pressedButton_ == 0 && okRect_.pointInside(where)) answer_ = true;
    if (pressedButton_ == 1 && cancelRect_.pointInside(where)) answer_ = false;
    // Cleared on every release, so dragging off a button before letting go withdraws the press.
    pressedButton_ = -1;
}

void MessageBoxOverlay::keyDown(const KeyEvent& key) {
    // Both keys work for either set of buttons: Escape answers false in a box with OK only, too.
    if (key.key == VirtualKey::Return) answer_ = true;
    if (key.key == VirtualKey::Escape) answer_ = false;
}

void MessageBoxOverlay::draw(CDrawContext& context) const {
    context.setFillColor(kPanelColor);
    context.fillRect(rect_);
    context.setFillColor(kCaptionColor);
    context.fillRect(captionRect_);
    context.setFrameColor(kBorderColor);
    // The border comes after both fills, which would otherwise paint over it.
    context.drawRect(rect_);
    context.setFont(kBoxFont, kBoldFace);
    context.setFontColor(kCaptionTextColor);
    context.drawString(caption_, captionRect_.inset(kMargin / 2, 0), HoriAlign::Left);

    // Warning sign: a yellow triangle (widening one pixel each side every two
    // rows) with an exclamation mark in its lower part.
    context.setFrameColor(kWarningColor);
    const int apexX = iconRect_.left + kIconSize / 2;
    // Rows 0 to 29 give half-widths 0 to 14, so the last row runs from apexX - 14 to apexX + 15,
    // within the 32-pixel icon.
    for (int row = 0; row < kIconSize - 2; ++row) {
        const int half = row / 2;
        context.moveTo({apexX - half, iconRect_.top + 1 + row});
        context.lineTo({apexX + half + 1, iconRect_.top + 1 + row});
    }
    context.setFont(kBoxFont, kBoldFace);
    context.setFontColor(kWarningInkColor);
    context.drawString("!", iconRect_.offset(0, kIconSize / 8), HoriAlign::Centre);

    context.setFont(kBoxFont);
    context.setFontColor(kTextColor);
    if (lines_.size() == 1) {
        context.drawString(text_, textRect_, HoriAlign::Left);
    } else {
        const int lineHeight = fontLineHeight(kBoxFont);
        // Centres the block of lines in the body: 60 pixels of text in a body of 88 start 14 below
        // its top.
        int top = textRect_.top + (textRect_.height() - static_cast<int>(lines_.size()) * lineHeight) / 2;
        for (const std::string& line : lines_) {
            context.drawString(line, {textRect_.left, top, textRect_.right, top + lineHeight}, HoriAlign::Left);
            top += lineHeight;
        }
    }

    const auto drawButton = [&](const CRect& r, std::string_view label, bool pressed) {
        if (r.isEmpty()) return;
        context.setFillColor(pressed ? kButtonPressedColor : kButtonColor);
        context.fillRect(r);
        context.setFrameColor(kBorderColor);
        context.drawRect(r);
        context.setFontColor(kTextColor);
        context.drawString(label, r, HoriAlign::Centre);
    };
    // pressedButton_ changes only on press and release, so a button keeps its pressed look while
    // the pointer is dragged off it.
    drawButton(okRect_, "OK", pressedButton_ == 0);
    drawButton(cancelRect_, "Cancel", pressedButton_ == 1);
}

}  // namespace vortan
