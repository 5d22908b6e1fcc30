// Win32 windows, messages and painting for the toolkit's frames.
#include "editor/toolkit/win32/Win32Platform.h"

#include <algorithm>
#include <string>

#include "editor/toolkit/CFrame.h"

// After the toolkit's headers: windows.h defines macros of its own.
#include <windows.h>
#include <windowsx.h>
#include <commdlg.h>

namespace vortan {
namespace {

constexpr wchar_t kWindowClassName[] = L"VortanEditorWindow";
constexpr UINT_PTR kIdleTimerId = 1;
constexpr UINT kIdleTimerMilliseconds = 25;
constexpr int kBitsPerPixel32 = 32;
constexpr DWORD kPathCapacity = 32768;  // the longest path Windows knows, in UTF-16 units
constexpr SHORT kKeyDownBit = static_cast<SHORT>(0x8000);
constexpr wchar_t kFirstPrintable = 0x20;
constexpr wchar_t kDeleteCharacter = 0x7F;
constexpr wchar_t kLastLatin1 = 0xFF;
// DPI_AWARENESS_CONTEXT_UNAWARE and DPI_HOSTING_BEHAVIOR_MIXED, from the
// system's headers; the calls are looked up because older systems lack them.
const HANDLE kDpiUnaware = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
constexpr int kDpiHostingMixed = 1;

std::wstring wideFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    // Text that is not UTF-8 is taken as Latin-1, the toolkit's key characters.
    const UINT codePage = size > 0 ? CP_UTF8 : 28591;
    const DWORD flags = size > 0 ? MB_ERR_INVALID_CHARS : 0;
    size = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(size, 0)), L'\0');
    if (size > 0) MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), size);
    return wide;
}

std::string utf8FromWide(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    narrow.pop_back();  // the terminator
    return narrow;
}

int modifierBits() {
    int bits = 0;
    if ((GetKeyState(VK_SHIFT) & kKeyDownBit) != 0) bits |= kShiftKey;
    if ((GetKeyState(VK_CONTROL) & kKeyDownBit) != 0) bits |= kControlKey;
    if ((GetKeyState(VK_MENU) & kKeyDownBit) != 0) bits |= kAltKey;
    if ((GetKeyState(VK_LWIN) & kKeyDownBit) != 0 || (GetKeyState(VK_RWIN) & kKeyDownBit) != 0) bits |= kSystemKey;
    return bits;
}

// The buttons of a mouse message's wParam.
int heldButtonBits(WPARAM state) {
    int bits = 0;
    if ((state & MK_LBUTTON) != 0) bits |= kLeftButton;
    if ((state & MK_RBUTTON) != 0) bits |= kRightButton;
    return bits;
}

bool namedKey(WPARAM virtualKeyCode, VirtualKey& key) {
    switch (virtualKeyCode) {
        case VK_BACK: key = VirtualKey::Backspace; return true;
        case VK_DELETE: key = VirtualKey::Delete; return true;
        case VK_LEFT: key = VirtualKey::Left; return true;
        case VK_RIGHT: key = VirtualKey::Right; return true;
        case VK_UP: key = VirtualKey::Up; return true;
        case VK_DOWN: key = VirtualKey::Down; return true;
        case VK_HOME: key = VirtualKey::Home; return true;
        case VK_END: key = VirtualKey::End; return true;
        case VK_RETURN: key = VirtualKey::Return; return true;
        case VK_ESCAPE: key = VirtualKey::Escape; return true;
        case VK_TAB: key = VirtualKey::Tab; return true;
        default: return false;
    }
}

// The module (the plug-in's DLL) that holds this code: its window class is
// registered for it, so that two plug-ins with this code do not share one.
HINSTANCE ownModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ownModule), &module);
    return module;
}

