// The check host's system layer on Windows: the library, APPDATA, and the
// editor inside a host-like window driven with real mouse input.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/hostcheck/CheckPlatform.h"

#include <windows.h>

namespace vortan::check {
namespace {

// Drives the plug-in's editor inside a real top-level window and compares what the screen shows
// with the picture the plug-in writes itself. Input goes through the system's queue, so it takes
// effect only when pump then dispatches messages on this thread; each click or drag is therefore
// followed by pumping before a result is read. capture and readPluginPng bring both pictures to
// the same form, 0x00RRGGBB words from the top row down, so showsFramePicture can compare them
// word by word. checkEditor runs the steps in order, each building on the state the one before
// left.
constexpr wchar_t kHostClassName[] = L"VortanCheckHost";
constexpr wchar_t kEditorClassName[] = L"VortanEditorWindow";
constexpr DWORD kIdleMilliseconds = 20;
constexpr DWORD kSettleMilliseconds = 600;
constexpr DWORD kStepMilliseconds = 300;
constexpr int kBmpHeaderSize = 54;
// The program strip: a click on its left part opens the menu of all programs,
// the next opens its submenu "Bank B Programs 1 -> 32", the third chooses
// B4 from it.
constexpr POINT kProgramStrip{430, 554};
constexpr POINT kBankBSubmenu{470, 474};
constexpr POINT kFourthEntry{650, 135};
// Program numbers count from 0: the bank's first entry is 128, so its fourth is 128 + 3 = 131.
constexpr intptr_t kChosenProgram = 131;
// Envelope 1's attack tile, dragged sideways to the right: the value grows.
constexpr POINT kAttackTile{20, 78};
// Split over kDragSteps moves, this is 40 / 8 = 5 pixels a move.
constexpr int kDragDistance = 40;
constexpr int kDragSteps = 8;
constexpr int32_t kAttackParameter = 0;

std::wstring wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    // The length -1 makes size count the terminator, so "ab" gives 3 and pop_back below leaves 2
    // characters. When the conversion fails, size is 0; the one placeholder character is popped
    // instead and the result is empty.
    std::wstring out(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    out.pop_back();
    return out;
}

intptr_t VORTAN_VST_CALL editorHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    // Only the version query gets a real answer; other requests from the plug-in get 0.
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

// Runs the host's message loop for a while, idling the editor as hosts do
// (or, with idling false, as hosts do that never idle it).
void pump(vst::AEffect* effect, DWORD milliseconds, bool idling = true) {
    const DWORD start = GetTickCount();
    DWORD lastIdle = 0;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        // A null window handle fetches messages for any window of this thread, so the editor's
        // child window and its timers are served as well as the host's window.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (idling && GetTickCount() - lastIdle >= kIdleMilliseconds) {
            effect->dispatcher(effect, vst::effEditIdle, 0, 0, nullptr, 0.0f);
            lastIdle = GetTickCount();
        }
        Sleep(1);
    }
}

// A press and release of the left button at point of window, through the
// system's input queue as a user's mouse would make them.
void click(HWND window, POINT point) {
    // The points are relative to the editor's client area, while SetCursorPos wants screen
    // coordinates. The point is a copy, so the caller's constant is untouched.
    ClientToScreen(window, &point);
    SetCursorPos(point.x, point.y);
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Sending both events in one call keeps other input from slipping in between press and
    // release. They are only queued here; the caller must pump before looking for an effect.
    SendInput(2, inputs, sizeof(INPUT));
}

void mouseButton(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(INPUT));
}

