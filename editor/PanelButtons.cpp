// The push buttons, MIDI controller buttons and help pages.
#include "editor/PanelButtons.h"

#include <cstdio>

#include "core/ProgramRecord.h"
#include "editor/ControlTags.h"

namespace vortan {
namespace {

// Creates the panel's push buttons, MIDI controller buttons and help pages, and keeps what they
// show in step with the host. A record loads its bitmaps and adds its views to the frame in
// attachViews; the views then draw from a copied flag or by calling back into their record. The
// host's state can change without a press, so showChanges compares it with what was last shown and
// marks the view dirty on a difference.
constexpr const char* kMidiContFormat = "MIDI Cont.%d = #%d";
constexpr CColor kMidiContTextColour{0, 0, 0, 255};
constexpr int kFramesPerButtonBitmap = 2;

BitmapRef loadBitmap(int id) {
    BitmapRef ref(new CBitmap(id));
    ref->forget();  // the reference is the only holder now
    return ref;
}

}  // namespace

// ---- Push buttons ---------------------------------------------------------------

PanelButton::PanelButton(int32_t buttonId, int bitmapId, int x, int y, PanelHost& host)
    : host_(host), bitmapId_(bitmapId), x_(x), y_(y) {
    tag = groupTag(TagGroup::Button, buttonId);
}

void PanelButton::attachViews(CControlListener& listener, CFrame& frame) {
    BitmapRef bitmap = loadBitmap(bitmapId_);
    // The view covers one frame only: a bitmap 60 pixels high gives a button 30 high.
    const int frameHeight = bitmap->height() / kFramesPerButtonBitmap;
    const CRect size = CRect::fromSize(x_, y_, bitmap->width(), frameHeight).normalized();
    auto view = std::make_unique<PanelKickButton>(size, &listener, tag, frameHeight, bitmap.get());
    // Set before the view joins the frame, so a window opened during a demo draws the pressed
    // frame from the start.
    view->lit = lit();
    kickButton = frame.addView(std::move(view));
}

void PanelKickButton::draw(CDrawContext* context) {
    if (CBitmap* frames = background(); frames != nullptr) {
        const int row = value() >= 1.0f || lit ? heightOfOneImage() : 0;
        frames->draw(context, rect(), {0, row});
    }
    setDirty(false);
}

bool ButtonDemo::action() {
    pressedHere_ = true;
    host_.toggleDemo();
    return true;
}

// Auto mode is excluded so that the two demo buttons are not lit together.
bool ButtonDemo::lit() const { return host_.isDemoPlaying() && !host_.isDemoAuto(); }

// ButtonDemoAuto inherits this, and the virtual lit() supplies its own condition. The cast relies
// on attachViews having made the view a PanelKickButton.
void ButtonDemo::showChanges() {
    auto* view = static_cast<PanelKickButton*>(kickButton);
    if (view == nullptr) return;
    const bool now = lit();
    if (now == view->lit) return;
    view->lit = now;
    view->setDirty();
}

void ButtonDemo::windowClosing() {
    // A demo that was started without this button is left playing. Clearing the flag keeps the
    // next closing from stopping such a demo.
    if (!pressedHere_) return;
    pressedHere_ = false;
    host_.stopDemo();
}

bool ButtonDemoAuto::action() {
    pressedHere_ = true;
    host_.toggleDemoAuto();
    return true;
}

bool ButtonDemoAuto::lit() const { return host_.isDemoAuto(); }

bool ButtonProgIncDec::action() {
    const int32_t program = host_.currentProgramIndex() + step_;
    // No wrapping: at either end the arrow does nothing.
    if (program < 0 || program >= kProgramCount) return false;
    host_.selectProgramFromEditor(program);
    return true;
}

// ---- MIDI controller buttons ----------------------------------------------------

PanelMidiContEntry::PanelMidiContEntry(int32_t entryTag, int32_t controllerSlot, int normalBitmapId,
                                       int learningBitmapId, int x, int y, PanelHost& host)
    : host_(host), normalBitmapId_(normalBitmapId), learningBitmapId_(learningBitmapId), x_(x), y_(y) {
    tag = entryTag;
    slot = controllerSlot;
}

// Both pictures stay in the record because drawButton chooses between them at each draw. The
// normal one sets the size, and the learning one is drawn into the same rectangle.
void PanelMidiContEntry::attachViews(CControlListener& listener, CFrame& frame) {
    normal_ = loadBitmap(normalBitmapId_);
    learningBitmap_ = loadBitmap(learningBitmapId_);
    rect_ = CRect::fromSize(x_, y_, normal_->width(), normal_->height()).normalized();
    view = frame.addView(std::make_unique<MidiContKickButton>(rect_, &listener, tag, *this));
}

void PanelMidiContEntry::forgetViews() {
    MidiContEntry::forgetViews();
    normal_ = BitmapRef();
    learningBitmap_ = BitmapRef();
}

void PanelMidiContEntry::showChanges() {
    if (view == nullptr) return;
    // The shown values change only in drawButton, so a difference lasts until the button has
    // really been redrawn.
    if (learning() != shownLearning_ || controllerNumber() != shownNumber_) view->setDirty();
}

void PanelMidiContEntry::drawButton(CDrawContext& context) {
    // The state is read once and drawn from these copies, so a change during drawing still differs
    // at the next showChanges.
    shownLearning_ = learning();
    shownNumber_ = controllerNumber();
    CBitmap* picture = shownLearning_ ? learningBitmap_.get() : normal_.get();
    if (picture != nullptr) picture->draw(&context, rect_);
    char text[32];
    // The longest text, such as "MIDI Cont.4 = #127", takes 18 characters and the terminator.
    std::snprintf(text, sizeof text, kMidiContFormat, static_cast<int>(slot), static_cast<int>(shownNumber_));
    context.setFont(FontId::Small, kNormalFace);
    context.setFontColor(kMidiContTextColour);
    context.drawString(text, rect_, HoriAlign::Centre);
}

void MidiContKickButton::draw(CDrawContext* context) {
    if (context != nullptr) entry_.drawButton(*context);
    setDirty(false);
}

// ---- Help pages -----------------------------------------------------------------

PanelHelpEntry::PanelHelpEntry(int32_t helpId, int pageBitmapId, const CRect& titleArea, const CPoint& pagePosition,
                               const bool& helpShowing)
    : pageBitmapId_(pageBitmapId), titleRect_(titleArea.normalized()), pagePosition_(pagePosition), helpShowing_(helpShowing) {
    id = helpId;
}

void PanelHelpEntry::attachViews(CControlListener& listener, CFrame& frame) {
    page_ = loadBitmap(pageBitmapId_);
    // The title gets a reference to the editor's flag and not a copy, so its hit test follows
    // pages opening and closing.
    titleView = frame.addView(std::make_unique<HelpOnButton>(titleRect_, &listener, groupTag(TagGroup::HelpOn, id), helpShowing_));
    pageRect_ = CRect::fromSize(pagePosition_.x, pagePosition_.y, page_->width(), page_->height()).normalized();
    pageView = frame.addView(
        std::make_unique<HelpDispButton>(pageRect_, &listener, groupTag(TagGroup::HelpOff, id), *this));
}

void PanelHelpEntry::forgetViews() {
    HelpEntry::forgetViews();
    page_ = BitmapRef();
}

void PanelHelpEntry::drawPage(CDrawContext& context) {
    if (showing && page_) page_->draw(&context, pageRect_);
}

void HelpDispButton::draw(CDrawContext* context) {
    if (context != nullptr) entry_.drawPage(*context);
    setDirty(false);
}

bool HelpDispButton::hitTest(const CPoint& where, int) {
    // Bounds included: a click on the page's edge hides it too.
    return entry_.showing && rect().pointInsideInclusive(where);
}

}  // namespace vortan
