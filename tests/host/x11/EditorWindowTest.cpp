// The plug-in's editor in a real X11 window: a stand-in host makes a
// top-level window, opens the editor of the built vortan.so inside it, and
// xdotool clicks the program menu and chooses a program, drags a knob, picks
// an LFO shape, steps the program, opens a help page and toggles MIDI learn,
// as a user would.
// Run under xvfb-run; skipped without a display or without xdotool.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/PluginHost.h"

// After the test helpers: Xlib defines macros such as None.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace vortan::test {
namespace {

constexpr int kIdleMilliseconds = 10;
constexpr auto kSettleTime = std::chrono::milliseconds(300);
constexpr auto kChoiceTimeout = std::chrono::seconds(5);
constexpr int kProgramMenuX = 450;  // the left part of the program strip
constexpr int kProgramMenuY = 554;
constexpr int kPopupProbeX = 410;   // inside the program menu's popup, which opens above the strip
constexpr int kPopupProbeY = 450;
constexpr int kChosenProgram = 164;  // the sixth bank's fifth entry
// The graph of "Env 1 Attack" (parameter 0, its MIDI assignment parameter 4).
constexpr int kAttackGraphX = 33;
constexpr int kAttackGraphY = 78;
constexpr int32 kAttack = 0;
constexpr int32 kAttackMidi = 4;
constexpr int kDragSteps = 12;
constexpr int kDragStepPixels = 6;
constexpr float kModWheelFull = 1.0f / 15;  // "100% Mod. Wheel", entry 1 of 16
// The shape bar of L.F.O. 1 (parameter 20, choices 0 to 4); its popup opens
// below the bar, "Ramp" (choice 2) being the third entry.
constexpr int32 kLfo1Waveform = 20;
constexpr int kShapeBarX = 190;
constexpr int kShapeBarY = 305;
constexpr int kRampEntryX = 170;
constexpr int kRampEntryY = 371;
constexpr float kRamp = 2.0f / 4;
constexpr int kUpArrowX = 512;  // the program up arrow
constexpr int kUpArrowY = 593;
constexpr int kMixerTitleX = 797;  // its page covers 50, 200 to 732, 486
constexpr int kMixerTitleY = 268;
constexpr int kPageProbeX = 400;
constexpr int kPageProbeY = 330;
constexpr int kLearnButtonX = 330;  // "MIDI Cont.3", its rim at 277, 582
constexpr int kLearnButtonY = 595;
constexpr int kLearnRimX = 277;
constexpr int kLearnRimY = 582;

// Runs program with arguments (no shell) and waits; true when it exits with 0.
bool run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0') GTEST_SKIP() << "no X display";
        if (!run({"xdotool", "version"})) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_NE(std::getenv("VORTAN_PLUGIN"), nullptr) << "VORTAN_PLUGIN must name the built vortan.so";
        ASSERT_NE(library.entry(), nullptr) << dlerror();
        display = XOpenDisplay(nullptr);
        if (display == nullptr) GTEST_SKIP() << "cannot open the X display";
        effect = library.entry()(HostRecorder::callback);
        ASSERT_NE(effect, nullptr);
        dispatch(effOpen);
    }
    void TearDown() override {
        if (effect != nullptr) dispatch(effClose);
        if (display == nullptr) return;
        if (hostWindow != 0) XDestroyWindow(display, hostWindow);
        XCloseDisplay(display);
    }

    intptr dispatch(int32 opcode, int32 index = 0, intptr value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    }
    // Idles the editor as a host's timer does, until done() or the time is up.
    template <typename Done>
    void idleUntil(std::chrono::milliseconds limit, Done done) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMilliseconds));
        }
    }
    void idleFor(std::chrono::milliseconds time) {
        idleUntil(time, [] { return false; });
    }
    std::vector<Window> children() {
        Window root = 0, up = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        XSync(display, False);
        XQueryTree(display, hostWindow, &root, &up, &list, &count);
        std::vector<Window> result(list, list + count);
        if (list != nullptr) XFree(list);
        return result;
    }
    unsigned long pixel(Window window, int x, int y) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0;
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return value;
    }

    // A host window at the screen's origin, so that screen and window
    // coordinates agree (Xvfb has no window manager), with the editor open in it.
    Window openEditor() {
        ERect* rect = nullptr;
        if (dispatch(effEditGetRect, 0, 0, &rect) != 1 || rect == nullptr) return 0;
        hostWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                         static_cast<unsigned>(rect->right - rect->left),
                                         static_cast<unsigned>(rect->bottom - rect->top), 0, 0, 0);
        XMapWindow(display, hostWindow);
        XSync(display, False);
        if (dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(hostWindow))) != 1) return 0;
        idleFor(kSettleTime);
        const std::vector<Window> embedded = children();
        return embedded.size() == 1 ? embedded[0] : 0;
    }
    float parameterValue(int32 index) { return effect->getParameter(effect, index); }

    static inline LoadedPlugin library;
    AEffect* effect = nullptr;
    Display* display = nullptr;
    Window hostWindow = 0;
};