// A drag with the left button, step by step, the host idling in between.
void drag(vst::AEffect* effect, HWND window, POINT from, int dx) {
    ClientToScreen(window, &from);
    SetCursorPos(from.x, from.y);
    mouseButton(MOUSEEVENTF_LEFTDOWN);
    // Lets the editor handle the press at the starting point before the cursor moves away from it.
    pump(effect, kIdleMilliseconds * 3);
    for (int i = 1; i <= kDragSteps; ++i) {
        // Each position is computed from the start and not from the last step, so rounding does
        // not add up and the last step lands exactly on dx. With dx 40 the offsets are 5, 10 and
        // so on up to 40.
        SetCursorPos(from.x + dx * i / kDragSteps, from.y);
        pump(effect, kIdleMilliseconds * 3);
    }
    mouseButton(MOUSEEVENTF_LEFTUP);
    pump(effect, kStepMilliseconds);
}

bool writeShot(HWND window, int width, int height, const std::string& path) {
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // rows from the bottom, as BMP files keep them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // GDI may batch drawing calls, so the copy has to be finished before the bitmap's memory is
    // read directly.
    GdiFlush();
    // Rows of a 24-bit bitmap are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and
    // takes 16.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(stride * height);
    unsigned char header[kBmpHeaderSize] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        // BMP fields are little-endian, so the lowest byte goes first whatever the position's
        // alignment.
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    // The file header takes 14 bytes: the total size at 2 and the offset of the pixels at 10. The
    // 40-byte info header follows, with width, height, one plane, 24 bits and the size of the
    // pixel data. Fields not written stay zero, which for the compression field means
    // uncompressed.
    put32(2, kBmpHeaderSize + dataSize);
    put32(10, kBmpHeaderSize);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    header[26] = 1;
    header[28] = 24;
    put32(34, dataSize);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), kBmpHeaderSize);
    out.write(static_cast<const char*>(bits), dataSize);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return static_cast<bool>(out);
}

// The window's pixels as 0x00RRGGBB words, rows from the top.
std::vector<uint32_t> capture(HWND window, int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for rows from the top, the order readPluginPng returns. At 32 bits a
    // pixel the rows need no padding, so the words can be copied as one run.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const uint32_t*>(bits);
    // The top byte carries no colour in this format and may hold anything, so it is cleared before
    // the comparison.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = words[i] & 0xFFFFFFu;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return pixels;
}

// The pixels of a PNG file as the plug-in writes them: 8-bit RGB, no filter,
// stored deflate blocks. Empty for anything else.
std::vector<uint32_t> readPluginPng(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // PNG numbers are big-endian. This reads four bytes without a bounds check of its own; the
    // chunk loop's conditions provide it.
    auto u32 = [&](size_t at) {
        return (uint32_t{file[at]} << 24) | (uint32_t{file[at + 1]} << 16) | (uint32_t{file[at + 2]} << 8) | file[at + 3];
    };
    std::vector<unsigned char> zlib;
    width = height = 0;
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte checksum, hence the 12 bytes on top of length; the checksum is not verified.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = u32(at);
        const std::string type(file.begin() + static_cast<long>(at + 4), file.begin() + static_cast<long>(at + 8));
        if (at + 12 + length > file.size()) return {};
        if (type == "IHDR") width = static_cast<int>(u32(at + 8)), height = static_cast<int>(u32(at + 12));
        // The compressed stream may be split over several IDAT chunks, so their data is joined
        // before it is decoded.
        if (type == "IDAT") zlib.insert(zlib.end(), file.begin() + static_cast<long>(at + 8), file.begin() + static_cast<long>(at + 8 + length));
        at += 12 + length;
    }
    std::vector<unsigned char> raw;
    // Skips the two-byte zlib header. A stored block has 5 bytes before its data: the flags, a
    // little-endian length and that length's complement, which is not checked.
    for (size_t at = 2; at + 5 <= zlib.size();) {
        const bool last = (zlib[at] & 1) != 0;
        if ((zlib[at] & 6) != 0) return {};  // not a stored block
        const size_t length = zlib[at + 1] | (zlib[at + 2] << 8);
        raw.insert(raw.end(), zlib.begin() + static_cast<long>(at + 5), zlib.begin() + static_cast<long>(at + 5 + length));
        at += 5 + length;
        if (last) break;
    }
    // Each row begins with a filter byte, so a width of 2 takes 1 + 3 * 2 = 7 bytes. The + 1 below
    // steps over that byte.
    const size_t rowBytes = 1 + 3 * static_cast<size_t>(width);
    if (width <= 0 || raw.size() < rowBytes * static_cast<size_t>(height)) return {};
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = raw.data() + rowBytes * static_cast<size_t>(y) + 1;
        for (int x = 0; x < width; ++x)
            pixels.push_back((uint32_t{row[3 * x]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x + 2]);
    }
    return pixels;
}

