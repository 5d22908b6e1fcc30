// Xlib windows, events and image transfer for the toolkit's frames.
#include "editor/toolkit/x11/X11Platform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "editor/toolkit/CFrame.h"
#include "editor/toolkit/ExternalFileChooser.h"

// After the toolkit's headers: Xlib defines macros such as None.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

namespace vortan {
namespace {

// Gives each frame an X window on a connection of its own. X11Window::open connects, claims an
// error slot and creates the window; from then on handleEvents drains the connection's queue,
// dispatch turns events into calls on the frame, and present copies the frame's picture into an
// XImage and sends it. The layer lists its windows without owning them and remembers the last
// active one, which supplies the connection for pointer queries and the frame for message boxes. X
// reports errors late and through one process-wide handler, so they are counted per connection and
// read after an XSync where the result matters.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            StructureNotifyMask;
constexpr unsigned long kXEmbedVersion = 0;
constexpr unsigned long kXEmbedMapped = 1;  // XEMBED_MAPPED: the embedder shows the window
constexpr int kBitsPerPixel32 = 32;
constexpr size_t kBytesPerPixel = 4;
constexpr int kChannelBits = 8;  // of the frame's pictures
constexpr unsigned long kRedMask = 0xFF0000;
constexpr unsigned long kGreenMask = 0x00FF00;
constexpr unsigned long kBlueMask = 0x0000FF;
// Upper limit of one wait in a modal loop, after which the loop looks again at the answer and at
// the window.
constexpr int kModalPollMilliseconds = 50;
constexpr unsigned int kLeftButtonNumber = 1;
constexpr unsigned int kRightButtonNumber = 3;
constexpr int kKeyTextSize = 8;
constexpr std::string_view kNoChooserText = "No file chooser is available: install zenity or kdialog.";
constexpr std::string_view kNoChooserCaption = "File Selector";

// Xlib has one error handler per process. Ours takes the errors of our own
// connections (a host may destroy its window before closing the editor) and
// passes all others on to the handler it replaced.
constexpr size_t kMaxConnections = 64;
// A null entry is a free slot. The same index in errorCounts belongs to the same connection.
std::array<std::atomic<Display*>, kMaxConnections> ourDisplays{};
std::array<std::atomic<int>, kMaxConnections> errorCounts{};
XErrorHandler previousHandler = nullptr;
// Registered connections; the first installs onXError and the last removes it. This and
// previousHandler are plain variables, so connections must be registered and unregistered on one
// thread.
int handlerUsers = 0;

// Returns -1 for a connection that is not ours. The display must not be null, since null would
// match a free slot.
int slotOf(Display* display) {
    for (size_t i = 0; i < kMaxConnections; ++i) {
        if (ourDisplays[i].load(std::memory_order_relaxed) == display) return static_cast<int>(i);
    }
    return -1;
}

// Only counts, because an Xlib error handler must not make requests on the display. Xlib's default
// handler would end the process, and the host with it.
int onXError(Display* display, XErrorEvent* event) {
    const int slot = slotOf(display);
    if (slot >= 0) {
        errorCounts[slot].fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

// Claims the first free slot by swapping null for the display; false when all 64 are taken. The
// count is cleared because an earlier connection may have left errors in the slot.
bool registerDisplay(Display* display) {
    for (size_t i = 0; i < kMaxConnections; ++i) {
        Display* expected = nullptr;
        if (ourDisplays[i].compare_exchange_strong(expected, display)) {
            errorCounts[i].store(0, std::memory_order_relaxed);
            if (handlerUsers++ == 0) previousHandler = XSetErrorHandler(onXError);
            return true;
        }
    }
    return false;
}

void unregisterDisplay(Display* display) {
    const int slot = slotOf(display);
    if (slot < 0) return;
    ourDisplays[slot].store(nullptr, std::memory_order_relaxed);
    if (--handlerUsers == 0) {
        // Put the old handler back unless somebody replaced ours meanwhile.
        const XErrorHandler current = XSetErrorHandler(previousHandler);
        // Xlib tells which handler is in force only by replacing it, so the old one goes in first
        // and a stranger's handler is then put back.
        if (current != onXError) XSetErrorHandler(current);
        previousHandler = nullptr;
    }
}

// Returns the errors counted since the last call and clears them. Requests are buffered and
// answered late, so only after an XSync does zero mean that the earlier requests succeeded.
int takeErrors(Display* display) {
    const int slot = slotOf(display);
    return slot < 0 ? 0 : errorCounts[slot].exchange(0, std::memory_order_relaxed);
}

int modifierBits(unsigned int state) {
    int bits = 0;
    if ((state & ShiftMask) != 0) bits |= kShiftKey;
    if ((state & ControlMask) != 0) bits |= kControlKey;
    if ((state & Mod1Mask) != 0) bits |= kAltKey;
    if ((state & Mod4Mask) != 0) bits |= kSystemKey;
    return bits;
}

int heldButtonBits(unsigned int state) {
    int bits = 0;
    if ((state & Button1Mask) != 0) bits |= kLeftButton;
    if ((state & Button3Mask) != 0) bits |= kRightButton;
    return bits;
}

// Zero tells dispatch to leave the frame alone.
int buttonBit(unsigned int button) {
    if (button == kLeftButtonNumber) return kLeftButton;
    if (button == kRightButtonNumber) return kRightButton;
    return 0;  // middle button and wheel: not used by the views
}

// The keypad symbols listed are those its keys give when they act as cursor keys. Character is
// also the answer for keys without any text, such as Shift, so the caller must check that there is
// a character.
VirtualKey virtualKey(KeySym sym) {
    switch (sym) {
        case XK_BackSpace: return VirtualKey::Backspace;
        case XK_Delete:
        case XK_KP_Delete: return VirtualKey::Delete;
        case XK_Left:
        case XK_KP_Left: return VirtualKey::Left;
        case XK_Right:
        case XK_KP_Right: return VirtualKey::Right;
        case XK_Up:
        case XK_KP_Up: return VirtualKey::Up;
        case XK_Down:
        case XK_KP_Down: return VirtualKey::Down;
        case XK_Home:
        case XK_KP_Home: return VirtualKey::Home;
        case XK_End:
        case XK_KP_End: return VirtualKey::End;
        case XK_Return:
        case XK_KP_Enter: return VirtualKey::Return;
        case XK_Escape: return VirtualKey::Escape;
        case XK_Tab: return VirtualKey::Tab;
        default: return VirtualKey::Character;
    }
}

// Position of the lowest set bit of a colour mask, and the mask's width.
int maskShift(unsigned long mask) {
    // A green mask of 0x00FF00 gives 8. The test for zero ends the loop for a visual without
    // colour masks.
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
// Counts the run of ones after shifting it down: 0xF800 has shift 11, leaves 0x1F and gives 5. A
// zero mask gives 0.
int maskBits(unsigned long mask) {
    mask >>= maskShift(mask);
    int bits = 0;
    while ((mask & 1) != 0) {
        mask >>= 1;
        ++bits;
    }
    return bits;
}

}  // namespace

// One frame's window together with its connection, graphics context and transfer image, all
// released by the destructor. It holds plain references to the layer and the frame, so both must
// outlive it.
class X11Window : public PlatformWindow {
public:
    X11Window(X11Platform& layer, CFrame& frame) : layer_(layer), frame_(frame) {}
    ~X11Window() override;

    bool open(Window parent);
    Display* display() const { return display_; }
    CFrame& frame() const { return frame_; }
    // To be asked before a request that names the window: the id is zero until creation has
    // succeeded, and it is stale once the host has taken the window down.
    bool isAlive() const { return window_ != 0 && !destroyed_; }

    void present(const PixelImage& screen, const CRect& area) override;
    CPoint screenOrigin() const override;
    void handleEvents() override;
    void setKeyboardWanted(bool wanted) override;
    // Blocks until an event arrives or the time is up.
    void waitForEvents(int milliseconds);

private:
    void dispatch(XEvent& event);
    uint32_t convert(uint32_t pixel) const;

    X11Platform& layer_;
    CFrame& frame_;
    Display* display_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    // True when the picture's pixels already have the image's layout, so that rows can be copied
    // whole.
    bool directPixels_ = false;
    int redShift_ = 0, greenShift_ = 0, blueShift_ = 0;
    int redBits_ = kChannelBits, greenBits_ = kChannelBits, blueBits_ = kChannelBits;
    // Set by DestroyNotify or by a failed mapping; it also stops the destructor from destroying
    // the window again.
    bool destroyed_ = false;
};

// On failure after the connection is registered, the members keep what was made so far and the
// destructor releases it. Creation and mapping are each followed by an XSync and an error check,
// since the parent id comes from the host and may be stale.
bool X11Window::open(Window parent) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return false;
    if (!registerDisplay(display_)) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return false;
    }
    const CRect size = frame_.rect();
    // Without a parent the window is a child of the root, a top-level window of its own.
    const Window parentWindow = parent != 0 ? parent : DefaultRootWindow(display_);
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    attributes.background_pixmap = None;  // the picture covers everything; no flash of a background colour
    window_ = XCreateWindow(display_, parentWindow, 0, 0, static_cast<unsigned>(size.width()),
                            static_cast<unsigned>(size.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWEventMask | CWBackPixmap, &attributes);
    XSync(display_, False);
    if (takeErrors(display_) != 0 || window_ == 0) {
        // Xlib hands out the id before the server has accepted the window, so a nonzero id proves
        // nothing here. Zero keeps the destructor from destroying a window that was never made.
        window_ = 0;
        return false;
    }
    const Atom xembedInfo = XInternAtom(display_, "_XEMBED_INFO", False);
    // Xlib takes 32-bit property items as an array of long, even where long has 64 bits; an array
    // of uint32_t would be misread there.
    const unsigned long info[2] = {kXEmbedVersion, kXEmbedMapped};
    XChangeProperty(display_, window_, xembedInfo, xembedInfo, kBitsPerPixel32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);

    XWindowAttributes actual{};
    // Depth and visual were copied from the parent, so they must be asked for before an image can
    // be made to match.
    XGetWindowAttributes(display_, window_, &actual);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    image_ = XCreateImage(display_, actual.visual, static_cast<unsigned>(actual.depth), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()), kBitsPerPixel32, 0);
    if (image_ != nullptr) {
        // The image is created without memory because Xlib works out bytes_per_line, padding
        // included. It comes from calloc because XDestroyImage releases it with free.
        image_->data = static_cast<char*>(std::calloc(static_cast<size_t>(image_->bytes_per_line), size.height()));
        const Visual* v = actual.visual;
        redShift_ = maskShift(v->red_mask), greenShift_ = maskShift(v->green_mask), blueShift_ = maskShift(v->blue_mask);
        redBits_ = maskBits(v->red_mask), greenBits_ = maskBits(v->green_mask), blueBits_ = maskBits(v->blue_mask);
        const uint32_t probe = 1;
        const bool littleEndianHost = *reinterpret_cast<const uint8_t*>(&probe) == 1;
        // Whole rows may be copied only if pixels are 32 bits wide, the channels sit where the
        // picture has them, and the image's byte order is the host's. Otherwise present converts
        // pixel by pixel.
        directPixels_ = image_->bits_per_pixel == kBitsPerPixel32 && v->red_mask == kRedMask &&
                        v->green_mask == kGreenMask && v->blue_mask == kBlueMask &&
                        (image_->byte_order == LSBFirst) == littleEndianHost;
    }
    XMapWindow(display_, window_);
    XSync(display_, False);
    if (takeErrors(display_) != 0) {
        destroyed_ = true;
        return false;
    }
    return true;
}

X11Window::~X11Window() {
    // Leaving the layer's list first keeps activeWindow from returning a window that is being torn
    // down.
    std::erase(layer_.windows_, this);
    if (layer_.lastActive_ == this) layer_.lastActive_ = nullptr;
    if (display_ == nullptr) return;
    if (image_ != nullptr) XDestroyImage(image_);  // frees the pixel memory too
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    // The host may have destroyed its window, and ours with it, already; the
    // error handler takes the complaint.
    if (window_ != 0 && !destroyed_) XDestroyWindow(display_, window_);
    // Brings in the last errors while the connection still has its slot. After unregisterDisplay
    // they would go to the handler that was there before ours.
    XSync(display_, False);
    takeErrors(display_);
    unregisterDisplay(display_);
    XCloseDisplay(display_);
}

// Drops the low bits a channel has no room for, then moves it into place. With a green mask of
// 0x07E0 (6 bits, shift 5), green 200 becomes 200 >> 2 = 50, then 50 << 5 = 1600.
uint32_t X11Window::convert(uint32_t pixel) const {
    const auto channel = [](uint8_t value, int bits, int shift) {
        return (static_cast<uint32_t>(value) >> (kChannelBits - std::min(bits, kChannelBits))) << shift;
    };
    return channel(pixelRed(pixel), redBits_, redShift_) | channel(pixelGreen(pixel), greenBits_, greenShift_) |
           channel(pixelBlue(pixel), blueBits_, blueShift_);
}

void X11Window::present(const PixelImage& screen, const CRect& area) {
    if (!isAlive() || image_ == nullptr || image_->data == nullptr) return;
    // The image keeps the size the frame had at opening, so the area is clipped to it as well as
    // to the picture; a picture of another size then cannot lead outside either buffer.
    const CRect r = area.intersection(screen.bounds()).intersection({0, 0, image_->width, image_->height});
    if (r.isEmpty()) return;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* src = screen.row(y);
        if (directPixels_) {
            // Rows are bytes_per_line apart, which may exceed the width times 4. With 400 bytes
            // per line, row 2 and left 3 start at 2 * 400 + 3 * 4 = 812.
            char* dst = image_->data + static_cast<size_t>(y) * image_->bytes_per_line + static_cast<size_t>(r.left) * kBytesPerPixel;
            std::memcpy(dst, src + r.left, static_cast<size_t>(r.width()) * kBytesPerPixel);
        } else {
            // XPutPixel takes care of the image's pixel size and byte order.
            for (int x = r.left; x < r.right; ++x) XPutPixel(image_, x, y, convert(src[x]));
        }
    }
    XPutImage(display_, window_, gc_, image_, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.width()),
              static_cast<unsigned>(r.height()));
    // Xlib buffers requests, and a caller outside the event loop may make no further call that
    // sends them.
    XFlush(display_);
}

