// The value control records: geometry, building, source display and the drag.
#include "editor/ValueControl.h"

#include "editor/ControlTags.h"
#include "editor/ValueControlViews.h"
#include "editor/toolkit/Platform.h"

namespace vortan {
namespace {

// Plain tiles: the label above, the bar in the middle, the text in the bottom rows.
constexpr int kPlainTextTop = 40;
// Right and bottom are insets from the tile's far edges. On a 64 x 66 tile the bar spans 3 to 60
// across and 22 to 44 down, so its last four rows share space with the text, which starts at 40.
constexpr int kPlainGraphLeft = 3;
constexpr int kPlainGraphTop = 22;
constexpr int kPlainGraphRight = 4;
constexpr int kPlainGraphBottom = 22;
// Modulated tiles: the bar and text at the left, the source icon at the right.
constexpr int kSlotTextTop = 30;
constexpr int kSlotTextBottom = 3;
constexpr int kSlotGraphLeft = 4;
constexpr int kSlotGraphTop = 9;
// Unlike the plain insets, right and bottom here are measured from the tile's left and top, so the
// bar keeps its size, 4 to 64 by 9 to 28, whatever the tile's width. The menu starts at 62 and
// overlaps the bar by two columns.
constexpr int kSlotGraphRight = 64;
constexpr int kSlotGraphBottom = 28;
constexpr int kSlotMenuLeft = 62;

// Registers one control once for each parameter it shows, each time with a different role, which
// refresh later receives as its kind. The source is linked only if sourceParameter is already set,
// so a modulated control must fill it in before this call.
void linkParameters(ControlDescriptor& c, ValueControlOwner& owner, EditorLinkKind valueKind) {
    owner.linkParameter(*c.valueParameter, valueKind, c);
    owner.linkParameter(*c.midiParameter, EditorLinkKind::LinkMidiAssignment, c);
    if (c.sourceParameter != nullptr) owner.linkParameter(*c.sourceParameter, EditorLinkKind::LinkSlotSource, c);
}

}  // namespace

// ---- Geometry -----------------------------------------------------------------

ControlGeometry plainControlGeometry(int x, int y, int width, int height) {
    ControlGeometry g;
    g.rect = CRect{x, y, x + width, y + height}.normalized();
    g.textRect = {g.rect.left, g.rect.top + kPlainTextTop, g.rect.right, g.rect.bottom};
    // A mixer tile of 175 x 64 at (x, y) gets a bar from x + 3 to x + 171 and from y + 22 to y +
    // 42.
    g.graphRect = {g.rect.left + kPlainGraphLeft, g.rect.top + kPlainGraphTop, g.rect.right - kPlainGraphRight,
                   g.rect.bottom - kPlainGraphBottom};
    return g;
}

ControlGeometry modulatedControlGeometry(int x, int y, int width, int height) {
    ControlGeometry g;
    g.rect = CRect{x, y, x + width, y + height}.normalized();
    g.textRect = {g.rect.left, g.rect.top + kSlotTextTop, g.rect.right, g.rect.bottom - kSlotTextBottom};
    g.graphRect = {g.rect.left + kSlotGraphLeft, g.rect.top + kSlotGraphTop, g.rect.left + kSlotGraphRight,
                   g.rect.top + kSlotGraphBottom};
    g.menuRect = {g.rect.left + kSlotMenuLeft, g.rect.top, g.rect.right, g.rect.bottom};
    return g;
}

// ---- Building -----------------------------------------------------------------

namespace {

// The fields every value control takes from its layout row.
template <typename Row>
ControlDescriptor* newControl(const Row& item, ValueControlOwner& owner, ParameterX& value, ParameterX& midi) {
    // The caller owns the returned record. Its address is handed to the parameter links, the graph
    // and the source menu, so it must stay where it is for as long as they are used.
    auto* c = new ControlDescriptor;
    c->tag = item.tag;
    c->x = item.x;
    c->y = item.y;
    c->normalTileId = item.normalTile;
    c->highlightedTileId = item.highlightedTile;
    c->owner = &owner;
    c->valueParameter = &value;
    c->midiParameter = &midi;
    return c;
}

// Loads the control's two tiles and places its tile, text and graph.
void finishControl(ControlDescriptor& c, const ControlGeometry& g) {
    c.normalBitmap = BitmapRef(new CBitmap(c.normalTileId));
    c.normalBitmap->forget();  // the reference holds it now
    c.highlightedBitmap = BitmapRef(new CBitmap(c.highlightedTileId));
    c.highlightedBitmap->forget();
    // menuRect is not copied here because only a modulated control has one; its builder sets it
    // afterwards.
    c.rect = g.rect;
    c.textRect = g.textRect;
    c.graphRect = g.graphRect;
}

}  // namespace

ControlDescriptor* buildPlainControl(const PlainControlRow& item, ValueControlOwner& owner, ParameterX& value,
                                     ParameterX& midi) {
    ControlDescriptor* c = newControl(item, owner, value, midi);
    // A plain control has no source to hide its graph, and showSource returns early for it, so
    // this value stays as set here.
    c->graphVisible = true;
    linkParameters(*c, owner, EditorLinkKind::LinkPlainValue);
    const bool mixer = item.style == GraphStyle::Mix2 || item.style == GraphStyle::Mix3;
    const ControlGeometry g = plainControlGeometry(item.x, item.y, mixer ? kMixerTileWidth : kPlainTileWidth,
                                                   mixer ? kMixerTileHeight : kPlainTileHeight);
    finishControl(*c, g);
    c->graph = std::make_unique<GraphModel>(*c, item.style, g.graphRect, g.textRect, item.textColour, value, midi,
                                            owner);
    return c;
}

ControlDescriptor* buildModulatedControl(const ModulatedControlRow& item, ValueControlOwner& owner,
                                         ParameterX& amount, ParameterX& midi, ParameterX& source) {
    ControlDescriptor* c = newControl(item, owner, amount, midi);
    c->pitchLike = item.pitchLike;
    // Must come before linkParameters, which skips a null source.
    c->sourceParameter = &source;
    linkParameters(*c, owner, EditorLinkKind::LinkSlotAmount);
    const ControlGeometry g = modulatedControlGeometry(item.x, item.y, kModulatedTileWidth, kModulatedTileHeight);
    finishControl(*c, g);
    c->menuRect = g.menuRect;
    c->graph = std::make_unique<GraphModel>(*c, GraphStyle::Bipolar, g.graphRect, g.textRect, item.textColour, amount,
                                            midi, owner);
    c->ownedSourceMenu = std::make_unique<SourceMenu>();
    // The plain pointer is what the rest of the code tests to tell a modulated control from a
    // plain one; ownedSourceMenu only keeps the object alive.
    c->sourceMenu = c->ownedSourceMenu.get();
    c->sourceMenu->tag = groupTag(TagGroup::SourceMenu, item.tag);
    c->sourceMenu->descriptor = c;
    c->sourceMenu->menuRect = g.menuRect;
    // Comes last because it needs the owner, the source parameter and the source menu, and returns
    // without effect if either of the last two is missing.
    c->showSource();
    return c;
}

// ---- The record ---------------------------------------------------------------

ControlDescriptor::~ControlDescriptor() = default;

void ControlDescriptor::attachViews(CControlListener& listener, CFrame& frame) {
    if (!graph) return;
    // The source may have changed while no window was open, so the icon and graphVisible are
    // brought up to date before the views exist.
    showSource();
    auto tile = std::make_unique<ControlView>(rect, *this);
    // The tile lies under the whole control and only draws; mouse input is left to the graph and
    // the menus.
    tile->setMouseEnabled(false);
    // The frame takes ownership, and the record keeps a plain pointer that is valid only until
    // forgetViews.
    tileView = frame.addView(std::move(tile));
    graph->graphView = frame.addView(std::make_unique<BrellEditView>(graph->table.viewRect(), *graph));
    auto midiMenu = std::make_unique<COptionMenuMidiControl>(graphRect, &listener,
                                                             groupTag(TagGroup::MidiMenu, tag), *graph);
    for (std::string_view entry : kMidiMenuEntries) midiMenu->addEntry(entry);
    // The choice serves directly as the entry's position, so the entry table must stay in value
    // order: choice 6 selects "50% Mod. Wheel".
    midiMenu->setCurrent(midiParameter->choice);
    graph->midiMenu = frame.addView(std::move(midiMenu));
    if (sourceMenu != nullptr) {
        auto menu = std::make_unique<ModCOptionMenu>(sourceMenu->menuRect, &listener, sourceMenu->tag, *sourceMenu);
        for (std::string_view entry : kSourceMenuEntries) menu->addEntry(entry);
        menu->setCurrent(sourceParameter->choice);
        sourceMenu->menu = frame.addView(std::move(menu));
    }
}

// Deletes nothing, since the frame owned the views. With these pointers null, refresh and
// markTileDirty skip the views, so parameters can go on changing while the window is closed.
void ControlDescriptor::forgetViews() {
    tileView = nullptr;
    if (graph) {
        graph->graphView = nullptr;
        graph->midiMenu = nullptr;
    }
    if (sourceMenu != nullptr) sourceMenu->menu = nullptr;
    // A menu open when the window closed never got its focus back.
    highlighted = false;
}

void ControlDescriptor::refresh(EditorLinkKind kind) {
    // Every role affects how the control looks, so the tile is redrawn for any kind; a menu's
    // selection is touched only for its own role.
    if (tileView != nullptr) tileView->setDirty();
    if (kind == EditorLinkKind::LinkMidiAssignment && graph && graph->midiMenu != nullptr)
        graph->midiMenu->setCurrent(midiParameter->choice);
    if (kind == EditorLinkKind::LinkSlotSource && sourceMenu != nullptr && sourceMenu->menu != nullptr)
        sourceMenu->menu->setCurrent(sourceParameter->choice);
}

void ControlDescriptor::showSource() {
    if (sourceMenu == nullptr || sourceParameter == nullptr) return;
    const int32_t source = sourceParameter->choice;
    if (source == kSourceUnused) {
        graphVisible = false;
        sourceMenu->currentIcon = owner->sourceIcon(kSourceUnused);
    } else {
        graphVisible = true;
        // A value outside the known sources shows the graph but leaves the previous icon in place.
        if (source > kSourceUnused && source < kSourceCount) sourceMenu->currentIcon = owner->sourceIcon(source);
    }
}

void ControlDescriptor::drawTile(CDrawContext& context, const CRect& area) const {
    const bool lit = highlighted || (graph && graph->isActive());
    CBitmap* tile = lit ? highlightedBitmap.get() : normalBitmap.get();
    const CPoint origin = context.offset();
    const CRect dest = area.offset(origin.x, origin.y);
    // The part of the tile to copy, relative to its corner, so a partial redraw fetches the
    // matching pixels. With the tile at (100, 200), an area starting at (103, 222) reads from (3,
    // 22).
    const CPoint within{area.left - rect.left, area.top - rect.top};
    if (tile != nullptr && tile->isLoaded()) {
        tile->draw(&context, dest, within);
    } else if (tileView != nullptr && tileView->frame() != nullptr && tileView->frame()->background() != nullptr) {
        // Without its artwork the tile is the window's background, so that
        // the old graph does not stay under the new one.
        tileView->frame()->background()->draw(&context, dest, {area.left, area.top});
    }
}

// ---- The graph and its drag ---------------------------------------------------

GraphModel::GraphModel(ControlDescriptor& d, GraphStyle style, const CRect& graphRect, const CRect& textRect,
                       const CColor& colour, ParameterX& shown, ParameterX& midi, ValueControlOwner& o)
    : tag(d.tag),
      shownParameter(&shown),
      midiParameter(&midi),
      descriptor(&d),
      table(style, graphRect, textRect),
      owner(&o),
      textColour(colour) {}

void GraphModel::markTileDirty() const {
    if (descriptor != nullptr && descriptor->tileView != nullptr) descriptor->tileView->setDirty();
}

// Asked anew at each drag step, so a source change during a drag alters the speed from the next
// step on.
bool GraphModel::fineSpeed() const {
    if (descriptor == nullptr || !descriptor->pitchLike) return false;
    return descriptor->sourceParameter == nullptr || descriptor->sourceParameter->choice != kSourcePitch;
}

void GraphModel::beginDrag(const CPoint& where) {
    if (owner == nullptr || shownParameter == nullptr) return;
    // A press on another control while a drag has not seen its release ends that drag first.
    GraphModel* other = owner->draggedGraph();
    // A button state of 0 makes the other graph finish as if released: it gives up its place as
    // the dragged graph and closes its edit before this one opens its own.
    if (other != nullptr && other != this) other->dragStep(0, where);
    // A refused press returns before the owner or the host hears of it, so nothing has to be
    // undone.
    if (!drag.press(where, shownParameter->value, platform().tickCount())) return;
    owner->setDraggedGraph(this);
    // editing_ pairs each begin with one end, even if the same graph is pressed again before its
    // release is seen.
    if (!editing_) {
        editing_ = true;
        owner->beginParameterEdit(shownParameter->index);
    }
    markTileDirty();
}

void GraphModel::dragStep(int leftButton, const CPoint& where) {
    if (owner == nullptr || shownParameter == nullptr) return;
    switch (drag.step(leftButton, where, platform().tickCount(), fineSpeed())) {
        case DragLaw::Step::Nothing:
            return;
        case DragLaw::Step::Ended:
            // Another graph may have become the dragged one meanwhile, and its registration must
            // not be cleared.
            if (owner->draggedGraph() == this) owner->setDraggedGraph(nullptr);
            if (editing_) {
                editing_ = false;
                owner->endParameterEdit(shownParameter->index);
            }
            markTileDirty();
            return;
        case DragLaw::Step::Moved:
            // The host's echo of the automation must not overwrite the drag.
            shownParameter->acceptHostChanges.store(false);
            shownParameter->setFromEditor(drag.newValue());
            markTileDirty();
            // Host changes are let in again after each step, not only at the end of the drag; a
            // return added between the two stores would leave them shut out.
            shownParameter->acceptHostChanges.store(true);
            return;
    }
}

// Needs both parameters set, as the full constructor does; a default-constructed model has
// neither. The MIDI assignment affects only the colour passed to the table, not the bar's value or
// the text.
void GraphModel::drawGraph(CDrawContext& context) const {
    char text[kDisplayTextSize] = {};
    shownParameter->displayText(text, kDisplayTextSize);
    table.draw(context, shownParameter->value, text, midiColourSlot(midiParameter->choice), textColour);
}

}  // namespace vortan
