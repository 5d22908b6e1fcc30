// The ten dropdowns of the panel: a bar that shows its caption and the
// current choice and pops up its entries when clicked. Eight show a choice
// parameter; the program Load and Save bars run an action per entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/Dropdown.h"
#include "editor/PanelHost.h"
#include "editor/toolkit/COptionMenu.h"

namespace vortan {

// Where a dropdown stands and how it looks.
struct DropdownLook {
    int normalBitmapId = 0;
    int highlightedBitmapId = 0;  // shown while the bar is clicked
    int x = 0;
    int y = 0;
    CColor textColour{0, 0, 0, 255};
};

// The common part of every dropdown of the panel. The records live as long
// as the plug-in object; the menu exists while the window is open.
// User-interface thread.
class PanelDropdown : public Dropdown {
public:
    // Links parameter (null for an action menu) to the dropdown; tag is the
    // dropdown id plus the dropdown group.
    PanelDropdown(int32_t tag, std::string_view caption, ParameterX* parameter, const DropdownLook& look,
                  std::vector<std::string> entries);

    void attachViews(CControlListener& listener, CFrame& frame) override;
    void refresh() override;

    const std::string& caption() const { return caption_; }
    const std::vector<std::string>& entries() const { return entries_; }
    const DropdownLook& look() const { return look_; }

protected:
    // Replaces the text of entry index, in the record and in an open menu.
    void setEntryText(int index, std::string_view text);

private:
    std::string caption_;
    DropdownLook look_;
    std::vector<std::string> entries_;
};

// The bar of a dropdown: the caption and the current entry's text drawn as
// one line, centred; only the caption on a bar without a parameter.
class COptionMenuDropdown : public COptionMenu {
public:
    COptionMenuDropdown(const CRect& size, CControlListener* listener, int tag, CBitmap* background,
                        CBitmap* highlighted, Dropdown& dropdown, std::string_view caption, bool fixedCaption);

    // The text the bar shows now; empty while no entry is current.
    std::string composedText() const;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const CPoint& where, int buttons = kButtonsFromSystem) override;
    // Lets the dropdown rewrite its entries, then opens the popup.
    void takeFocus(CDrawContext* context) override;

private:
    Dropdown& dropdown_;
    std::string caption_;
    bool fixedCaption_;
};

// The dropdowns that show a parameter, by what they choose.
class LfoWaveformDropdown final : public PanelDropdown {
public:
    LfoWaveformDropdown(int32_t dropdownId, int y, ParameterX& parameter, const CColor& textColour);
};
class LfoModeDropdown final : public PanelDropdown {
public:
    LfoModeDropdown(int32_t dropdownId, int y, ParameterX& parameter, const CColor& textColour);
};
class KeyboardModeDropdown final : public PanelDropdown {
public:
    KeyboardModeDropdown(ParameterX& parameter, const CColor& textColour);
};
class KeyboardBendRangeDropdown final : public PanelDropdown {
public:
    KeyboardBendRangeDropdown(ParameterX& parameter, const CColor& textColour);
};
class KeyboardTransposeDropdown final : public PanelDropdown {
public:
    KeyboardTransposeDropdown(ParameterX& parameter, const CColor& textColour);
};
class PhaseMangleDropdown final : public PanelDropdown {
public:
    PhaseMangleDropdown(ParameterX& parameter, const CColor& textColour);
};

// "Load from file", "Load from clipboard" (greyed until something was copied).
class ProgramLoadDropdown final : public PanelDropdown {
public:
    explicit ProgramLoadDropdown(PanelHost& host);
    void action(int32_t choice) override;
    void beforeOpen() override;

private:
    PanelHost& host_;
};

// "Store to Program" (greyed on factory programs), "Save to file", "Copy to clipboard".
class ProgramSaveDropdown final : public PanelDropdown {
public:
    explicit ProgramSaveDropdown(PanelHost& host);
    void action(int32_t choice) override;
    void beforeOpen() override;

private:
    PanelHost& host_;
};

// The text of transpose entry index (0..48): "-24" to "-1", "0", "+1" to "+24".
std::string transposeEntryText(int index);

}  // namespace vortan