TEST_F(EditorWindow, ProgramChosenFromTheMenuWithTheMouseAndKeyboard) {
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    // At the screen's origin, so that screen and window coordinates agree (Xvfb has no window manager).
    hostWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display, hostWindow);
    XSync(display, False);

    ASSERT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(hostWindow))), 1);
    idleFor(kSettleTime);
    const std::vector<Window> embedded = children();
    ASSERT_EQ(embedded.size(), 1u) << "the editor's window lies inside the host's";
    const Window editorWindow = embedded[0];
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, editorWindow, &attributes);
    EXPECT_EQ(attributes.width, width);
    EXPECT_EQ(attributes.height, height);
    EXPECT_EQ(attributes.map_state, IsViewable);
    ASSERT_EQ(dispatch(effGetProgram), 0);

    const unsigned long beforeMenu = pixel(editorWindow, kPopupProbeX, kPopupProbeY);
    ASSERT_TRUE(run({"xdotool", "mousemove", "--sync", std::to_string(kProgramMenuX), std::to_string(kProgramMenuY),
                     "click", "1"}));
    idleUntil(kSettleTime, [&] { return pixel(editorWindow, kPopupProbeX, kPopupProbeY) != beforeMenu; });
    EXPECT_NE(pixel(editorWindow, kPopupProbeX, kPopupProbeY), beforeMenu) << "the program menu pops up";

    // Down to the sixth bank, into its submenu, down to the fifth entry.
    std::vector<std::string> keys = {"xdotool", "key", "--window", std::to_string(editorWindow)};
    for (int i = 0; i < 6; ++i) keys.push_back("Down");
    keys.push_back("Right");
    for (int i = 0; i < 4; ++i) keys.push_back("Down");
    keys.push_back("Return");
    ASSERT_TRUE(run(keys));
    idleUntil(kChoiceTimeout, [&] { return dispatch(effGetProgram) == kChosenProgram; });
    EXPECT_EQ(dispatch(effGetProgram), kChosenProgram);

    dispatch(effEditClose);
    EXPECT_TRUE(children().empty()) << "closing removes the editor's window";
}

