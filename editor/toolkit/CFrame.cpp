// Painting, input routing, focus and overlays of the frame.
#include "editor/toolkit/CFrame.h"

#include "editor/toolkit/COptionMenu.h"

namespace vortan {
namespace {

constexpr uint32_t kEmptyBackground = 0x808080;  // grey where no background bitmap reaches

}  // namespace

CFrame::CFrame(const CRect& size, void* parentWindow, void* editor)
    : rect_(CRect::fromSize(0, 0, size.normalized().width(), size.normalized().height())),
      parentWindow_(parentWindow),
      editor_(editor),
      content_(rect_.width(), rect_.height(), kEmptyBackground),
      screen_(rect_.width(), rect_.height(), kEmptyBackground),
      repaintArea_(rect_) {
    window_ = platform().openWindow(*this, parentWindow);
}

CFrame::~CFrame() {
    // Dropped without telling anybody: the owner is closing the window.
    popup_.reset();
    messageBox_.reset();
    focus_ = nullptr;
    captured_ = nullptr;
    window_.reset();
    views_.clear();
}

void CFrame::setBackground(CBitmap* background) {
    background_ = BitmapRef(background);
    invalidateRect(rect_);
}

void CFrame::attach(std::unique_ptr<CView> view) {
    view->frame_ = this;
    view->setDirty();
    views_.push_back(std::move(view));
}

std::unique_ptr<CDrawContext> CFrame::createDrawContext() { return std::make_unique<CDrawContext>(content_, this); }

CPoint CFrame::windowScreenOrigin() const { return window_ ? window_->screenOrigin() : CPoint{}; }

void CFrame::addDamage(const CRect& area) { damage_ = damage_.united(area.intersection(rect_)); }

void CFrame::invalidateRect(const CRect& area) { repaintArea_ = repaintArea_.united(area.intersection(rect_)); }

void CFrame::idle() {
    handleEvents();
    flush();
}

void CFrame::onTimer() {
    if (idleHandler_) {
        idleHandler_();
    } else {
        idle();
    }
}

void CFrame::handleEvents() {
    if (window_) window_->handleEvents();
}

void CFrame::drawDirtyViews() {
    CDrawContext context(content_, this);
    // By index: a view's draw may mark later views dirty, which are then drawn in the same pass.
    for (size_t i = 0; i < views_.size(); ++i) {
        CView* v = views_[i].get();
        if (!v->isDirty()) continue;
        // Cleared first, so that a mark set while drawing (from the audio thread) is kept for the next pass.
        v->setDirty(false);
        v->draw(&context);
    }
}

void CFrame::repaint(const CRect& area) {
    CDrawContext context(content_, this);
    context.setClip(area);
    context.setFillColor({pixelRed(kEmptyBackground), pixelGreen(kEmptyBackground), pixelBlue(kEmptyBackground), 255});
    context.fillRect(area);
    if (background_) background_->draw(&context, rect_);
    for (size_t i = 0; i < views_.size(); ++i) {
        CView* v = views_[i].get();
        if (v->rect().normalized().intersects(area)) v->draw(&context);
    }
}

void CFrame::flush() {
    // The dirty views first, drawn whole; then the areas to repaint, clipped, so
    // that a view drawn only in part there has its dirty mark already served.
    drawDirtyViews();
    if (!repaintArea_.isEmpty()) {
        const CRect area = repaintArea_;
        repaintArea_ = {};
        repaint(area);
    }
    present();
}

void CFrame::present() {
    if (popup_) damage_ = damage_.united(popup_->coveredArea().intersection(rect_));
    if (damage_.isEmpty()) return;
    const CRect area = damage_;
    damage_ = {};
    screen_.copyFrom(content_, area);
    CDrawContext overlay(screen_);
    overlay.setClip(area);
    if (popup_) popup_->draw(overlay);
    if (messageBox_) messageBox_->draw(overlay);
    if (window_) window_->present(screen_, area);
}

void CFrame::setFocusView(CView* view) {
    if (view == focus_) return;
    CView* old = focus_;
    focus_ = view;
    std::unique_ptr<CDrawContext> context = createDrawContext();
    if (old != nullptr) old->looseFocus(context.get());
    if (view != nullptr && focus_ == view) view->takeFocus(context.get());
}

void CFrame::noteFocus(CView* view) {
    if (focus_ == view) return;
    CView* old = focus_;
    focus_ = view;
    if (old != nullptr) {
        std::unique_ptr<CDrawContext> context = createDrawContext();
        old->looseFocus(context.get());
    }
}

void CFrame::releaseFocus(CView* view) {
    if (focus_ == view) focus_ = nullptr;
}

void CFrame::requestKeyboard(bool wanted) {
    if (window_) window_->setKeyboardWanted(wanted);
}

void CFrame::onMouseDown(const CPoint& where, int buttons) {
    lastPoint_ = where;
    buttonDown_ = true;
    if (messageBox_) {
        messageBox_->mouseDown(where);
        addDamage(messageBox_->rect());
    } else if (popup_) {
        handlePopupOutcome(popup_->mouseDown(where));
    } else {
        // A click elsewhere ends an edit in a text field.
        if (focus_ != nullptr && !focus_->rect().pointInside(where)) setFocusView(nullptr);
        captured_ = nullptr;
        for (size_t i = views_.size(); i-- > 0;) {
            CView* v = views_[i].get();
            if (v->isMouseEnabled() && v->hitTest(where, buttons)) {
                captured_ = v;
                std::unique_ptr<CDrawContext> context = createDrawContext();
                v->mouse(context.get(), where, buttons);
                break;
            }
        }
        releaseCapturedAfterBox();
    }
    flush();
}

void CFrame::releaseCapturedAfterBox() {
    // A question box shown during the press took the button's release.
    if (!releaseCapturedPending_) return;
    releaseCapturedPending_ = false;
    if (CView* v = std::exchange(captured_, nullptr)) {
        std::unique_ptr<CDrawContext> context = createDrawContext();
        v->mouseReleased(context.get(), lastPoint_, 0);
    }
}

void CFrame::onMouseMoved(const CPoint& where, int buttons) {
    lastPoint_ = where;
    if (messageBox_) {
        // The box has no hover state.
    } else if (popup_) {
        handlePopupOutcome(popup_->mouseMoved(where, buttons));
    } else if (captured_ != nullptr && (buttons & (kLeftButton | kRightButton)) != 0) {
        std::unique_ptr<CDrawContext> context = createDrawContext();
        captured_->mouseMoved(context.get(), where, buttons);
    }
    flush();
}

void CFrame::onMouseUp(const CPoint& where, int buttons) {
    lastPoint_ = where;
    buttonDown_ = false;
    if (messageBox_) {
        messageBox_->mouseUp(where);
        addDamage(messageBox_->rect());
    } else if (popup_) {
        handlePopupOutcome(popup_->mouseUp(where));
    } else if (CView* v = std::exchange(captured_, nullptr)) {
        std::unique_ptr<CDrawContext> context = createDrawContext();
        v->mouseReleased(context.get(), where, buttons);
    }
    flush();
}

bool CFrame::onKeyDown(const KeyEvent& key) {
    bool used = true;
    if (messageBox_) {
        messageBox_->keyDown(key);
    } else if (popup_) {
        handlePopupOutcome(popup_->keyDown(key));
    } else if (focus_ != nullptr) {
        std::unique_ptr<CDrawContext> context = createDrawContext();
        used = focus_->keyDown(context.get(), key);
    } else {
        used = false;
    }
    flush();
    return used;
}

void CFrame::openMessageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons) {
    if (popup_) finishPopup(std::nullopt);
    if (captured_ != nullptr) releaseCapturedPending_ = true;
    if (messageBox_) addDamage(messageBox_->rect());
    messageBox_ = std::make_unique<MessageBoxOverlay>(text, caption, buttons, rect_);
    addDamage(messageBox_->rect());
    present();
}

