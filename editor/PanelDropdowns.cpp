// The dropdowns: their entries, their bars and the program menus' actions.
#include "editor/PanelDropdowns.h"

#include <cstdio>
#include <utility>

#include "core/ProgramRecord.h"
#include "editor/ValueControl.h"

namespace vortan {
namespace {

// Builds the panel's dropdowns and turns the choices of the program menus into host actions. A
// record keeps the caption, look and entry texts; attachViews makes a bar from them, and refresh()
// copies the parameter's choice into that bar. When the bar takes focus it first calls the
// record's beforeOpen, which lets the program menus grey entries that do not apply, and then opens
// the popup. The entry index is the value passed around throughout, so the order of each list
// matters.
constexpr int kLfoDropdownX = 131;
constexpr int kStyleNone = 0;
constexpr int kTransposeCentre = 24;  // entry 24 is "0"
constexpr int kBendRangeEntries = 13;  // 0 to 12 semitones
constexpr int kManglerTypes = 20;

// The bars: normal and highlighted bitmap, x, y (the LFO bars' y varies).
constexpr int kLfoWaveformBar = 323, kLfoWaveformBarLit = 322;
constexpr int kLfoModeBar = 325, kLfoModeBarLit = 324;
constexpr DropdownLook kKeyboardModeLook{329, 330, 139, 550};
constexpr DropdownLook kBendRangeLook{327, 328, 139, 580};
constexpr DropdownLook kTransposeLook{331, 326, 139, 611};
constexpr DropdownLook kManglerLook{425, 424, 756, 205};
constexpr DropdownLook kLoadLook{423, 422, 395, 581, {255, 255, 0, 255}};
constexpr DropdownLook kSaveLook{427, 426, 395, 615, {255, 255, 0, 255}};

constexpr int32_t kKeyboardModeId = 0x0B;
constexpr int32_t kBendRangeId = 0x0C;
constexpr int32_t kTransposeId = 0x0D;
constexpr int32_t kManglerId = 0x0E;
constexpr int32_t kLoadId = 0x45;
constexpr int32_t kSaveId = 0x46;
// Added to a dropdown id to form its control tag: 0x0B becomes 0x200B.
constexpr int32_t kDropdownGroup = 0x2000;

// The values are positions in the entry lists given to the constructors below, and serve both as
// the choice in action() and as the index for setEntryText. Reordering a list means changing its
// enum as well.
enum LoadEntry : int32_t { kLoadFromFile = 0, kLoadFromClipboard = 1 };
enum SaveEntry : int32_t { kStoreToProgram = 0, kSaveToFile = 1, kCopyToClipboard = 2 };
// These three texts are named because beforeOpen writes them again, with or without the grey
// prefix.
constexpr const char* kLoadFromFileText = "Load from file";
constexpr const char* kLoadFromClipboardText = "Load from clipboard";
constexpr const char* kStoreToProgramText = "Store to Program";

DropdownLook withColour(DropdownLook look, const CColor& colour) {
    look.textColour = colour;
    return look;
}

DropdownLook lfoLook(int normal, int highlighted, int y, const CColor& colour) {
    return {normal, highlighted, kLfoDropdownX, y, colour};
}

// Starts at 0 so that the entry index is the value itself: a count of 13 gives "0" to "12".
std::vector<std::string> numberedEntries(int count) {
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i) entries.push_back(std::to_string(i));
    return entries;
}

std::vector<std::string> transposeEntries() {
    std::vector<std::string> entries;
    // The bound is inclusive, which gives 49 entries with 24 on each side of "0".
    for (int i = 0; i <= 2 * kTransposeCentre; ++i) entries.push_back(transposeEntryText(i));
    return entries;
}

std::vector<std::string> manglerEntries() {
    // "None" takes index 0, so "Type 5" is entry 5 and the list has 21 entries.
    std::vector<std::string> entries{"None"};
    for (int type = 1; type <= kManglerTypes; ++type) entries.push_back("Type " + std::to_string(type));
    return entries;
}

// Builds the text from the plain wording each time, so a prefix from an earlier opening is not
// kept or doubled.
std::string greyedUnless(bool enabled, const char* text) {
    return enabled ? std::string(text) : std::string(COptionMenu::kGreyedPrefix) + text;
}

}  // namespace