TEST_F(EditorWindow, KnobDraggedAndAssignedToTheModWheelWithTheMouse) {
    const Window editorWindow = openEditor();
    ASSERT_NE(editorWindow, 0u);
    effect->setParameter(effect, kAttack, 0.3f);
    effect->setParameter(effect, kAttackMidi, 0.0f);
    idleFor(kSettleTime);

    // A sideways drag, the host idling between the movements.
    ASSERT_TRUE(run({"xdotool", "mousemove", "--sync", std::to_string(kAttackGraphX), std::to_string(kAttackGraphY),
                     "mousedown", "1"}));
    idleFor(kSettleTime);
    for (int i = 1; i <= kDragSteps; ++i) {
        ASSERT_TRUE(run({"xdotool", "mousemove", "--sync", std::to_string(kAttackGraphX + i * kDragStepPixels),
                         std::to_string(kAttackGraphY + i)}));
        idleFor(std::chrono::milliseconds(30));
    }
    ASSERT_TRUE(run({"xdotool", "mouseup", "1"}));
    idleFor(kSettleTime);
    const float dragged = parameterValue(kAttack);
    EXPECT_GT(dragged, 0.3f + 0.02f) << "dragging right raised Env 1 Attack";
    EXPECT_LT(dragged, 0.5f);

    // A right click on the same graph opens the MIDI menu; the second entry
    // is "100% Mod. Wheel".
    ASSERT_TRUE(run({"xdotool", "mousemove", "--sync", std::to_string(kAttackGraphX), std::to_string(kAttackGraphY),
                     "click", "3"}));
    idleFor(kSettleTime);
    ASSERT_TRUE(run({"xdotool", "key", "--window", std::to_string(editorWindow), "Down", "Down", "Return"}));
    idleUntil(kChoiceTimeout, [&] { return parameterValue(kAttackMidi) != 0.0f; });
    EXPECT_FLOAT_EQ(parameterValue(kAttackMidi), kModWheelFull);
    EXPECT_EQ(parameterValue(kAttack), dragged) << "the menu leaves the value alone";
    dispatch(effEditClose);
}

TEST_F(EditorWindow, ShapeChosenProgramSteppedHelpPageShownAndLearningToggledWithTheMouse) {
    const Window editorWindow = openEditor();
    ASSERT_NE(editorWindow, 0u);
    effect->setParameter(effect, kLfo1Waveform, 0.0f);
    idleFor(kSettleTime);
    const auto clickAt = [&](int x, int y) {
        ASSERT_TRUE(run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}));
    };

    clickAt(kShapeBarX, kShapeBarY);
    idleFor(kSettleTime);
    clickAt(kRampEntryX, kRampEntryY);
    idleUntil(kChoiceTimeout, [&] { return parameterValue(kLfo1Waveform) != 0.0f; });
    EXPECT_FLOAT_EQ(parameterValue(kLfo1Waveform), kRamp) << "\"Ramp\" chosen from the shape menu";

    // The shape change marked the program edited; the arrow asks first.
    ASSERT_EQ(dispatch(effGetProgram), 0);
    effect->dispatcher(effect, effSetProgram, 0, 0, nullptr, 0.0f);
    idleFor(kSettleTime);
    clickAt(kUpArrowX, kUpArrowY);
    idleUntil(kChoiceTimeout, [&] { return dispatch(effGetProgram) == 1; });
    EXPECT_EQ(dispatch(effGetProgram), 1) << "the up arrow steps to A2";

    const unsigned long panel = pixel(editorWindow, kPageProbeX, kPageProbeY);
    clickAt(kMixerTitleX, kMixerTitleY);
    idleUntil(kSettleTime, [&] { return pixel(editorWindow, kPageProbeX, kPageProbeY) != panel; });
    EXPECT_NE(pixel(editorWindow, kPageProbeX, kPageProbeY), panel) << "the Mixer page shows";
    clickAt(kPageProbeX, kPageProbeY);
    idleUntil(kSettleTime, [&] { return pixel(editorWindow, kPageProbeX, kPageProbeY) == panel; });
    EXPECT_EQ(pixel(editorWindow, kPageProbeX, kPageProbeY), panel) << "a click on the page hides it";

    // A MIDI learn button lights its rim while it learns and not after a second click.
    const unsigned long rim = pixel(editorWindow, kLearnRimX, kLearnRimY);
    clickAt(kLearnButtonX, kLearnButtonY);
    idleUntil(kSettleTime, [&] { return pixel(editorWindow, kLearnRimX, kLearnRimY) != rim; });
    EXPECT_NE(pixel(editorWindow, kLearnRimX, kLearnRimY), rim) << "learning shows";
    // The pointer is there already (a synced move to where it is would wait).
    ASSERT_TRUE(run({"xdotool", "click", "1"}));
    idleUntil(kSettleTime, [&] { return pixel(editorWindow, kLearnRimX, kLearnRimY) == rim; });
    EXPECT_EQ(pixel(editorWindow, kLearnRimX, kLearnRimY), rim) << "a second click cancels";
    dispatch(effEditClose);
}

}  // namespace
}  // namespace vortan::test