std::optional<bool> CFrame::messageBoxAnswer() const {
    return messageBox_ ? messageBox_->answer() : std::nullopt;
}

void CFrame::closeMessageBox() {
    if (!messageBox_) return;
    addDamage(messageBox_->rect());
    messageBox_.reset();
    present();
}

void CFrame::openPopup(COptionMenu& menu) {
    if (popup_ && &popup_->root() != &menu) finishPopup(std::nullopt);
    if (popup_) return;
    // The press that opens the popup is the popup's from now on.
    captured_ = nullptr;
    popup_ = std::make_unique<PopupMenu>(menu, rect_, menu.rect(), buttonDown_, lastPoint_);
}

void CFrame::closePopup(const COptionMenu& menu) {
    if (!popup_ || &popup_->root() != &menu) return;
    addDamage(popup_->coveredArea());
    popup_.reset();
}

void CFrame::handlePopupOutcome(const PopupMenu::Outcome& outcome) {
    if (outcome.result == PopupMenu::Result::Chosen) finishPopup(outcome.number);
    if (outcome.result == PopupMenu::Result::Cancelled) finishPopup(std::nullopt);
}

void CFrame::finishPopup(std::optional<int> number) {
    if (!popup_) return;
    COptionMenu& menu = popup_->root();
    addDamage(popup_->coveredArea());
    popup_.reset();
    // The popup leaves the screen and the menu loses the focus before its
    // listener hears of the choice, so that a question the listener asks is
    // not covered by the popup.
    present();
    std::unique_ptr<CDrawContext> context = createDrawContext();
    if (number) menu.setValue(static_cast<float>(*number));
    if (focus_ == &menu) {
        setFocusView(nullptr);
    } else {
        menu.looseFocus(context.get());
    }
    if (number) menu.reportValueChanged(context.get());
}

}  // namespace vortan