CPoint X11Window::screenOrigin() const {
    if (!isAlive()) return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // Asks where the window's corner (0, 0) lies on the root window, which also accounts for the
    // host's windows in between.
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y};
}

void X11Window::setKeyboardWanted(bool wanted) {
    if (!wanted || !isAlive()) return;
    // The host's window keeps the keyboard otherwise; an unmapped window
    // refuses the focus, which the error handler takes.
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XFlush(display_);
}

// Handles what has arrived and returns without waiting. destroyed_ is read again after every
// event, as dispatch may set it; for the same reason the window must not be deleted from within a
// call that dispatch makes. Input may open a modal box, whose loop then calls this method again on
// the same queue.
void X11Window::handleEvents() {
    if (display_ == nullptr) return;
    while (!destroyed_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        dispatch(event);
    }
    takeErrors(display_);
}

void X11Window::waitForEvents(int milliseconds) {
    if (display_ == nullptr) return;
    XFlush(display_);
    // Events Xlib has already read from the socket no longer make it readable, so poll alone would
    // sleep although they are waiting.
    if (XPending(display_) > 0) return;
    pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
    // The result is not needed: on an event, a timeout or an interrupting signal the caller checks
    // its own conditions again.
    poll(&descriptor, 1, milliseconds);
}

void X11Window::dispatch(XEvent& event) {
    if (event.xany.window != window_) return;
    switch (event.type) {
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            // The frame's finished picture is sent again; nothing is redrawn for an exposure.
            present(frame_.screenImage(), CRect::fromSize(e.x, e.y, e.width, e.height));
            break;
        }
        case ButtonPress: {
            const int bit = buttonBit(event.xbutton.button);
            // Set before the frame is called, because the input may open a box or a file dialog,
            // and activeWindow must then find this editor.
            layer_.lastActive_ = this;
            if (bit != 0) frame_.onMouseDown({event.xbutton.x, event.xbutton.y}, bit | modifierBits(event.xbutton.state));
            break;
        }
        case ButtonRelease: {
            const int bit = buttonBit(event.xbutton.button);
            // X keeps sending pointer events to the window where a button went down until it is
            // released, so a drag that ends outside still gets here.
            if (bit != 0) frame_.onMouseUp({event.xbutton.x, event.xbutton.y}, bit | modifierBits(event.xbutton.state));
            break;
        }
        case MotionNotify: {
            // Only the latest position matters.
            while (XCheckTypedWindowEvent(display_, window_, MotionNotify, &event)) {
            }
            const XMotionEvent& m = event.xmotion;
            frame_.onMouseMoved({m.x, m.y}, heldButtonBits(m.state) | modifierBits(m.state));
            break;
        }
        case KeyPress: {
            char text[kKeyTextSize] = {};
            KeySym sym = 0;
            const int length = XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
            KeyEvent key{virtualKey(sym), 0, modifierBits(event.xkey.state)};
            // XLookupString gives Latin-1 for the keys of the Latin-1 set.
            if (key.key == VirtualKey::Character && length == 1) key.character = static_cast<unsigned char>(text[0]);
            layer_.lastActive_ = this;
            // Shift pressed alone gives Character with no text, so its character stays 0 and the
            // frame is not called.
            if (key.key != VirtualKey::Character || key.character != 0) frame_.onKeyDown(key);
            break;
        }
        case DestroyNotify:
            // The server destroys child windows with their parent, so this also comes when the
            // host closes its own window.
            destroyed_ = true;
            break;
        default:
            break;
    }
}