std::string transposeEntryText(int index) {
    const int semitones = index - kTransposeCentre;
    char text[8];
    // Only positive values need an explicit sign: entry 30 gives "+6", entry 24 gives "0" and
    // entry 0 gives "-24".
    std::snprintf(text, sizeof text, semitones > 0 ? "+%d" : "%d", semitones);
    return text;
}

// ---- The common part ----------------------------------------------------------

PanelDropdown::PanelDropdown(int32_t dropdownTag, std::string_view caption, ParameterX* shown,
                             const DropdownLook& look, std::vector<std::string> entries)
    : caption_(caption), look_(look), entries_(std::move(entries)) {
    tag = dropdownTag;
    parameter = shown;
    if (parameter != nullptr) parameter->editorLink = static_cast<int32_t>(EditorLinkKind::LinkDropdown);
}

// Fills the new menu from entries_, so texts changed earlier carry over. It sets no current entry;
// refresh() takes that from the parameter.
void PanelDropdown::attachViews(CControlListener& listener, CFrame& frame) {
    BitmapRef normal(new CBitmap(look_.normalBitmapId));
    normal->forget();  // the reference holds it now
    BitmapRef highlighted(new CBitmap(look_.highlightedBitmapId));
    highlighted->forget();
    const CRect size = CRect::fromSize(look_.x, look_.y, normal->width(), normal->height()).normalized();
    // The bar gets *this so that it can call beforeOpen. The last argument fixes the caption when
    // there is no parameter whose choice could follow it.
    auto view = std::make_unique<COptionMenuDropdown>(size, &listener, tag, normal.get(), highlighted.get(), *this,
                                                      caption_, parameter == nullptr);
    view->setFontColor(look_.textColour);
    for (const std::string& entry : entries_) view->addEntry(entry);
    menu = frame.addView(std::move(view));
}

void PanelDropdown::refresh() {
    if (menu == nullptr || parameter == nullptr) return;
    menu->setCurrent(parameter->choice.load());
    menu->setDirty();
}

void PanelDropdown::setEntryText(int index, std::string_view text) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    // The record is changed even without a menu, so the next attachViews starts from the new text.
    entries_[index] = text;
    if (menu != nullptr) menu->setEntry(index, text);
}

// ---- The bar ------------------------------------------------------------------

COptionMenuDropdown::COptionMenuDropdown(const CRect& size, CControlListener* listener, int tag, CBitmap* background,
                                         CBitmap* highlighted, Dropdown& dropdown, std::string_view caption,
                                         bool fixedCaption)
    : COptionMenu(size, listener, tag, background, highlighted, kStyleNone),
      dropdown_(dropdown),
      caption_(caption),
      fixedCaption_(fixedCaption) {}

std::string COptionMenuDropdown::composedText() const {
    if (fixedCaption_) return caption_;
    // With no valid current entry the whole text is empty, caption included. Otherwise the parts
    // are joined: "Transpose = " with entry 30 current reads "Transpose = +6".
    if (current() < 0 || entryCount() == 0 || current() >= entryCount()) return {};
    return caption_ + std::string(entryDisplayText(current()));
}

void COptionMenuDropdown::draw(CDrawContext* context) {
    drawFace(context, composedText(), false);
    setDirty(false);
}

void COptionMenuDropdown::mouse(CDrawContext* context, const CPoint& where, int buttons) {
    if (!isMouseEnabled() || listener() == nullptr || context == nullptr) return;
    if (buttons == kButtonsFromSystem) buttons = context->mouseButtons();
    // A modified click goes to the listener first, and a non-zero answer ends the handling here,
    // so the popup stays closed.
    if ((buttons & kModifierKeys) != 0 && listener()->controlModifierClicked(context, this, buttons) != 0) return;
    if ((buttons & (kLeftButton | kRightButton | kSystemKey)) == 0) return;
    // The toolkit's handling opens the popup; the lit bar, with the composed
    // text, shows until the popup closes and marks the bar for a plain redraw.
    COptionMenu::mouse(context, where, buttons & (kLeftButton | kRightButton | kSystemKey));
    drawFace(context, composedText(), true);
}

// beforeOpen must come first, since the popup would otherwise show the greying left from the
// previous opening.
void COptionMenuDropdown::takeFocus(CDrawContext* context) {
    dropdown_.beforeOpen();
    COptionMenu::takeFocus(context);
}