bool expect(bool condition, const char* what) {
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what);
    // Flushed at once, so the results so far are visible even if a later step crashes or hangs.
    std::fflush(stdout);
    return condition;
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) {
    // When loading fails, both members stay null; entry() then gives null and the destructor has
    // nothing to free.
    HMODULE module = LoadLibraryW(wide(path).c_str());
    library_ = module;
    if (module != nullptr)
        entry_ = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")));
}

PluginLibrary::~PluginLibrary() {
    if (library_ != nullptr) FreeLibrary(static_cast<HMODULE>(library_));
}

void setAppData(const std::string& folder) {
    // The C library's wide environment, which the plug-in reads.
    _wputenv_s(L"APPDATA", wide(folder).c_str());
}

// What the window shows equals the frame's own picture, which the plug-in
// writes as a PNG file (the same picture an offscreen editor gives).
bool showsFramePicture(vst::AEffect* effect, HWND editor, int width, int height, const std::string& pngPath) {
    // The screen is read first and no messages are pumped before the snapshot request, so this
    // function does not idle the editor between the two pictures.
    const std::vector<uint32_t> shown = capture(editor, width, height);
    constexpr intptr_t kSnapshotRequest = 16;
    const int32_t uniqueId = vst::fourCharacters('T', 'R', 'V', 'X');
    if (effect->dispatcher(effect, vst::effVendorSpecific, uniqueId, kSnapshotRequest, const_cast<char*>(pngPath.c_str()), 0.0f) != 1)
        return false;
    int pngWidth = 0, pngHeight = 0;
    const std::vector<uint32_t> picture = readPluginPng(pngPath, pngWidth, pngHeight);
    // The sizes must agree before the loop indexes both vectors. An unreadable PNG gives an empty
    // picture and fails here too.
    if (pngWidth != width || pngHeight != height || picture.size() != shown.size()) return false;
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) differing += shown[i] != picture[i];
    std::printf("%zu of %zu pixels differ from the frame's picture\n", differing, shown.size());
    return differing == 0;
}

