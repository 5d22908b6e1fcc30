// The value controls: the knob tiles with their graph, MIDI-assignment menu
// and, on a modulation slot, source menu. The records live as long as the
// plug-in object; their views exist while the window is open.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/ParameterX.h"
#include "editor/DragLaw.h"
#include "editor/GraphTable.h"
#include "editor/toolkit/CBitmap.h"
#include "editor/toolkit/CControl.h"
#include "editor/toolkit/CFrame.h"
#include "editor/toolkit/COptionMenu.h"

namespace vortan {

// What shows a parameter in the editor (ParameterX::editorLink).
enum class EditorLinkKind : int32_t {
    LinkPlainValue = 1,      // the value parameter of a plain control
    LinkDropdown = 2,        // shown by a Dropdown
    LinkMidiAssignment = 3,  // the MIDI-assignment parameter of a value control
    LinkSlotAmount = 4,      // the amount parameter of a modulated control
    LinkSlotSource = 5,      // the source parameter of a modulated control
    LinkNone = 99,           // not shown (every parameter's initial link)
};

class ControlDescriptor;
class GraphModel;
class ControlView;
class BrellEditView;
class COptionMenuMidiControl;
class ModCOptionMenu;

// The ModSource values the controls care about.
constexpr int32_t kSourceUnused = 0;
constexpr int32_t kSourcePitch = 2;
constexpr int kSourceCount = 8;
// The entries of the menus, in value order.
constexpr std::array<std::string_view, 16> kMidiMenuEntries = {
    "None",
    "100% Mod. Wheel", "100% MIDI Cont. 1", "100% MIDI Cont. 2", "100% MIDI Cont. 3", "100% MIDI Cont. 4",
    "50% Mod. Wheel", "50% MIDI Cont. 1", "50% MIDI Cont. 2", "50% MIDI Cont. 3", "50% MIDI Cont. 4",
    "20% Mod. Wheel", "20% MIDI Cont. 1", "20% MIDI Cont. 2", "20% MIDI Cont. 3", "20% MIDI Cont. 4",
};
constexpr std::array<std::string_view, kSourceCount> kSourceMenuEntries = {
    "Unused", "Base", "Pitch", "Envelope 1", "Envelope 2", "L.F.O. 1", "L.F.O. 2", "Velocity",
};

// What the value controls need of the editor that shows them. The editor
// object implements it. User-interface thread.
class ValueControlOwner {
public:
    virtual ~ValueControlOwner() = default;
    // The graph being dragged, null when none.
    virtual GraphModel* draggedGraph() const = 0;
    virtual void setDraggedGraph(GraphModel* graph) = 0;
    // A gesture that may change parameter index several times begins or ends
    // (the host groups the automation it records).
    virtual void beginParameterEdit(int32_t index) = 0;
    virtual void endParameterEdit(int32_t index) = 0;
    // The icon of a ModSource value; null outside 0 to 7.
    virtual CBitmap* sourceIcon(int source) const = 0;
    // parameter is shown by control in the role kind: changes of it made
    // elsewhere reach control through refresh.
    virtual void linkParameter(ParameterX& parameter, EditorLinkKind kind, ControlDescriptor& control) = 0;
};

// The modulation-source menu of a modulated control; its tag is the
// control's tag plus the source-menu group.
struct SourceMenu {
    CBitmap* currentIcon = nullptr;  // one of the editor's icons; null until first shown
    COptionMenu* menu = nullptr;     // while the window is open, else null
    int32_t tag = 0;
    ControlDescriptor* descriptor = nullptr;
    CRect menuRect;
};

// The graph of a value control: its column table and the drag.
// User-interface thread.
class GraphModel {
public:
    GraphModel() = default;
    GraphModel(ControlDescriptor& descriptor, GraphStyle style, const CRect& graphRect, const CRect& textRect,
               const CColor& textColour, ParameterX& shown, ParameterX& midi, ValueControlOwner& owner);
    virtual ~GraphModel() = default;

    // A left press on the graph or its text.
    void beginDrag(const CPoint& where);
    // One step of a drag, from the editor's idle or the pointer's movement.
    // leftButton is 1 while the left button is held and 0 once it is up,
    // which ends the drag; where is the pointer in window coordinates.
    virtual void dragStep(int leftButton, const CPoint& where);
    // Whether a drag now moves at the slow speed (a pitch slot whose source is not "Pitch").
    bool fineSpeed() const;
    bool isActive() const { return drag.active(); }

    // The bar, background and text as they are now.
    void drawGraph(CDrawContext& context) const;