X11Platform::~X11Platform() = default;

X11Platform& X11Platform::shared() {
    static X11Platform layer;
    return layer;
}

// The caller owns the window; the layer keeps only a plain pointer. It is listed before open, and
// if open fails the returning unique_ptr runs the destructor, which takes it off the list again.
std::unique_ptr<PlatformWindow> X11Platform::openWindow(CFrame& frame, void* parentWindow) {
    auto window = std::make_unique<X11Window>(*this, frame);
    windows_.push_back(window.get());
    // The host hands over its window's X id as the pointer's value.
    if (!window->open(static_cast<Window>(reinterpret_cast<uintptr_t>(parentWindow)))) return nullptr;
    lastActive_ = window.get();
    return window;
}

uint32_t X11Platform::tickCount() {
    using namespace std::chrono;
    // Cut to 32 bits, the count wraps about every 49.7 days. An unsigned difference of two
    // readings stays right across one wrap.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Prefers the window last opened or given a button or key press, then the newest one still alive.
// Null when none is left.
X11Window* X11Platform::activeWindow() const {
    if (lastActive_ != nullptr && lastActive_->isAlive()) return lastActive_;
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        if ((*it)->isAlive()) return *it;
    }
    return nullptr;
}

// The layer has no connection of its own and borrows a window's; without a live window the answer
// is (0, 0).
CPoint X11Platform::cursorScreenPosition() {
    X11Window* w = activeWindow();
    if (w == nullptr) return {};
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(w->display(), DefaultRootWindow(w->display()), &root, &child, &rootX, &rootY, &windowX, &windowY,
                  &mask);
    return {rootX, rootY};
}

