// The records of the dropdowns (a bar that pops up a menu of choices) that
// the plug-in object keeps, as far as the editor object opens, closes and
// routes them.
#pragma once

#include <cstdint>

#include "core/ParameterX.h"
#include "editor/toolkit/CControl.h"
#include "editor/toolkit/CFrame.h"
#include "editor/toolkit/COptionMenu.h"

namespace vortan {

// One dropdown. The plug-in object builds it with the layout and owns it in
// dropdownList; its menu exists while the window is open. User-interface thread.
class Dropdown {
public:
    virtual ~Dropdown() = default;
    // What choosing entry choice does when the dropdown shows no parameter.
    virtual void action(int32_t) {}
    // Called just before the popup opens; may rewrite the entries.
    virtual void beforeOpen() {}
    // Adds the dropdown's menu to frame.
    virtual void attachViews(CControlListener& listener, CFrame& frame) = 0;
    // The frame has deleted the menu; forget it.
    virtual void forgetViews() { menu = nullptr; }
    // The parameter shown changed: the menu shows its choice.
    virtual void refresh() {}

    COptionMenu* menu = nullptr;     // while the window is open, else null
    int32_t tag = 0;                 // dropdown id + the dropdown group
    ParameterX* parameter = nullptr;  // the parameter shown, or null for an action menu
    Dropdown* next = nullptr;
};

}  // namespace vortan
