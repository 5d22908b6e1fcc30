// The X11 layer on a real X server (run under xvfb-run; skipped without a
// display): the child window in a host window, XEmbed info, painting, input,
// and surviving a host that destroys its window first.
#include "editor/toolkit/x11/X11Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "editor/toolkit/CFrame.h"
#include "editor/toolkit/CKickButton.h"

// After the toolkit's headers: Xlib defines macros such as None.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vortan {
namespace {

// Each test embeds a CFrame in a plain parent window and then looks at the outcome from the host's
// side with ordinary Xlib calls. The frame gets nothing from the host but the parent's id, so
// whatever passes between the two goes through the X server. That is why the host calls XSync
// after its changes, and why the tests call idle() to let the frame act on them. Frames are locals
// of the test body and are gone before TearDown uninstalls the layer.
constexpr CRect kFrameRect{0, 0, 320, 200};

struct Recorder : CControlListener {
    void valueChanged(CDrawContext*, CControl* control) override { values.push_back(control->value()); }
    std::vector<float> values;
};

// Pure red fills the red bits of a pixel and leaves the green ones clear, so the test can compare
// whole channel masks.
class RedView : public CView {
public:
    using CView::CView;
    void draw(CDrawContext* context) override {
        context->setFillColor({255, 0, 0, 255});
        context->fillRect(rect());
    }
};

// A stand-in host: its own connection and a top-level window to embed into.
class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0') GTEST_SKIP() << "no X display";
        host = XOpenDisplay(nullptr);
        if (host == nullptr) GTEST_SKIP() << "cannot open the X display";
        parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 400, 300, 0, 0, 0);
        XMapWindow(host, parent);
        // Xlib buffers requests; the window must exist on the server before the frame uses its id.
        XSync(host, False);
        installPlatform(&layer);
    }
    void TearDown() override {
        installPlatform(nullptr);
        // GoogleTest runs TearDown even when SetUp skipped, and then host is still null.
        if (host == nullptr) return;
        if (parent != 0) XDestroyWindow(host, parent);
        XCloseDisplay(host);
    }
    std::vector<Window> children() {
        Window root = 0, up = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        XSync(host, False);
        XQueryTree(host, parent, &root, &up, &list, &count);
        // Without children the list stays null and the count 0, which gives an empty vector.
        std::vector<Window> result(list, list + count);
        if (list != nullptr) XFree(list);
        return result;
    }
    // The event goes straight to the given window without propagating to its ancestors. The
    // closing XSync makes sure the server has handled it before the caller runs idle().
    void send(Window to, int type, int x, int y) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = host;
        event.xbutton.window = to;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent(host, to, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XSync(host, False);
    }

    Display* host = nullptr;
    Window parent = 0;
    X11Platform layer;
};

TEST_F(X11WindowTest, OpensAChildWindowThatShowsTheFrameAndTakesItsInput) {
    // Declared outside the inner block so that it outlives the button that reports to it.
    Recorder recorder;
    {
        CFrame frame(kFrameRect, reinterpret_cast<void*>(parent), nullptr);
        ASSERT_TRUE(frame.hasWindow());
        EXPECT_EQ(layer.openWindowCount(), 1);
        const std::vector<Window> kids = children();
        ASSERT_EQ(kids.size(), 1u);
        const Window child = kids[0];

        XWindowAttributes attributes{};
        XGetWindowAttributes(host, child, &attributes);
        EXPECT_EQ(attributes.width, kFrameRect.width());
        EXPECT_EQ(attributes.height, kFrameRect.height());
        // IsViewable needs every ancestor mapped too, hence the XMapWindow on the parent in SetUp.
        EXPECT_EQ(attributes.map_state, IsViewable);

        const Atom xembedInfo = XInternAtom(host, "_XEMBED_INFO", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        ASSERT_EQ(XGetWindowProperty(host, child, xembedInfo, 0, 2, False, AnyPropertyType, &type, &format, &count,
                                     &after, &data),
                  Success);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(format, 32);
        ASSERT_EQ(count, 2u);
        // Xlib hands out format 32 data as an array of long, even where a long has 64 bits.
        const auto* info = reinterpret_cast<const unsigned long*>(data);
        EXPECT_EQ(info[0], 0u) << "version";
        EXPECT_EQ(info[1], 1u) << "mapped";
        XFree(data);

        frame.addView(std::make_unique<RedView>(CRect{10, 10, 60, 60}));
        frame.addView(std::make_unique<CKickButton>(CRect{100, 10, 150, 60}, &recorder, 0x1001, 50, nullptr));
        frame.idle();
        // Point (20, 20) lies inside the red view, which spans 10 to 60 both ways.
        XImage* pixel = XGetImage(host, child, 20, 20, 1, 1, AllPlanes, ZPixmap);
        ASSERT_NE(pixel, nullptr);
        const unsigned long value = XGetPixel(pixel, 0, 0);
        XDestroyImage(pixel);
        // The masks come from the window's visual, so the check does not depend on the pixel
        // layout: with a red mask of 0xFF0000 the masked value must be 0xFF0000.
        EXPECT_EQ(value & attributes.visual->red_mask, attributes.visual->red_mask);
        EXPECT_EQ(value & attributes.visual->green_mask, 0u);

        // Point (120, 30) is inside the button. An idle() follows each event, and the press must
        // report 1 and the release 0.
        send(child, ButtonPress, 120, 30);
        frame.idle();
        send(child, ButtonRelease, 120, 30);
        frame.idle();
        EXPECT_EQ(recorder.values, (std::vector<float>{1.0f, 0.0f}));
    }
    EXPECT_TRUE(children().empty()) << "closing removes the child window";
    EXPECT_EQ(layer.openWindowCount(), 0);
}

TEST_F(X11WindowTest, SurvivesAHostThatDestroysItsWindowFirstOrGivesABadOne) {
    {
        CFrame frame(kFrameRect, reinterpret_cast<void*>(parent), nullptr);
        ASSERT_TRUE(frame.hasWindow());
        // Destroying the parent also destroys its subwindows, so the frame's child window is gone
        // while the CFrame object still lives.
        XDestroyWindow(host, parent);
        XSync(host, False);
        // Keeps TearDown from destroying the same window twice.
        parent = 0;
        frame.idle();
        // Asks for a repaint after the loss, so the next idle() runs with an area to paint but no
        // window.
        frame.invalidateRect(kFrameRect);
        frame.idle();
    }
    // An id that names no window: the frame works on without one.
    CFrame orphan(kFrameRect, reinterpret_cast<void*>(uintptr_t{0x3FFFFFF}), nullptr);
    EXPECT_FALSE(orphan.hasWindow());
    orphan.idle();
    // The orphan is still in scope here, so this also shows that a failed opening is not counted.
    EXPECT_EQ(layer.openWindowCount(), 0);
}

}  // namespace
}  // namespace vortan
