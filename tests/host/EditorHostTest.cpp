// The editor as a host sees it through the plug-in's interface: its size,
// opening offscreen with a null parent, the private requests that script it,
// and many open and close cycles in one process.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/ParameterIndex.h"
#include "host/PluginHost.h"

namespace vortan::test {
namespace {

// The plug-in's private requests (index: the unique ID), as core/TarvexVst.h lists them.
constexpr int32 kPrivate = 0x54525658;
constexpr intptr kPress = 10;
constexpr intptr kRelease = 12;
constexpr intptr kType = 13;
constexpr intptr kKey = 14;
constexpr intptr kAnswer = 15;
constexpr intptr kSnapshot = 16;
struct PointerInput {
    int32_t x, y, buttons;
};
constexpr PointerInput kProgramMenu{450, 554, 1};
constexpr PointerInput kNameField{575, 554, 1};

class EditorHost : public PluginTest {
protected:
    intptr request(intptr number, const void* data = nullptr, float opt = 0.0f) {
        return dispatch(effVendorSpecific, kPrivate, number, const_cast<void*>(data), opt);
    }
    bool click(const PointerInput& at) {
        const bool pressed = request(kPress, &at) == 1;
        const bool released = request(kRelease, &at) == 1;
        dispatch(effEditIdle);
        return pressed && released;
    }
    bool key(const char* name) { return request(kKey, name) == 1; }
    // The program menu, with the keyboard: the sixth bank, its fifth entry.
    void chooseProgram164() {
        ASSERT_TRUE(click(kProgramMenu));
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(key("Down"));
        ASSERT_TRUE(key("Right"));
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(key("Down"));
        ASSERT_TRUE(key("Return"));
        dispatch(effEditIdle);
    }
    ERect rect() {
        ERect* r = nullptr;
        EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &r), 1);
        return r != nullptr ? *r : ERect{};
    }
};

TEST_F(EditorHost, SizeIs945By650BeforeAndAfterOpening) {
    auto expectSize = [&](const char* when) {
        const ERect r = rect();
        EXPECT_EQ(r.top, 0) << when;
        EXPECT_EQ(r.left, 0) << when;
        EXPECT_EQ(r.bottom, 650) << when;
        EXPECT_EQ(r.right, 945) << when;
    };
    expectSize("before open");
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 1);
    dispatch(effEditIdle);
    expectSize("while open");
    dispatch(effEditClose);
    expectSize("after close");
}

TEST_F(EditorHost, ScriptedInputReachesOnlyAnOffscreenWindow) {
    const std::string path = ::testing::TempDir() + "editor-host.png";
    EXPECT_EQ(request(kPress, &kProgramMenu), 0) << "closed";
    EXPECT_EQ(request(kSnapshot, path.c_str()), 0) << "closed";
    dispatch(effEditIdle);  // a closed editor ignores idling

    ASSERT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 1);
    EXPECT_EQ(request(kPress, nullptr), 0);
    const PointerInput noButton{450, 554, 0};
    EXPECT_EQ(request(kPress, &noButton), 0);
    EXPECT_EQ(request(kKey, "NoSuchKey"), 0);
    EXPECT_EQ(request(17, &kProgramMenu), 0) << "not a request";
    EXPECT_EQ(dispatch(effVendorSpecific, 0, kPress, const_cast<PointerInput*>(&kProgramMenu)), 0) << "not ours";

    chooseProgram164();
    EXPECT_EQ(dispatch(effGetProgram), 164);

    ASSERT_TRUE(click(kNameField));
    EXPECT_EQ(request(kType, "via the host"), 1);
    EXPECT_TRUE(key("Return"));
    EXPECT_EQ(text(effGetProgramName), "via the host");

    ASSERT_EQ(request(kSnapshot, path.c_str()), 1);
    std::ifstream png(path, std::ios::binary);
    std::vector<unsigned char> head(24);
    png.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    ASSERT_TRUE(png.good());
    const std::vector<unsigned char> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::vector<unsigned char>(head.begin(), head.begin() + 8), signature);
    auto bigEndian = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    EXPECT_EQ(bigEndian(16), 945);
    EXPECT_EQ(bigEndian(20), 650);
    std::remove(path.c_str());
    dispatch(effEditClose);
}

// Hosts whose window keeps the keyboard forward keys with effEditKeyDown:
// index the character, value the interface's key number, opt the modifiers.
TEST_F(EditorHost, ForwardedKeysEditTheProgramName) {
    constexpr intptr kVirtualBack = 1, kVirtualReturn = 4, kVirtualSpace = 7, kVirtualF1 = 40;
    constexpr float kShift = 1.0f;
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 1);
    dispatch(effEditIdle);
    EXPECT_EQ(dispatch(effEditKeyDown, 'x', 0, nullptr, 0.0f), 0) << "no text field has the focus";

    ASSERT_TRUE(click(kNameField));
    EXPECT_EQ(request(kType, "abc"), 1);
    struct Key {
        int32 character;
        intptr virtualKey;
        float modifiers;
        intptr used;
    };
    const Key keys[] = {
        {0, kVirtualBack, 0.0f, 1},    // "ab"
        {0, kVirtualSpace, 0.0f, 1},   // "ab "
        {'Z', 0, kShift, 1},           // "ab Z"
        {0, kVirtualF1, 0.0f, 0},      // a key the editor has no use for
        {0, kVirtualReturn, 0.0f, 1},  // commits the name
    };
    for (const Key& k : keys)
        EXPECT_EQ(dispatch(effEditKeyDown, k.character, k.virtualKey, nullptr, k.modifiers), k.used)
            << "character " << k.character << ", key " << k.virtualKey;
    EXPECT_EQ(dispatch(effEditKeyUp, 0, kVirtualReturn, nullptr, 0.0f), 0);
    EXPECT_EQ(text(effGetProgramName), "ab Z");
    dispatch(effEditClose);
    EXPECT_EQ(dispatch(effEditKeyDown, 'x', 0, nullptr, 0.0f), 0) << "closed";
}

TEST_F(EditorHost, AnEditedProgramIsChangedOnlyAfterOk) {
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 1);
    effect->setParameter(effect, Param::Env1Attack, 0.35f);
    chooseProgram164();
    EXPECT_EQ(dispatch(effGetProgram), 0) << "no answer given: Cancel";
    EXPECT_EQ(request(kAnswer, nullptr, 1.0f), 1);
    chooseProgram164();
    EXPECT_EQ(dispatch(effGetProgram), 164);
    dispatch(effEditClose);
}

TEST_F(EditorHost, OpensAndClosesAHundredTimes) {
    // The sanitizer build's leak checker sees what any cycle leaves behind.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 1);
        dispatch(effEditIdle);
        if (i % 10 == 0) {
            ASSERT_TRUE(click(kProgramMenu));  // closed with the menu open
        }
        dispatch(effEditClose);
    }
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 1);
    chooseProgram164();
    EXPECT_EQ(dispatch(effGetProgram), 164) << "still works after many cycles";
    // A host that closes the plug-in with its editor open loses nothing either.
}

}  // namespace
}  // namespace vortan::test