// Declares the windows made on this thread DPI-unaware while it lives, where
// the system knows the setting.
class DpiUnawareScope {
public:
    DpiUnawareScope() {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        if (user == nullptr) return;
        setContext_ = reinterpret_cast<SetContext>(
            reinterpret_cast<void*>(GetProcAddress(user, "SetThreadDpiAwarenessContext")));
        setHosting_ = reinterpret_cast<SetHosting>(
            reinterpret_cast<void*>(GetProcAddress(user, "SetThreadDpiHostingBehavior")));
        // A child of another awareness than its parent's needs mixed hosting.
        if (setHosting_ != nullptr) oldHosting_ = setHosting_(kDpiHostingMixed);
        if (setContext_ != nullptr) oldContext_ = setContext_(kDpiUnaware);
    }
    ~DpiUnawareScope() {
        if (setContext_ != nullptr && oldContext_ != nullptr) setContext_(oldContext_);
        if (setHosting_ != nullptr) setHosting_(oldHosting_);
    }
    DpiUnawareScope(const DpiUnawareScope&) = delete;
    DpiUnawareScope& operator=(const DpiUnawareScope&) = delete;

private:
    using SetContext = HANDLE(WINAPI*)(HANDLE);
    using SetHosting = int(WINAPI*)(int);
    SetContext setContext_ = nullptr;
    SetHosting setHosting_ = nullptr;
    HANDLE oldContext_ = nullptr;
    int oldHosting_ = 0;
};

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool registerWindowClass(HINSTANCE module) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(module, kWindowClassName, &existing) != 0) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = nullptr;  // the picture covers everything
    windowClass.lpszClassName = kWindowClassName;
    return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

class Win32Window : public PlatformWindow {
public:
    Win32Window(Win32Platform& layer, CFrame& frame) : layer_(layer), frame_(frame) {}
    ~Win32Window() override;

    bool open(HWND parent);
    HWND handle() const { return window_; }

    void present(const PixelImage& screen, const CRect& area) override;
    CPoint screenOrigin() const override;
    // The host's message loop delivers our messages; nothing waits here.
    void handleEvents() override {}
    void setKeyboardWanted(bool wanted) override;

