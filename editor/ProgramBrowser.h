// The program browser: the strip that shows the current program's bank,
// number, edit mark and name; its left part opens a two-level menu of all
// programs, its right part renames the current program.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/ProgramRecord.h"
#include "editor/EditorHost.h"
#include "editor/ControlTags.h"
#include "editor/toolkit/CBitmap.h"
#include "editor/toolkit/CFrame.h"
#include "editor/toolkit/COptionMenu.h"
#include "editor/toolkit/CTextEdit.h"
#include "editor/toolkit/CView.h"

namespace vortan {

class ProgramView;
class COptionMenuProgControl;
class CTextEditProgControl;

constexpr int kProgramsPerBankMenu = 32;
constexpr int kBankMenuCount = kProgramCount / kProgramsPerBankMenu;
// The menu numbers its eight submenus 0 to 7 and their entries from 8 on.
constexpr int kFirstProgramMenuNumber = kBankMenuCount;
constexpr int kBrowserMenuWidth = 125;  // the left part of the strip
constexpr int kBrowserNameInset = 2;    // the name field is this much lower than the strip, top and bottom
constexpr int kBrowserNormalBitmapId = 419;
constexpr int kBrowserActiveBitmapId = 418;
constexpr CPoint kBrowserPosition{395, 539};
constexpr int32_t kProgramMenuTag = static_cast<int32_t>(TagGroup::ProgramMenu);
constexpr int32_t kProgramNameTag = static_cast<int32_t>(TagGroup::ProgramName);

// The plug-in object keeps one for its whole life; the views and bitmaps
// exist while the editor window is open. User-interface thread.
struct ProgramBrowser {
    explicit ProgramBrowser(EditorHost& owner) : plugin(owner) {}

    COptionMenuProgControl* menu = nullptr;
    CRect bounds;    // the whole strip
    CRect menuRect;  // its left part
    CRect nameRect;  // its right part
    bool active = false;  // the menu is open or the name is being edited
    int normalBitmapId = kBrowserNormalBitmapId;
    int activeBitmapId = kBrowserActiveBitmapId;
    CPoint position = kBrowserPosition;
    std::array<COptionMenuProgControl*, kBankMenuCount> bankMenus{};
    CTextEditProgControl* nameEdit = nullptr;
    ProgramView* view = nullptr;
    EditorHost& plugin;
    CBitmap* normalBitmap = nullptr;
    CBitmap* activeBitmap = nullptr;
};

// The browser's three views run on the user-interface thread, like the
// toolkit's own; only their dirty marks may be set from other threads.

// Draws the whole strip.
class ProgramView : public CView {
public:
    ProgramView(const CRect& size, ProgramBrowser& browser) : CView(size), browser_(browser) {}
    void draw(CDrawContext* context) override;

private:
    ProgramBrowser& browser_;
};

// The program menu and its submenus; invisible, the strip shows it.
class COptionMenuProgControl : public COptionMenu {
public:
    COptionMenuProgControl(const CRect& size, CControlListener* listener, ProgramBrowser& browser)
        : COptionMenu(size, listener, kProgramMenuTag), browser_(browser) {}
    void draw(CDrawContext* context) override;
    void looseFocus(CDrawContext* context) override;
    void takeFocus(CDrawContext* context) override;

private:
    ProgramBrowser& browser_;
};

// The name field: drawn only while the name is being edited.
class CTextEditProgControl : public CTextEdit {
public:
    CTextEditProgControl(const CRect& size, CControlListener* listener, std::string_view text,
                         ProgramBrowser& browser);
    bool isNameEditing() const { return editing_; }
    void draw(CDrawContext* context) override;
    void looseFocus(CDrawContext* context) override;
    void takeFocus(CDrawContext* context) override;

private:
    ProgramBrowser& browser_;
    bool editing_ = false;
};

// Loads the bitmaps and adds the views to frame, the menu filled with the
// stored bank's names as they are now.
void buildProgramBrowser(ProgramBrowser& browser, CControlListener& listener, CFrame& frame);
// Releases the bitmaps and forgets the views, which the frame deletes.
void releaseProgramBrowser(ProgramBrowser& browser);
void drawProgramBrowser(ProgramBrowser& browser, CDrawContext* context);
// After an edit of the name field: the text (cut to a program name's length)
// becomes the current working program's name and its menu entry's text.
void commitProgramName(ProgramBrowser& browser);

// The texts the strip shows for the current program: bank, number and edit
// mark on the left, the name in quotes on the right.
struct ProgramStripTexts {
    std::string bankAndNumber;
    std::string name;
};
ProgramStripTexts programStripTexts(EditorHost& plugin);
// The text of program's entry in its bank's submenu, with name.
std::string programMenuEntryText(int32_t program, const char* name);
// The program that choosing menu number reports, or -1 for none.
int32_t programFromMenuNumber(float number);

}  // namespace vortan
