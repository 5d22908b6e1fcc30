// The program browser's views, its menu of all programs and the renaming of
// the current program.
#include "editor/ProgramBrowser.h"

#include <cmath>
#include <cstdio>
#include <memory>


namespace vortan {
namespace {

// The longest menu entry, a three-digit number with a 24-character name, takes 3 + 2 + 24 + 1 = 30
// characters; snprintf would cut any text after 63.
constexpr int kTextSize = 64;  // room for any formatted entry, title or strip text
constexpr const char* kBankTitleFormat = "Bank %c Programs %d -> %d";
constexpr const char* kEntryFormat = "%3d '%s'";
constexpr const char* kStripFormat = "Bank: %c   Program: %d %c";
constexpr const char* kStripNameFormat = "'%s'";
constexpr char kEditedMark = '*';
constexpr char kNotEditedMark = ' ';
constexpr FontId kStripFont = FontId::Small;
constexpr FontId kNameFieldFont = FontId::Normal;
constexpr CColor kBlack{0, 0, 0, 255};
constexpr CColor kWhite{255, 255, 255, 255};
constexpr CColor kBlue{0, 0, 255, 255};

// Programs count from 0 through all banks, while the user sees a letter and a number from 1:
// program 0 is A 1, and program kProgramsPerBank is B 1.
char bankLetter(int32_t program) { return static_cast<char>('A' + program / kProgramsPerBank); }
int numberInBank(int32_t program) { return program % kProgramsPerBank + 1; }

// Only marks the strip, which the frame draws later; view is null while no window is open.
void redrawStrip(ProgramBrowser& browser) {
    if (browser.view != nullptr) browser.view->setDirty();
}

}  // namespace

// The number is padded to three places so that the names line up: program 0 named Lead gives "  1
// 'Lead'".
std::string programMenuEntryText(int32_t program, const char* name) {
    char text[kTextSize];
    std::snprintf(text, sizeof text, kEntryFormat, numberInBank(program), name);
    return text;
}

// Inverse of the menu's numbering, in which the submenus come first: 8 gives program 0, 8.9 is cut
// to 8 and also gives 0, and 7, a submenu's own number, gives -1.
int32_t programFromMenuNumber(float number) {
    // Written as a negated comparison so that NaN is turned away too.
    if (!(number >= static_cast<float>(kFirstProgramMenuNumber))) return -1;
    const float program = std::trunc(number) - static_cast<float>(kFirstProgramMenuNumber);
    // The range is checked while the value is still a float, since converting one too large for
    // int32_t is undefined.
    return program < static_cast<float>(kProgramCount) ? static_cast<int32_t>(program) : -1;
}

// Reads the plug-in's state afresh on each call, so a redraw is enough to show a program change,
// an edit or a new name.
ProgramStripTexts programStripTexts(EditorHost& plugin) {
    const int32_t program = plugin.currentProgramIndex();
    char left[kTextSize];
    std::snprintf(left, sizeof left, kStripFormat, bankLetter(program), numberInBank(program),
                  plugin.isProgramEdited() ? kEditedMark : kNotEditedMark);
    char right[kTextSize];
    std::snprintf(right, sizeof right, kStripNameFormat, plugin.currentRecord().name);
    return {left, right};
}

void ProgramView::draw(CDrawContext* context) {
    drawProgramBrowser(browser_, context);
    setDirty(false);
    // The strip has just covered the name field; while it is edited, it is
    // drawn again over the strip in the same pass.
    if (browser_.nameEdit != nullptr && browser_.nameEdit->isNameEditing()) browser_.nameEdit->setDirty();
}

// Nothing to paint, but the mark must go: a view that stayed dirty under a shown help page would
// make the editor redraw that page at each idle.
void COptionMenuProgControl::draw(CDrawContext*) { setDirty(false); }

void COptionMenuProgControl::looseFocus(CDrawContext* context) {
    browser_.active = false;
    redrawStrip(browser_);
    COptionMenu::looseFocus(context);
}

// The flag is set before the base class acts, so a redraw during its work already shows the active
// bitmap; looseFocus keeps the same order.
void COptionMenuProgControl::takeFocus(CDrawContext* context) {
    browser_.active = true;
    redrawStrip(browser_);
    COptionMenu::takeFocus(context);
}

CTextEditProgControl::CTextEditProgControl(const CRect& size, CControlListener* listener, std::string_view text,
                                           ProgramBrowser& browser)
    : CTextEdit(size, listener, kProgramNameTag, text), browser_(browser) {
    setFont(kNameFieldFont);
    setFontColor(kBlack);
    setBackColor(kWhite);
    setFrameColor(kBlue);
}

// Outside an edit nothing is painted and the name drawn by the strip stays visible.
void CTextEditProgControl::draw(CDrawContext* context) {
    if (editing_) CTextEdit::draw(context);
    setDirty(false);
}

// With editing_ cleared first, a redraw of the strip no longer asks for the field to be drawn over
// it.
void CTextEditProgControl::looseFocus(CDrawContext* context) {
    editing_ = false;
    browser_.active = false;
    redrawStrip(browser_);
    CTextEdit::looseFocus(context);
}

void CTextEditProgControl::takeFocus(CDrawContext* context) {
    editing_ = true;
    browser_.active = true;
    redrawStrip(browser_);
    // The current program may have changed since the field was built or last used; without this
    // the edit would start from another program's name.
    setText(browser_.plugin.currentRecord().name);
    CTextEdit::takeFocus(context);
}

// The frame owns the views and the browser keeps plain pointers to them. The strip is added first,
// so the menu and the name field lie above it and get the clicks.
void buildProgramBrowser(ProgramBrowser& browser, CControlListener& listener, CFrame& frame) {
    browser.normalBitmap = new CBitmap(browser.normalBitmapId);
    browser.activeBitmap = new CBitmap(browser.activeBitmapId);

    // The normal bitmap sets the strip's size, so it must be loaded before any rectangle is worked
    // out; the active one is drawn into the same rectangle.
    browser.bounds = CRect::fromSize(browser.position.x, browser.position.y, browser.normalBitmap->width(),
                                     browser.normalBitmap->height());
    browser.view = frame.addView(std::make_unique<ProgramView>(browser.bounds, browser));

    browser.menuRect = browser.bounds;
    browser.menuRect.right = browser.menuRect.left + kBrowserMenuWidth;
    auto menu = std::make_unique<COptionMenuProgControl>(browser.menuRect, &listener, browser);
    const ProgramBank& stored = browser.plugin.stored();
    // One submenu for each 32 programs: first = 64 covers programs 64 to 95 and lands in
    // bankMenus[2]. Adding them in program order is what lets programFromMenuNumber work by
    // subtraction alone.
    for (int first = 0; first < kProgramCount; first += kProgramsPerBankMenu) {
        const int last = first + kProgramsPerBankMenu - 1;
        char title[kTextSize];
        std::snprintf(title, sizeof title, kBankTitleFormat, bankLetter(first), numberInBank(first),
                      numberInBank(last));
        auto submenu = std::make_unique<COptionMenuProgControl>(browser.menuRect, &listener, browser);
        for (int program = first; program <= last; ++program)
            submenu->addEntry(programMenuEntryText(program, stored[program].name));
        browser.bankMenus[first / kProgramsPerBankMenu] = static_cast<COptionMenuProgControl*>(
            menu->addEntry(std::move(submenu), title));
    }
    browser.menu = frame.addView(std::move(menu));

    // Starts where the menu part ends: with the strip at x 395 and a menu width of 125, the name
    // begins at 520.
    browser.nameRect = {browser.menuRect.right, browser.bounds.top + kBrowserNameInset, browser.bounds.right,
                        browser.bounds.bottom - kBrowserNameInset};
    browser.nameEdit = frame.addView(std::make_unique<CTextEditProgControl>(
        browser.nameRect, &listener, browser.plugin.currentRecord().name, browser));
}

// The editor calls this after deleting the frame, so the view pointers are cleared without being
// used.
void releaseProgramBrowser(ProgramBrowser& browser) {
    if (browser.normalBitmap != nullptr) browser.normalBitmap->forget();
    if (browser.activeBitmap != nullptr) browser.activeBitmap->forget();
    browser.normalBitmap = nullptr;
    browser.activeBitmap = nullptr;
    browser.menu = nullptr;
    browser.bankMenus.fill(nullptr);
    browser.nameEdit = nullptr;
    browser.view = nullptr;
    // A window closed while the menu was open or the name edited loses both
    // without telling the views.
    browser.active = false;
}

void drawProgramBrowser(ProgramBrowser& browser, CDrawContext* context) {
    if (context == nullptr) return;
    CBitmap* face = browser.active ? browser.activeBitmap : browser.normalBitmap;
    if (face != nullptr) face->draw(context, browser.bounds);
    const ProgramStripTexts texts = programStripTexts(browser.plugin);
    context->setFont(kStripFont);
    context->setFontColor(kBlack);
    context->drawString(texts.bankAndNumber, browser.menuRect, HoriAlign::Centre);
    context->drawString(texts.name, browser.nameRect, HoriAlign::Centre);
}

// Reached through the name field's tag when its value changes. It renames the working record, not
// the stored bank.
void commitProgramName(ProgramBrowser& browser) {
    if (browser.nameEdit == nullptr) return;
    EditorHost& plugin = browser.plugin;
    ProgramRecord& record = plugin.currentRecord();
    // A program name holds 24 characters; the field takes more, which are cut.
    record.setName(browser.nameEdit->text().c_str());
    const int32_t program = plugin.currentProgramIndex();
    COptionMenuProgControl* bank = browser.bankMenus[program / kProgramsPerBankMenu];
    // Program 70 is entry 6 of submenu 2. The text comes from the record, so the menu shows the
    // name as cut, not as typed.
    if (bank != nullptr) bank->setEntry(program % kProgramsPerBankMenu, programMenuEntryText(program, record.name));
    if (!plugin.isProgramEdited()) {
        plugin.markProgramEdited();
        redrawStrip(browser);
    }
    // Comes last, when the record and the menu already hold the new name.
    plugin.refreshHostDisplay();
}

}  // namespace vortan