    // The window's messages, from its first (WM_NCCREATE) to its last.
    void attach(HWND window) { window_ = window; }
    LRESULT receive(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void paint(HDC context, const PixelImage& screen, const CRect& area) const;
    // Input reaches the frame through here; a timer met meanwhile (a
    // dialog's own message loop) waits for the next.
    template <typename Input>
    void deliver(Input&& input) {
        ++busy_;
        layer_.lastActive_ = this;
        input();
        --busy_;
    }

    Win32Platform& layer_;
    CFrame& frame_;
    HWND window_ = nullptr;
    int busy_ = 0;
};

namespace {

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* creator = static_cast<Win32Window*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creator));
        creator->attach(window);
    }
    auto* owner = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return owner != nullptr ? owner->receive(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool Win32Window::open(HWND parent) {
    HINSTANCE module = ownModule();
    if (parent == nullptr || !IsWindow(parent) || !registerWindowClass(module)) return false;
    const CRect size = frame_.rect();
    DpiUnawareScope unaware;
    // window_ is set by the first message, inside CreateWindowExW.
    const HWND made = CreateWindowExW(0, kWindowClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                              0, size.width(), size.height(), parent, nullptr, module, this);
    if (made == nullptr) return false;
    SetTimer(window_, kIdleTimerId, kIdleTimerMilliseconds, nullptr);
    return true;
}

Win32Window::~Win32Window() {
    std::erase(layer_.windows_, this);
    if (layer_.lastActive_ == this) layer_.lastActive_ = nullptr;
    // The host may have destroyed its window, and ours with it, already.
    if (window_ != nullptr && IsWindow(window_)) {
        KillTimer(window_, kIdleTimerId);
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    // The system keeps a DLL's window classes after the DLL is unloaded; the
    // class goes with the last window, so that none outlives our code.
    if (layer_.windows_.empty()) UnregisterClassW(kWindowClassName, ownModule());
}

void Win32Window::paint(HDC context, const PixelImage& screen, const CRect& area) const {
    const CRect r = area.intersection(screen.bounds());
    if (r.isEmpty() || screen.width() <= 0 || screen.height() <= 0) return;
    // The header describes only the rows of the area, from its first row on:
    // with a source row of 0 no system can read the source rectangle upside
    // down (implementations differ on where a top-down picture's rows count from).
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = screen.width();
    info.bmiHeader.biHeight = -r.height();  // rows from the top, as the picture keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = kBitsPerPixel32;
    info.bmiHeader.biCompression = BI_RGB;  // 0x00RRGGBB words, the picture's own pixels
    SetDIBitsToDevice(context, r.left, r.top, static_cast<DWORD>(r.width()), static_cast<DWORD>(r.height()), r.left, 0,
                      0, static_cast<UINT>(r.height()), screen.row(r.top), &info, DIB_RGB_COLORS);
}

void Win32Window::present(const PixelImage& screen, const CRect& area) {
    if (window_ == nullptr || !IsWindow(window_)) return;
    HDC context = GetDC(window_);
    if (context == nullptr) return;
    paint(context, screen, area);
    ReleaseDC(window_, context);
}

CPoint Win32Window::screenOrigin() const {
    POINT origin{0, 0};
    if (window_ != nullptr) ClientToScreen(window_, &origin);
    return {static_cast<int>(origin.x), static_cast<int>(origin.y)};
}

void Win32Window::setKeyboardWanted(bool wanted) {
    if (window_ == nullptr) return;
    if (wanted) {
        SetFocus(window_);
    } else if (GetFocus() == window_) {
        // The host's window takes the keys again.
        SetFocus(GetParent(window_));
    }
}

LRESULT Win32Window::receive(UINT message, WPARAM wParam, LPARAM lParam) {
    const CPoint where{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC context = BeginPaint(window_, &ps);
            if (context != nullptr) {
                paint(context, frame_.screenImage(),
                      CRect{static_cast<int>(ps.rcPaint.left), static_cast<int>(ps.rcPaint.top),
                            static_cast<int>(ps.rcPaint.right), static_cast<int>(ps.rcPaint.bottom)});
            }
            EndPaint(window_, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: {
            const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
            // A drag that leaves the window still reaches it.
            SetCapture(window_);
            deliver([&] { frame_.onMouseDown(where, (left ? kLeftButton : kRightButton) | modifierBits()); });
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            const bool left = message == WM_LBUTTONUP;
            if ((wParam & (MK_LBUTTON | MK_RBUTTON)) == 0 && GetCapture() == window_) ReleaseCapture();
            deliver([&] { frame_.onMouseUp(where, (left ? kLeftButton : kRightButton) | modifierBits()); });
            return 0;
        }
        case WM_MOUSEMOVE:
            deliver([&] { frame_.onMouseMoved(where, heldButtonBits(wParam) | modifierBits()); });
            return 0;
        case WM_GETDLGCODE:
            // Hosts that run their windows as dialogs would take Tab, Return and
            // the arrows for themselves.
            return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
        case WM_KEYDOWN: {
            VirtualKey key = VirtualKey::Character;
            if (!namedKey(wParam, key)) break;  // characters come as WM_CHAR
            deliver([&] { frame_.onKeyDown({key, 0, modifierBits()}); });
            return 0;
        }
        case WM_CHAR: {
            const auto character = static_cast<wchar_t>(wParam);
            // Control characters came as named keys already; the toolkit's text is Latin-1.
            if (character < kFirstPrintable || character == kDeleteCharacter || character > kLastLatin1) return 0;
            deliver([&] {
                frame_.onKeyDown({VirtualKey::Character, static_cast<unsigned char>(character), modifierBits()});
            });
            return 0;
        }
        case WM_TIMER:
            if (wParam != kIdleTimerId) break;
            if (busy_ == 0 && !layer_.inModalDialog()) {
                ++busy_;
                frame_.onTimer();
                --busy_;
            }
            return 0;
        case WM_DESTROY:
            KillTimer(window_, kIdleTimerId);
            return 0;
        case WM_NCDESTROY:
        {
            // The last message: the host destroyed its window and ours with it,
            // or we did.
            HWND gone = window_;
            SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
            window_ = nullptr;
            return DefWindowProcW(gone, message, wParam, lParam);
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

Win32Platform::~Win32Platform() = default;

Win32Platform& Win32Platform::shared() {
    static Win32Platform layer;
    return layer;
}

std::unique_ptr<PlatformWindow> Win32Platform::openWindow(CFrame& frame, void* parentWindow) {
    auto window = std::make_unique<Win32Window>(*this, frame);
    windows_.push_back(window.get());
    if (!window->open(static_cast<HWND>(parentWindow))) return nullptr;
    lastActive_ = window.get();
    return window;
}

uint32_t Win32Platform::tickCount() { return GetTickCount(); }

CPoint Win32Platform::cursorScreenPosition() {
    POINT where{};
    GetCursorPos(&where);
    return {static_cast<int>(where.x), static_cast<int>(where.y)};
}

int Win32Platform::mouseButtons() {
    // The asynchronous state reports the physical buttons; a left-handed
    // mouse swaps them.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    const bool primary = (GetAsyncKeyState(swapped ? VK_RBUTTON : VK_LBUTTON) & kKeyDownBit) != 0;
    const bool secondary = (GetAsyncKeyState(swapped ? VK_LBUTTON : VK_RBUTTON) & kKeyDownBit) != 0;
    return (primary ? kLeftButton : 0) | (secondary ? kRightButton : 0) | modifierBits();
}

void* Win32Platform::ownerWindow() const {
    Win32Window* window = lastActive_ != nullptr ? lastActive_ : (windows_.empty() ? nullptr : windows_.back());
    if (window == nullptr || window->handle() == nullptr) return nullptr;
    // The host's top-level window: it stays disabled while the box is up.
    return GetAncestor(window->handle(), GA_ROOT);
}

bool Win32Platform::confirm(std::string_view text, std::string_view caption) {
    const std::wstring wideText = wideFromUtf8(text);
    const std::wstring wideCaption = wideFromUtf8(caption);
    ++modalDepth_;
    const int answer = MessageBoxW(static_cast<HWND>(ownerWindow()), wideText.c_str(), wideCaption.c_str(),
                                   MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON1);
    --modalDepth_;
    return answer == IDOK;
}

FileSelectResult Win32Platform::selectFile(const FileSelectRequest& request) {
    const bool save = request.command == FileSelectCommand::Save;
    // "Name (*.ext)" NUL "*.ext" NUL ... "All files" NUL "*.*" NUL NUL.
    std::wstring filter;
    for (const FileType& type : request.types) {
        const std::wstring pattern = L"*." + wideFromUtf8(type.extension);
        filter += wideFromUtf8(type.name) + L" (" + pattern + L")";
        filter.push_back(L'\0');
        filter += pattern;
        filter.push_back(L'\0');
    }
    filter += L"All files (*.*)";
    filter.push_back(L'\0');
    filter += L"*.*";
    filter.push_back(L'\0');

    std::wstring buffer(kPathCapacity, L'\0');
    if (save) {
        const std::wstring proposed = wideFromUtf8(proposedFileName(request.initialFileName));
        std::copy_n(proposed.begin(), std::min<size_t>(proposed.size(), kPathCapacity - 1), buffer.begin());
    }
    const std::wstring title = wideFromUtf8(request.title);
    const std::wstring extension = request.types.empty() ? std::wstring() : wideFromUtf8(request.types.front().extension);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = static_cast<HWND>(ownerWindow());
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = kPathCapacity;
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // The host's working folder stays where it was.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    ++modalDepth_;
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    --modalDepth_;
    if (chosen == 0) {
        // No error: the user cancelled. An error: the dialog could not be shown.
        return {CommDlgExtendedError() == 0 ? FileSelectStatus::Cancelled : FileSelectStatus::Unavailable, {}};
    }
    return {FileSelectStatus::Chosen, utf8FromWide(buffer.c_str())};
}

}  // namespace vortan