    int32_t tag = 0;
    ParameterX* shownParameter = nullptr;
    ParameterX* midiParameter = nullptr;
    ControlDescriptor* descriptor = nullptr;
    GraphTable table;
    COptionMenuMidiControl* midiMenu = nullptr;  // while the window is open
    BrellEditView* graphView = nullptr;          // while the window is open
    ValueControlOwner* owner = nullptr;
    DragLaw drag;
    CColor textColour;

private:
    void markTileDirty() const;
    bool editing_ = false;  // the host has been told that a gesture began
};

// One value control. The layout builds it (buildPlainControl,
// buildModulatedControl) and the plug-in object owns it in plainControls or
// modulatedControls. User-interface thread.
class ControlDescriptor {
public:
    ControlDescriptor() = default;
    virtual ~ControlDescriptor();
    ControlDescriptor(const ControlDescriptor&) = delete;
    ControlDescriptor& operator=(const ControlDescriptor&) = delete;

    // Adds the control's views to frame, bottom to top: the tile, the graph,
    // the MIDI-assignment menu and, for a modulated control, the source menu.
    virtual void attachViews(CControlListener& listener, CFrame& frame);
    // The frame has deleted the views; forget every pointer to them.
    virtual void forgetViews();
    // A parameter the control shows changed elsewhere (in the role kind).
    void refresh(EditorLinkKind kind);
    // graphVisible and the source menu's icon follow the source parameter.
    void showSource();
    // The tile as it is now (highlighted during a drag or while a menu is open).
    void drawTile(CDrawContext& context, const CRect& area) const;
    bool isModulated() const { return sourceMenu != nullptr; }

    bool graphVisible = false;  // modulated controls: the source is not "Unused"
    int32_t tag = 0;           // 0x10F to 0x123 plain, 0x224 to 0x243 modulated
    std::unique_ptr<GraphModel> graph;
    SourceMenu* sourceMenu = nullptr;        // modulated controls only
    ParameterX* valueParameter = nullptr;    // plain controls: the value; modulated: the slot's amount
    ParameterX* sourceParameter = nullptr;   // modulated controls: the slot's source
    ParameterX* midiParameter = nullptr;     // the control's MIDI assignment (0 to 15)
    ControlDescriptor* next = nullptr;
    CView* tileView = nullptr;  // while the window is open, else null
    bool highlighted = false;   // one of the control's menus is open
    int x = 0;
    int y = 0;
    int normalTileId = 0;
    int highlightedTileId = 0;
    CRect rect;       // the tile
    CRect textRect;   // the display text
    CRect graphRect;  // the bar
    CRect menuRect;   // modulated controls: the source menu
    BitmapRef normalBitmap;
    BitmapRef highlightedBitmap;
    bool pitchLike = false;  // a pitch or spectrum slot: fine drag speed unless its source is "Pitch"
    ValueControlOwner* owner = nullptr;
    std::unique_ptr<SourceMenu> ownedSourceMenu;  // what sourceMenu points at, when built here
};

// The tile sizes of the layout.
constexpr int kPlainTileWidth = 64;
constexpr int kPlainTileHeight = 66;
constexpr int kMixerTileWidth = 175;
constexpr int kMixerTileHeight = 64;
constexpr int kModulatedTileWidth = 94;
constexpr int kModulatedTileHeight = 52;

// One plain control of the layout.
struct PlainControlRow {
    int32_t tag;
    int32_t valueIndex;  // the parameter shown
    int32_t midiIndex;   // its MIDI assignment
    int normalTile;
    int highlightedTile;
    int x;
    int y;
    GraphStyle style;
    CColor textColour;
};

// One modulated control (modulation slot) of the layout.
struct ModulatedControlRow {
    int32_t tag;
    int32_t amountIndex;
    int32_t midiIndex;
    int32_t sourceIndex;
    int normalTile;
    int highlightedTile;
    int x;
    int y;
    bool pitchLike;
    CColor textColour;
};

// The geometry of a control at (x, y) with a tile of width x height: the
// tile, graph, text and (modulated) menu rectangles.
struct ControlGeometry {
    CRect rect;
    CRect graphRect;
    CRect textRect;
    CRect menuRect;
};
ControlGeometry plainControlGeometry(int x, int y, int width, int height);
ControlGeometry modulatedControlGeometry(int x, int y, int width, int height);

// Build the records, link their parameters (through owner) and load their
// tiles; the caller links them into its list.
ControlDescriptor* buildPlainControl(const PlainControlRow& item, ValueControlOwner& owner, ParameterX& value,
                                     ParameterX& midi);
ControlDescriptor* buildModulatedControl(const ModulatedControlRow& item, ValueControlOwner& owner,
                                         ParameterX& amount, ParameterX& midi, ParameterX& source);

}  // namespace vortan
