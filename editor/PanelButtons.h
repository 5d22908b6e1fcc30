// The panel's push buttons (Demo, Auto Demo, the program arrows), the four
// MIDI controller buttons with their learning, and the help pages that the
// section titles show.
#pragma once

#include <cstdint>

#include "editor/Buttons.h"
#include "editor/PanelHost.h"
#include "editor/toolkit/CBitmap.h"
#include "editor/toolkit/CKickButton.h"

namespace vortan {

// All of this runs on the user-interface thread. What the audio thread
// changes (the demo's state, the end of learning, a learned number) the
// records compare with what their views show at each idle (showChanges).

// A button whose bitmap holds two frames stacked, released above, pressed below.
class PanelButton : public Button {
public:
    PanelButton(int32_t buttonId, int bitmapId, int x, int y, PanelHost& host);
    void attachViews(CControlListener& listener, CFrame& frame) override;

    int bitmapId() const { return bitmapId_; }
    CPoint position() const { return {x_, y_}; }

protected:
    // Whether the button shows its pressed frame while it is not held (a
    // demo button while its demo plays).
    virtual bool lit() const { return false; }
    PanelHost& host_;

private:
    int bitmapId_;
    int x_;
    int y_;
};

// "Demo": plays the current program's song once, or stops it.
class ButtonDemo : public PanelButton {
public:
    ButtonDemo(int32_t buttonId, int bitmapId, int x, int y, PanelHost& host) : PanelButton(buttonId, bitmapId, x, y, host) {}
    bool action() override;
    void showChanges() override;
    // A demo started from the window stops with it: nothing plays on that the
    // user cannot see or stop, and the host's MIDI is no longer held back.
    void windowClosing() override;

protected:
    bool lit() const override;
    bool pressedHere_ = false;  // a demo button was pressed while the window was open
    bool shownLit_ = false;
};

// "Auto Demo": loops the song and follows program changes, or stops.
class ButtonDemoAuto final : public ButtonDemo {
public:
    using ButtonDemo::ButtonDemo;
    bool action() override;

protected:
    bool lit() const override;
};

// A program arrow: the program step +1 or -1, stopping at 0 and 255.
class ButtonProgIncDec final : public PanelButton {
public:
    ButtonProgIncDec(int32_t buttonId, int bitmapId, int x, int y, int step, PanelHost& host)
        : PanelButton(buttonId, bitmapId, x, y, host), step_(step) {}
    bool action() override;

private:
    int step_;
};

// The kick button of a PanelButton: it draws its pressed frame while held,
// or while its record says it is lit.
class PanelKickButton final : public CKickButton {
public:
    PanelKickButton(const CRect& size, CControlListener* listener, int tag, int heightOfOneImage, CBitmap* background)
        : CKickButton(size, listener, tag, heightOfOneImage, background) {}
    void draw(CDrawContext* context) override;
    bool lit = false;
};

// A MIDI controller button: "MIDI Cont.N = #CC" on its controller's
// colours, with a bright rim while its slot learns.
class PanelMidiContEntry final : public MidiContEntry {
public:
    PanelMidiContEntry(int32_t tag, int32_t slot, int normalBitmapId, int learningBitmapId, int x, int y,
                       PanelHost& host);
    void attachViews(CControlListener& listener, CFrame& frame) override;
    void forgetViews() override;
    void showChanges() override;

    // The button's picture as it is now; records what it showed.
    void drawButton(CDrawContext& context);
    bool learning() const { return host_.learnSlot() == slot; }
    int32_t controllerNumber() const { return host_.slotControllerNumber(slot); }
    const CRect& rect() const { return rect_; }

private:
    PanelHost& host_;
    int normalBitmapId_;
    int learningBitmapId_;
    int x_;
    int y_;
    CRect rect_;
    BitmapRef normal_;
    BitmapRef learningBitmap_;
    bool shownLearning_ = false;
    int32_t shownNumber_ = -1;
};

class MidiContKickButton final : public CKickButton {
public:
    MidiContKickButton(const CRect& size, CControlListener* listener, int tag, PanelMidiContEntry& entry)
        : CKickButton(size, listener, tag, size.height(), nullptr), entry_(entry) {}
    void draw(CDrawContext* context) override;

private:
    PanelMidiContEntry& entry_;
};

// A section title that shows its help page, and the page.
class PanelHelpEntry final : public HelpEntry {
public:
    // helpShowing is the editor's flag that some page is displayed.
    PanelHelpEntry(int32_t helpId, int pageBitmapId, const CRect& titleArea, const CPoint& pagePosition,
                   const bool& helpShowing);
    void attachViews(CControlListener& listener, CFrame& frame) override;
    void forgetViews() override;

    void drawPage(CDrawContext& context);
    int pageBitmapId() const { return pageBitmapId_; }
    const CRect& titleRect() const { return titleRect_; }
    const CRect& pageRect() const { return pageRect_; }

private:
    int pageBitmapId_;
    CRect titleRect_;
    CPoint pagePosition_;
    CRect pageRect_;
    BitmapRef page_;
    const bool& helpShowing_;
};

// The title area: clickable, invisible (the title is part of the background).
// While a page is displayed the titles take no clicks: a title that lies
// under the page (later sections' titles are attached above earlier pages)
// would otherwise swallow the click that is meant to hide the page.
class HelpOnButton final : public CKickButton {
public:
    HelpOnButton(const CRect& size, CControlListener* listener, int tag, const bool& helpShowing)
        : CKickButton(size, listener, tag, size.height(), nullptr), helpShowing_(helpShowing) {}
    void draw(CDrawContext*) override { setDirty(false); }
    bool hitTest(const CPoint& where, int buttons = kButtonsFromSystem) override {
        return !helpShowing_ && CKickButton::hitTest(where, buttons);
    }

private:
    const bool& helpShowing_;
};

// The page: drawn, and taking clicks, only while its entry shows it.
class HelpDispButton final : public CKickButton {
public:
    HelpDispButton(const CRect& size, CControlListener* listener, int tag, PanelHelpEntry& entry)
        : CKickButton(size, listener, tag, size.height(), nullptr), entry_(entry) {}
    void draw(CDrawContext* context) override;
    bool hitTest(const CPoint& where, int buttons = kButtonsFromSystem) override;

private:
    PanelHelpEntry& entry_;
};

}  // namespace vortan
