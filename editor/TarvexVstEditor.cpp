// The editor object: construction, open, close, idle and the routing of
// control changes by tag group.
#include "editor/TarvexVstEditor.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "core/vst/VendorRequests.h"
#include "editor/Buttons.h"
#include "editor/ControlTags.h"
#include "editor/Dropdown.h"
#include "editor/EditorHost.h"
#include "editor/EditorResources.h"
#include "editor/EditorState.h"
#include "editor/ProgramBrowser.h"
#include "editor/ValueControl.h"
#include "editor/toolkit/CFileSelector.h"
#include "editor/toolkit/Platform.h"
#include "editor/toolkit/offscreen/OffscreenPlatform.h"
#include "editor/toolkit/offscreen/PngEncoder.h"
#ifdef VORTAN_EDITOR_X11
#include "editor/toolkit/x11/X11Platform.h"
#endif
#ifdef VORTAN_EDITOR_WIN32
#include "editor/toolkit/win32/Win32Platform.h"
#endif

namespace vortan {
namespace {

// Kick buttons report 1 on the press and 0 on the release; only the press acts.
constexpr float kPressed = 1.0f;

// A menu's value is the index of the chosen entry; -1 for anything else.
int32_t choiceIndex(float value) {
    if (!(value >= 0.0f) || value >= static_cast<float>(INT32_MAX)) return -1;
    return static_cast<int32_t>(std::trunc(value));
}

// The parameter takes the editor's choice without the host's changes
// overwriting it meanwhile.
void setChoiceShielded(ParameterX& parameter, int32_t choice) {
    parameter.acceptHostChanges.store(false);
    parameter.setChoiceFromEditor(choice);
    parameter.acceptHostChanges.store(true);
}

template <typename Element>
Element* findTag(Element* list, int32_t tag) {
    for (Element* e = list; e != nullptr; e = e->next)
        if (e->tag == tag) return e;
    return nullptr;
}

struct NamedKey {
    std::string_view name;
    VirtualKey key;
};
constexpr NamedKey kScriptKeys[] = {
    {"Return", VirtualKey::Return}, {"Escape", VirtualKey::Escape}, {"Tab", VirtualKey::Tab},
    {"Backspace", VirtualKey::Backspace}, {"Delete", VirtualKey::Delete}, {"Left", VirtualKey::Left},
    {"Right", VirtualKey::Right}, {"Up", VirtualKey::Up}, {"Down", VirtualKey::Down},
    {"Home", VirtualKey::Home}, {"End", VirtualKey::End},
};

}  // namespace

// ---- Platform services --------------------------------------------------------

bool ToolkitPlatformServices::confirm(const char* text, const char* caption) {
    return platform().confirm(text, caption);
}

void ToolkitPlatformServices::inform(const char* text, const char* caption) { platform().inform(text, caption); }

bool ToolkitPlatformServices::chooseFile(FileChoiceKind kind, const char* title, const PatchFileType& type,
                                         const std::string& initialName, std::string& path) {
    FileSelectRequest request;
    request.command = kind == FileChoiceKind::Save ? FileSelectCommand::Save : FileSelectCommand::Load;
    request.title = title;
    request.initialFileName = initialName;
    request.types.push_back({type.name, type.extension});
    const FileSelectResult result = CFileSelector().run(request);
    if (result.status != FileSelectStatus::Chosen || result.path.empty()) return false;
    path = result.path;
    return true;
}

// ---- Construction -------------------------------------------------------------

TarvexVstEditor::TarvexVstEditor(EditorHost& host, EditorState& state)
    : plugin_(host), state_(state), listener_(this) {
    // There is no window-system support to start on Linux (Windows needs OLE
    // for the toolkit's drag and drop); the time of the last idle starts now.
    lastIdleTick_ = platform().tickCount();

    ResourceRegistry::install(editorResources());
    background_ = new CBitmap(kBackgroundBitmapId);
    rect_.top = 0;
    rect_.left = 0;
    rect_.bottom = static_cast<int16_t>(background_->height());
    rect_.right = static_cast<int16_t>(background_->width());

    for (int i = 0; i < kSourceIconCount; ++i) {
        sourceIcons_[i] = new CBitmap(kSourceIconIds[i]);
        sourceIcons_[i]->setTransparentColor(kSourceIconTransparentColor);
    }
    mouseState_ = 0;
}

TarvexVstEditor::~TarvexVstEditor() {
    // Only an open window still needs the plug-in object, which may be half
    // built or half gone when a closed editor is deleted.
    if (frame_) close();
    for (CBitmap*& icon : sourceIcons_) {
        icon->forget();
        icon = nullptr;
    }
    background_->forget();
    background_ = nullptr;
}

bool TarvexVstEditor::getRect(vst::EditorRect** rect) {
    if (rect == nullptr) return false;
    *rect = &rect_;
    return true;
}

CBitmap* TarvexVstEditor::sourceIcon(int source) const {
    return source >= 0 && source < kSourceIconCount ? sourceIcons_[source] : nullptr;
}

// ---- The value controls' owner ------------------------------------------------

GraphModel* TarvexVstEditor::draggedGraph() const { return state_.draggedGraph; }

void TarvexVstEditor::setDraggedGraph(GraphModel* graph) { state_.draggedGraph = graph; }

void TarvexVstEditor::beginParameterEdit(int32_t index) { plugin_.beginParameterEdit(index); }

void TarvexVstEditor::endParameterEdit(int32_t index) { plugin_.endParameterEdit(index); }

void TarvexVstEditor::linkParameter(ParameterX& parameter, EditorLinkKind kind, ControlDescriptor& control) {
    if (parameter.index < 0 || parameter.index >= kParameterCount) return;
    parameter.editorLink = static_cast<int32_t>(kind);
    linkedControls_[parameter.index] = &control;
}

ControlDescriptor* TarvexVstEditor::linkedControl(int32_t index) const {
    return index >= 0 && index < kParameterCount ? linkedControls_[index] : nullptr;
}

void TarvexVstEditor::refreshLinkedView(ParameterX& parameter) {
    const auto kind = static_cast<EditorLinkKind>(parameter.editorLink);
    switch (kind) {
        case EditorLinkKind::LinkPlainValue:
        case EditorLinkKind::LinkSlotAmount:
        case EditorLinkKind::LinkSlotSource:
        case EditorLinkKind::LinkMidiAssignment:
            if (ControlDescriptor* c = linkedControl(parameter.index)) c->refresh(kind);
            break;
        case EditorLinkKind::LinkDropdown:
            for (Dropdown* d = state_.dropdownList; d != nullptr; d = d->next)
                if (d->parameter == &parameter) d->refresh();
            break;
        default:
            break;
    }
}

// ---- Open and close -----------------------------------------------------------

void TarvexVstEditor::choosePlatform(void* parentWindow) {
#ifdef VORTAN_EDITOR_X11
    if (parentWindow != nullptr) {
        installPlatform(&X11Platform::shared());
        offscreen_ = nullptr;
        return;
    }
#endif
#ifdef VORTAN_EDITOR_WIN32
    if (parentWindow != nullptr) {
        installPlatform(&Win32Platform::shared());
        offscreen_ = nullptr;
        return;
    }
#endif
    // Without a parent (or without X11) the window is offscreen, whatever
    // layer an earlier window installed; an offscreen layer a test installed stays.
    if (dynamic_cast<OffscreenPlatform*>(&platform()) == nullptr) installPlatform(nullptr);
    offscreen_ = parentWindow == nullptr ? dynamic_cast<OffscreenPlatform*>(&platform()) : nullptr;
}

bool TarvexVstEditor::open(void* parentWindow) {
    // Hosts open a closed editor; one that opens it again gets a new window.
    if (frame_) close();
    uiThread_.store(std::this_thread::get_id());
    parentWindow_ = parentWindow;
    choosePlatform(parentWindow);

    const CRect size = CRect{0, 0, background_->width(), background_->height()}.normalized();
    frame_ = std::make_unique<CFrame>(size, parentWindow, this);
    // A platform timer does the editor's whole idle work, not only the frame's.
    frame_->setIdleHandler([this] { idle(); });
    frame_->setBackground(background_);
    attachElementViews();
    for (ParameterX* p = plugin_.firstParameter(); p != nullptr; p = p->next) refreshLinkedView(*p);
    // The new views draw everything anyway.
    plugin_.takeProgramBrowserChange();
    for (ParameterX* p = plugin_.firstParameter(); p != nullptr; p = p->next) p->shownChanged.store(false);
    lastIdleTick_ = platform().tickCount();
    return true;
}

void TarvexVstEditor::attachElementViews() {
    CFrame& frame = *frame_;
    // Later views lie above earlier ones and are asked first about clicks.
    buildProgramBrowser(*state_.programBrowser, *listener_, frame);
    for (Button* b = state_.buttonList; b != nullptr; b = b->next) b->attachViews(*listener_, frame);
    for (MidiContEntry* m = state_.midiContList; m != nullptr; m = m->next) m->attachViews(*listener_, frame);
    for (Dropdown* d = state_.dropdownList; d != nullptr; d = d->next) d->attachViews(*listener_, frame);
    for (ControlDescriptor* c = state_.modulatedControls; c != nullptr; c = c->next) c->attachViews(*listener_, frame);
    for (ControlDescriptor* c = state_.plainControls; c != nullptr; c = c->next) c->attachViews(*listener_, frame);
    for (HelpEntry* h = state_.helpList; h != nullptr; h = h->next) h->attachViews(*listener_, frame);
}

void TarvexVstEditor::close() {
    // Nothing the window started outlasts it: a demo started from it stops,
    // and a help page shown goes (the next window opens on the plain panel).
    // A popup still open goes with the frame, unchosen.
    for (Button* b = state_.buttonList; b != nullptr; b = b->next) b->windowClosing();
    for (HelpEntry* h = state_.helpList; h != nullptr; h = h->next) h->showing = false;
    state_.helpShowing = false;
    // The frame deletes every view attached to it.
    frame_.reset();
    if (state_.programBrowser) releaseProgramBrowser(*state_.programBrowser);
    forgetElementViews();
    parentWindow_ = nullptr;
    offscreen_ = nullptr;
    uiThread_.store(std::thread::id{});
}

void TarvexVstEditor::forgetElementViews() {
    for (Button* b = state_.buttonList; b != nullptr; b = b->next) b->forgetViews();
    for (MidiContEntry* m = state_.midiContList; m != nullptr; m = m->next) m->forgetViews();
    for (Dropdown* d = state_.dropdownList; d != nullptr; d = d->next) d->forgetViews();
    for (ControlDescriptor* c = state_.modulatedControls; c != nullptr; c = c->next) c->forgetViews();
    for (ControlDescriptor* c = state_.plainControls; c != nullptr; c = c->next) c->forgetViews();
    for (HelpEntry* h = state_.helpList; h != nullptr; h = h->next) h->forgetViews();
}

// ---- Idle ---------------------------------------------------------------------

void TarvexVstEditor::showBrowserChanges() {
    ProgramView* view = state_.programBrowser->view;
    if (view != nullptr && plugin_.takeProgramBrowserChange()) view->setDirty();
}

void TarvexVstEditor::showParameterChanges() {
    if (!frame_) return;
    for (ParameterX* p = plugin_.firstParameter(); p != nullptr; p = p->next) {
        if (p->shownChanged.load(std::memory_order_relaxed) && p->shownChanged.exchange(false)) refreshLinkedView(*p);
    }
}

void TarvexVstEditor::showPanelChanges() {
    for (Button* b = state_.buttonList; b != nullptr; b = b->next) b->showChanges();
    for (MidiContEntry* m = state_.midiContList; m != nullptr; m = m->next) m->showChanges();
}

void TarvexVstEditor::keepHelpPageOnTop() {
    if (!frame_ || !state_.helpShowing) return;
    for (HelpEntry* h = state_.helpList; h != nullptr; h = h->next) {
        if (!h->showing || h->pageView == nullptr || h->pageView->isDirty()) continue;
        // A view under the page that redraws would draw over it.
        const CRect page = h->pageView->rect();
        for (int i = 0; i < frame_->viewCount(); ++i) {
            CView* v = frame_->view(i);
            if (v != h->pageView && v->isDirty() && v->rect().normalized().intersects(page)) {
                h->pageView->setDirty();
                break;
            }
        }
    }
}

void TarvexVstEditor::idle() {
    // A host call made from inside our own idle work (a question box, a
    // program change telling the host) must not start it again.
    // Nor may a host's idle call that comes while a system dialog of ours
    // is up, from inside the input that opened it.
    if (inIdle_ || !frame_ || platform().inModalDialog()) return;
    inIdle_ = true;
    lastIdleTick_ = platform().tickCount();
    showBrowserChanges();
    showParameterChanges();
    showPanelChanges();
    keepHelpPageOnTop();
    frame_->idle();
    if (frame_ && state_.draggedGraph != nullptr) pollDrag();
    inIdle_ = false;
}

void TarvexVstEditor::pollDrag() {
    std::unique_ptr<CDrawContext> context = frame_->createDrawContext();
    mouseState_ = context->mouseButtons() & kLeftButton;
    const CPoint cursor = platform().cursorScreenPosition();
    const CPoint origin = context->windowScreenOrigin();
    state_.draggedGraph->dragStep(mouseState_, {cursor.x - origin.x, cursor.y - origin.y});
}

void TarvexVstEditor::hostCalled() {
    if (uiThread_.load() != std::this_thread::get_id() || !frame_ || inIdle_) return;
    if (platform().tickCount() - lastIdleTick_ < kEventPollMilliseconds) return;
    idle();
}

bool TarvexVstEditor::keyDown(const vst::EditorKey& key) {
    if (!frame_ || inIdle_) return false;
    KeyEvent event;
    switch (key.name) {
        case vst::EditorKeyName::Character: event.key = VirtualKey::Character; break;
        case vst::EditorKeyName::Backspace: event.key = VirtualKey::Backspace; break;
        case vst::EditorKeyName::Delete: event.key = VirtualKey::Delete; break;
        case vst::EditorKeyName::Left: event.key = VirtualKey::Left; break;
        case vst::EditorKeyName::Right: event.key = VirtualKey::Right; break;
        case vst::EditorKeyName::Up: event.key = VirtualKey::Up; break;
        case vst::EditorKeyName::Down: event.key = VirtualKey::Down; break;
        case vst::EditorKeyName::Home: event.key = VirtualKey::Home; break;
        case vst::EditorKeyName::End: event.key = VirtualKey::End; break;
        case vst::EditorKeyName::Return: event.key = VirtualKey::Return; break;
        case vst::EditorKeyName::Escape: event.key = VirtualKey::Escape; break;
        case vst::EditorKeyName::Tab: event.key = VirtualKey::Tab; break;
        case vst::EditorKeyName::Other: return false;
    }
    event.character = key.character;
    event.modifiers = (key.shift ? kShiftKey : 0) | (key.control ? kControlKey : 0) | (key.alternate ? kAltKey : 0);
    inIdle_ = true;
    const bool used = frame_->onKeyDown(event);
    inIdle_ = false;
    return used;
}

// ---- Control changes ----------------------------------------------------------

void TarvexVstEditor::valueChanged(CDrawContext*, CControl* control) {
    if (control == nullptr) return;
    const int32_t tag = control->tag();
    const float value = control->value();
    const int32_t element = tagElement(tag);
    switch (tagGroup(tag)) {
        case TagGroup::Button:
            if (Button* b = findTag(state_.buttonList, tag); b != nullptr && value == kPressed) b->action();
            break;
        case TagGroup::Dropdown:
            if (Dropdown* d = findTag(state_.dropdownList, tag); d != nullptr) {
                const int32_t choice = choiceIndex(value);
                if (choice < 0) break;
                if (d->parameter != nullptr) {
                    setChoiceShielded(*d->parameter, choice);
                } else {
                    d->action(choice);
                }
            }
            break;
        case TagGroup::MidiMenu: {
            const int32_t list = element & kControlListMask;
            ControlDescriptor* head = list == kPlainControlBits       ? state_.plainControls
                                      : list == kModulatedControlBits ? state_.modulatedControls
                                                                      : nullptr;
            ControlDescriptor* c = findTag(head, element);
            const int32_t choice = choiceIndex(value);
            if (c != nullptr && c->midiParameter != nullptr && choice >= 0) c->midiParameter->setChoiceFromEditor(choice);
            break;
        }
        case TagGroup::SourceMenu:
            for (ControlDescriptor* c = state_.modulatedControls; c != nullptr; c = c->next) {
                if (c->sourceMenu == nullptr || c->sourceMenu->tag != tag) continue;
                const int32_t choice = choiceIndex(value);
                if (c->sourceParameter == nullptr || choice < 0) break;
                setChoiceShielded(*c->sourceParameter, choice);
                if (c->tileView != nullptr) c->tileView->setDirty();
                break;
            }
            break;
        case TagGroup::MidiLearn:
            for (MidiContEntry* m = state_.midiContList; m != nullptr; m = m->next) {
                if (m->tag == tag && value == kPressed) {
                    if (plugin_.learnSlot() == m->slot)
                        plugin_.stopLearning();
                    else
                        plugin_.startLearning(m->slot);
                }
            }
            // All four buttons show whether they learn.
            for (MidiContEntry* m = state_.midiContList; m != nullptr; m = m->next)
                if (m->view != nullptr) m->view->setDirty();
            break;
        case TagGroup::ProgramMenu:
            plugin_.selectProgramFromEditor(programFromMenuNumber(value));
            break;
        case TagGroup::ProgramName:
            commitProgramName(*state_.programBrowser);
            break;
        case TagGroup::HelpOn:
            for (HelpEntry* h = state_.helpList; h != nullptr; h = h->next) {
                // One page at a time: a twin entry with the same id finds one showing.
                if (h->id != element || value != kPressed || state_.helpShowing) continue;
                h->showing = true;
                state_.helpShowing = true;
                if (h->pageView != nullptr) h->pageView->setDirty();
            }
            break;
        case TagGroup::HelpOff:
            for (HelpEntry* h = state_.helpList; h != nullptr; h = h->next) {
                if (h->id != element || value != kPressed) continue;
                h->showing = false;
                state_.helpShowing = false;
                // The panel under the page shows again at once.
                if (h->pageView != nullptr && frame_) frame_->invalidateRect(h->pageView->rect());
            }
            break;
        default:
            break;
    }
    // A program change or rename shows in the strip, and a menu's choice in
    // its control, with the frame's drawing after this input, not only at the
    // next idle.
    showBrowserChanges();
    showParameterChanges();
    keepHelpPageOnTop();
}

// ---- Scripted input -----------------------------------------------------------

bool TarvexVstEditor::scripted(intptr_t request, void* data, float option) {
    if (!frame_) return false;
    if (request == kVendorEditorSnapshot) {
        if (data == nullptr) return false;
        frame_->flush();
        return writePng(frame_->screenImage(), static_cast<const char*>(data));
    }
    // Input is scripted only into a window of our own; a host's window takes the user's.
    if (offscreen_ == nullptr || inIdle_) return false;
    CFrame& frame = *frame_;
    // Like input taken during idle: what it makes the plug-in tell the host
    // must not bring the host's idle call back into it.
    inIdle_ = true;
    const bool done = scriptedInput(frame, request, data, option);
    inIdle_ = false;
    return done;
}

bool TarvexVstEditor::scriptedInput(CFrame& frame, intptr_t request, void* data, float option) {
    switch (request) {
        case kVendorEditorPress:
        case kVendorEditorMove:
        case kVendorEditorRelease: {
            if (data == nullptr) return false;
            const EditorPointerInput& input = *static_cast<const EditorPointerInput*>(data);
            const CPoint where{input.x, input.y};
            if (request == kVendorEditorPress) {
                if ((input.buttons & (kLeftButton | kRightButton)) == 0) return false;
                offscreen_->press(frame, where, input.buttons);
            } else if (request == kVendorEditorMove) {
                offscreen_->moveTo(frame, where);
            } else {
                offscreen_->release(frame, where);
            }
            return true;
        }
        case kVendorEditorType:
            if (data == nullptr) return false;
            offscreen_->typeText(frame, static_cast<const char*>(data));
            return true;
        case kVendorEditorKey:
            if (data == nullptr) return false;
            for (const NamedKey& k : kScriptKeys) {
                if (k.name == static_cast<const char*>(data)) {
                    offscreen_->pressKey(frame, k.key);
                    return true;
                }
            }
            return false;
        case kVendorEditorAnswer:
            offscreen_->queueConfirmAnswer(option != 0.0f);
            return true;
        default:
            return false;
    }
}

}  // namespace vortan