// ---- The parameter dropdowns ----------------------------------------------------

LfoWaveformDropdown::LfoWaveformDropdown(int32_t dropdownId, int y, ParameterX& parameter, const CColor& textColour)
    : PanelDropdown(dropdownId + kDropdownGroup, "Shape = ", &parameter,
                    lfoLook(kLfoWaveformBar, kLfoWaveformBarLit, y, textColour),
                    {"Sine", "Square", "Ramp", "Samp Hold", "Wander"}) {}

// The entry order is the meaning of the stored choice: 0 is "Master" and 3 is "Random", so
// inserting an entry would shift the later ones.
LfoModeDropdown::LfoModeDropdown(int32_t dropdownId, int y, ParameterX& parameter, const CColor& textColour)
    : PanelDropdown(dropdownId + kDropdownGroup, "Mode = ", &parameter, lfoLook(kLfoModeBar, kLfoModeBarLit, y, textColour),
                    {"Master", "Sync. To First", "Sync. To Note", "Random"}) {}

KeyboardModeDropdown::KeyboardModeDropdown(ParameterX& parameter, const CColor& textColour)
    : PanelDropdown(kKeyboardModeId + kDropdownGroup, "Mode = ", &parameter, withColour(kKeyboardModeLook, textColour),
                    {"Poly", "Mono", "Auto glide", "Multi"}) {}

KeyboardBendRangeDropdown::KeyboardBendRangeDropdown(ParameterX& parameter, const CColor& textColour)
    : PanelDropdown(kBendRangeId + kDropdownGroup, "Bend range = ", &parameter, withColour(kBendRangeLook, textColour),
                    numberedEntries(kBendRangeEntries)) {}

// The parameter holds the entry index and not semitones, so no transposition is choice 24.
KeyboardTransposeDropdown::KeyboardTransposeDropdown(ParameterX& parameter, const CColor& textColour)
    : PanelDropdown(kTransposeId + kDropdownGroup, "Transpose = ", &parameter, withColour(kTransposeLook, textColour),
                    transposeEntries()) {}

PhaseMangleDropdown::PhaseMangleDropdown(ParameterX& parameter, const CColor& textColour)
    : PanelDropdown(kManglerId + kDropdownGroup, "Mangle = ", &parameter, withColour(kManglerLook, textColour),
                    manglerEntries()) {}

// ---- The program menus ------------------------------------------------------------

ProgramLoadDropdown::ProgramLoadDropdown(PanelHost& host)
    : PanelDropdown(kLoadId + kDropdownGroup, "", nullptr, kLoadLook, {kLoadFromFileText, kLoadFromClipboardText}),
      host_(host) {}

// The host is asked at each opening, so the clipboard entry becomes available once something has
// been copied.
void ProgramLoadDropdown::beforeOpen() {
    setEntryText(kLoadFromFile, kLoadFromFileText);
    setEntryText(kLoadFromClipboard, greyedUnless(host_.isClipboardFull(), kLoadFromClipboardText));
}

void ProgramLoadDropdown::action(int32_t choice) {
    switch (choice) {
        case kLoadFromFile: host_.loadPatchFromFile(); break;
        case kLoadFromClipboard:
            // Greyed until something was copied; the plug-in object checks too.
            if (host_.isClipboardFull()) host_.loadFromClipboard();
            break;
        default: break;
    }
}

ProgramSaveDropdown::ProgramSaveDropdown(PanelHost& host)
    : PanelDropdown(kSaveId + kDropdownGroup, "", nullptr, kSaveLook,
                    {kStoreToProgramText, "Save to file", "Copy to clipboard"}),
      host_(host) {}

void ProgramSaveDropdown::beforeOpen() {
    // The current program may have changed since the last opening, so its index is compared again.
    // The program at kFirstUserProgram itself is already one that can be stored to.
    setEntryText(kStoreToProgram, greyedUnless(host_.currentProgramIndex() >= kFirstUserProgram, kStoreToProgramText));
}

void ProgramSaveDropdown::action(int32_t choice) {
    switch (choice) {
        case kStoreToProgram: host_.storeCurrentProgram(); break;
        case kSaveToFile: host_.savePatchToFile(); break;
        case kCopyToClipboard: host_.copyToClipboard(); break;
        default: break;
    }
}

}  // namespace vortan
