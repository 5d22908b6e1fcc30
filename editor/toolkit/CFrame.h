// The frame: the editor window's root. It owns the views, paints them into its
// picture, passes mouse and keyboard input to them, and shows the toolkit's
// popups and question box on top.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/toolkit/CBitmap.h"
#include "editor/toolkit/CDrawContext.h"
#include "editor/toolkit/CView.h"
#include "editor/toolkit/MessageBoxOverlay.h"
#include "editor/toolkit/PixelImage.h"
#include "editor/toolkit/Platform.h"
#include "editor/toolkit/PopupMenu.h"

namespace vortan {

class COptionMenu;

// User-interface thread. Views are drawn in the order they were added, so a
// later view lies on top and is asked first about clicks. Besides idle, the
// frame draws the views marked dirty after each input event, so that what a
// click changed shows at once even when the host idles slowly.
class CFrame {
public:
    // Opens the frame's window inside parentWindow through the platform layer.
    // editor is the owner's opaque handle, kept for it.
    CFrame(const CRect& size, void* parentWindow, void* editor);
    // Closes the window and deletes every view. An edit or popup still open is
    // dropped: nothing is reported to listeners while the frame goes away.
    ~CFrame();
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    const CRect& rect() const { return rect_; }
    void* parentWindow() const { return parentWindow_; }
    void* editor() const { return editor_; }
    bool hasWindow() const { return window_ != nullptr; }

    void setBackground(CBitmap* background);
    CBitmap* background() const { return background_.get(); }

    // Adds view on top of the others; the frame owns it from now on.
    template <typename View>
    View* addView(std::unique_ptr<View> view) {
        View* raw = view.get();
        attach(std::unique_ptr<CView>(std::move(view)));
        return raw;
    }
    int viewCount() const { return static_cast<int>(views_.size()); }
    CView* view(int index) const { return views_[index].get(); }

    // Handles the waiting window-system events, draws every view marked dirty
    // (in the order they were added) and shows the changes.
    void idle();
    // Only the waiting window-system events: for the owner to call from other
    // calls it gets on the user-interface thread when idle comes seldom.
    void handleEvents();
    // The platform layer's own timer, for hosts that idle the editor seldom:
    // runs the idle handler the owner set, else idle.
    void onTimer();
    void setIdleHandler(std::function<void()> handler) { idleHandler_ = std::move(handler); }
    // A context that draws into the frame's picture; what it draws is shown
    // when it is destroyed or at the next idle.
    std::unique_ptr<CDrawContext> createDrawContext();
    CPoint windowScreenOrigin() const;

    // Repaints area (background and the views over it) at the next idle, for
    // pictures that must leave the window without a view drawing over them.
    void invalidateRect(const CRect& area);

    CView* focusView() const { return focus_; }
    // Moves the focus: the old focus view's looseFocus, then view's takeFocus.
    void setFocusView(CView* view);

    // Input in frame coordinates, from the platform layer (or a test).
    void onMouseDown(const CPoint& where, int buttons);
    void onMouseMoved(const CPoint& where, int buttons);
    void onMouseUp(const CPoint& where, int buttons);
    bool onKeyDown(const KeyEvent& key);

    // The question box, for the platform layer's confirm: it stays until
    // answered (and closed); while it is shown all input goes to it.
    void openMessageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons);
    const MessageBoxOverlay* messageBox() const { return messageBox_.get(); }
    std::optional<bool> messageBoxAnswer() const;
    void closeMessageBox();

    // The popup of an option menu (the menus call these).
    void openPopup(COptionMenu& menu);
    void closePopup(const COptionMenu& menu);
    const PopupMenu* popup() const { return popup_.get(); }
    const COptionMenu* popupOwner() const { return popup_ ? &popup_->root() : nullptr; }

    // The picture as the window shows it (views, then popup and box on top),
    // and the views' picture alone.
    const PixelImage& screenImage() const { return screen_; }
    const PixelImage& contentImage() const { return content_; }

    // Toolkit internals: what views and contexts tell the frame.
    void addDamage(const CRect& area);
    void noteFocus(CView* view);      // view took the focus by itself
    void releaseFocus(CView* view);   // view gave it up by itself
    void requestKeyboard(bool wanted);
    // Draws the dirty views and any area waiting to be repainted, then shows the changes.
    void flush();

private:
    void attach(std::unique_ptr<CView> view);
    void drawDirtyViews();
    void repaint(const CRect& area);
    void present();
    void finishPopup(std::optional<int> number);
    void handlePopupOutcome(const PopupMenu::Outcome& outcome);
    void releaseCapturedAfterBox();

    CRect rect_;
    void* parentWindow_;
    void* editor_;
    BitmapRef background_;
    std::vector<std::unique_ptr<CView>> views_;
    PixelImage content_;
    PixelImage screen_;
    CRect damage_;
    CRect repaintArea_;
    CView* focus_ = nullptr;
    CView* captured_ = nullptr;  // the view that won the press now held
    bool releaseCapturedPending_ = false;
    bool buttonDown_ = false;
    CPoint lastPoint_{};
    std::unique_ptr<PopupMenu> popup_;
    std::unique_ptr<MessageBoxOverlay> messageBox_;
    std::function<void()> idleHandler_;
    std::unique_ptr<PlatformWindow> window_;
};

}  // namespace vortan