int X11Platform::mouseButtons() {
    X11Window* w = activeWindow();
    if (w == nullptr) return 0;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(w->display(), DefaultRootWindow(w->display()), &root, &child, &rootX, &rootY, &windowX, &windowY,
                  &mask);
    return heldButtonBits(mask) | modifierBits(mask);
}

// Shows the box inside the frame and runs a nested event loop until it is answered. The result is
// empty when there is no live window, or when the window goes away before an answer.
std::optional<bool> X11Platform::runModalBox(std::string_view text, std::string_view caption, bool withCancel) {
    X11Window* w = activeWindow();
    if (w == nullptr) return std::nullopt;
    CFrame& frame = w->frame();
    frame.openMessageBox(text, caption, withCancel ? MessageBoxButtons::OkCancel : MessageBoxButtons::Ok);
    // Key presses reach the box only while the window has the focus, which the host's window
    // normally keeps.
    w->setKeyboardWanted(true);
    // Only this window's events are taken meanwhile: the box is modal for the editor.
    while (!frame.messageBoxAnswer() && w->isAlive()) {
        w->waitForEvents(kModalPollMilliseconds);
        w->handleEvents();
    }
    // Read before the box is closed, so the result does not depend on what closing leaves in the
    // frame.
    const std::optional<bool> answer = frame.messageBoxAnswer();
    if (w->isAlive()) frame.closeMessageBox();
    return answer;
}

bool X11Platform::confirm(std::string_view text, std::string_view caption) {
    // No window, or one lost before the answer, counts as Cancel, so nothing goes ahead
    // unconfirmed.
    return runModalBox(text, caption, true).value_or(false);
}

void X11Platform::inform(std::string_view text, std::string_view caption) { runModalBox(text, caption, false); }

FileSelectResult X11Platform::selectFile(const FileSelectRequest& request) {
    const FileSelectResult result = chooseFileExternally(request);
    // Only a missing chooser is reported; a cancelled choice goes back silently. The caller gets
    // the status unchanged in either case.
    if (result.status == FileSelectStatus::Unavailable) runModalBox(kNoChooserText, kNoChooserCaption, false);
    return result;
}

}  // namespace vortan