int checkEditor(PluginLibrary& library, const std::string& folder, const std::string& shotPath) {
    std::filesystem::create_directories(folder);
    // The caller must already have found that entry() is not null.
    vst::AEffect* effect = library.entry()(editorHost);
    if (effect == nullptr) return 1;
    effect->dispatcher(effect, vst::effOpen, 0, 0, nullptr, 0.0f);
    bool ok = expect((effect->flags & vst::effFlagsHasEditor) != 0, "the plug-in has an editor");
    vst::ERect* rect = nullptr;
    effect->dispatcher(effect, vst::effEditGetRect, 0, 0, &rect, 0.0f);
    ok &= expect(rect != nullptr, "the editor tells its size");
    if (!ok) return 1;
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;

    WNDCLASSEXW hostClass{};
    hostClass.cbSize = sizeof hostClass;
    hostClass.lpfnWndProc = DefWindowProcW;
    hostClass.hInstance = GetModuleHandleW(nullptr);
    hostClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    hostClass.lpszClassName = kHostClassName;
    RegisterClassExW(&hostClass);
    RECT frame{0, 0, width, height};
    // Grows the rectangle from the wanted client area to the whole window. Its left and top become
    // negative, so the outer size is a difference and not just right and bottom.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND host = CreateWindowExW(0, kHostClassName, L"Vortan check host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ok &= expect(host != nullptr, "the host window opens");
    if (!ok) return 1;
    ShowWindow(host, SW_SHOW);
    // The clicks are real input and go to whatever window lies under the cursor, so the host has
    // to be in front.
    SetForegroundWindow(host);
    pump(effect, kStepMilliseconds);

    ok &= expect(effect->dispatcher(effect, vst::effEditOpen, 0, 0, host, 0.0f) == 1, "effEditOpen succeeds");
    pump(effect, kSettleMilliseconds);
    HWND editor = FindWindowExW(host, nullptr, kEditorClassName, nullptr);
    ok &= expect(editor != nullptr, "the editor is a child window of the host's window");
    if (editor != nullptr) {
        RECT client{};
        GetClientRect(editor, &client);
        ok &= expect(client.right == width && client.bottom == height, "the child window has the editor's size");
        if (!shotPath.empty()) ok &= expect(writeShot(editor, width, height, shotPath), "the screenshot is written");
        ok &= expect(showsFramePicture(effect, editor, width, height, folder + "/frame.png"),
                     "the window shows the frame's picture");

        const intptr_t before = effect->dispatcher(effect, vst::effGetProgram, 0, 0, nullptr, 0.0f);
        click(editor, kProgramStrip);
        pump(effect, kStepMilliseconds);
        click(editor, kBankBSubmenu);
        pump(effect, kStepMilliseconds);
        // Replaces a four-character extension: "shot.bmp" gives "shot-menu.bmp". The result is not
        // checked, as this picture is only for a person to look at.
        if (!shotPath.empty()) writeShot(editor, width, height, shotPath.substr(0, shotPath.size() - 4) + "-menu.bmp");
        // The menus are drawn over part of the window only.
        ok &= expect(showsFramePicture(effect, editor, width, height, folder + "/frame-menu.png"),
                     "with the menus open the window shows the frame's picture");
        click(editor, kFourthEntry);
        pump(effect, kStepMilliseconds);
        // The choice has been pumped through by now. The number read before the clicks is only
        // printed; the check is on the final program.
        const intptr_t after = effect->dispatcher(effect, vst::effGetProgram, 0, 0, nullptr, 0.0f);
        std::printf("program before the clicks %d, after %d\n", static_cast<int>(before), static_cast<int>(after));
        ok &= expect(after == kChosenProgram, "clicks on the program strip and its menus choose program B4");

        // A knob follows the mouse while the button is held (the drag polls
        // the cursor and the buttons from the system).
        const float attackBefore = effect->getParameter(effect, kAttackParameter);
        drag(effect, editor, kAttackTile, kDragDistance);
        const float attackAfter = effect->getParameter(effect, kAttackParameter);
        std::printf("attack before the drag %g, after %g\n", attackBefore, attackAfter);
        ok &= expect(attackAfter > attackBefore, "dragging a knob to the right raises its value");

        // The host switches back and never idles the editor: the window's own
        // timer shows the change.
        effect->dispatcher(effect, vst::effSetProgram, 0, 0, nullptr, 0.0f);
        // With idling off the loop still dispatches messages, timer messages among them, so a
        // repaint cannot come from effEditIdle.
        pump(effect, kStepMilliseconds, false);
        ok &= expect(showsFramePicture(effect, editor, width, height, folder + "/frame-timer.png"),
                     "without idle calls the window's timer shows a program change");
    }
    effect->dispatcher(effect, vst::effEditClose, 0, 0, nullptr, 0.0f);
    // Checked before DestroyWindow below, which would take any remaining child window with it and
    // hide a failure.
    ok &= expect(FindWindowExW(host, nullptr, kEditorClassName, nullptr) == nullptr, "effEditClose removes the child window");
    effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
    DestroyWindow(host);
    return ok ? 0 : 1;
}

}  // namespace vortan::check
