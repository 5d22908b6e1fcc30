// What a host gets back when it reopens a session or loads a preset: the
// chunk, parameter write-backs, glides after a switch, and damaged chunks.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "host/PluginHost.h"

namespace vortan::test {
namespace {

// Saves state from one plug-in instance, loads it into another and compares the two. State travels
// as a byte string from Instance::chunk to Instance::setChunk; the result is judged by program
// number, name, parameter values, a second chunk and rendered audio. Audio is compared sample for
// sample, so two instances must get the same sequence of rendered blocks and notes before and
// during the comparison. The instances come from the one library that the fixture keeps loaded,
// and they share the static HostRecorder.
constexpr int32 kParameters = 144;
constexpr int32 kBankChunk = 0;     // effGetChunk/effSetChunk index: the whole state
constexpr int32 kProgramChunk = 1;  // one program, as a preset

// One more instance of the plug-in, for the reopened session.
class Instance {
public:
    // The entry point may return null, so effOpen is sent only to a real effect. The other methods
    // use the pointer unchecked; the fixture asserts it for its own instance.
    explicit Instance(EntryPoint entry) : effect(entry(HostRecorder::callback)) {
        if (effect != nullptr) dispatch(effOpen);
    }
    ~Instance() {
        if (effect != nullptr) dispatch(effClose);
    }
    // A copy would hold the same effect, and both destructors would send effClose to it.
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    intptr dispatch(int32 opcode, int32 index = 0, intptr value = 0, void* ptr = nullptr, float opt = 0) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // The plug-in stores the address of its data in `data` and returns the size. The bytes are
    // copied into a string at once, by size and not up to a zero byte, so the result stays valid
    // whatever the plug-in does with its buffer next. No data gives an empty string.
    std::string chunk(int32 form) {
        void* data = nullptr;
        const intptr size = dispatch(effGetChunk, form, 0, &data);
        return size > 0 && data != nullptr ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : "";
    }
    // The size goes in the value argument and the bytes in the pointer, which the dispatcher takes
    // as non-const. The result is 1 for a chunk that was taken and 0 for one refused.
    intptr setChunk(int32 form, const std::string& bytes) {
        return dispatch(effSetChunk, form, static_cast<intptr>(bytes.size()), const_cast<char*>(bytes.data()));
    }
    // Reads the values of the current program, so callers must select the program they mean first.
    std::array<float, kParameters> parameters() {
        std::array<float, kParameters> values{};
        for (int32 i = 0; i < kParameters; ++i) values[static_cast<size_t>(i)] = effect->getParameter(effect, i);
        return values;
    }
    std::string programName() {
        char name[64] = {};
        dispatch(effGetProgramName, 0, 0, name);
        return name;
    }
    void midi(int status, int data1, int data2) { sendMidiEvent(effect, 0, status, data1, data2); }
    // frames of stereo, in blocks of 256, appended left and right alternately.
    std::vector<float> render(int frames) {
        // Whole blocks are rendered, so the length rounds up: 300 frames would take two blocks and
        // return 512 frames, or 1024 floats. With both channels in one vector, a single comparison
        // covers them.
        std::vector<float> out;
        std::vector<float> l(256), r(256);
        float* outputs[2] = {l.data(), r.data()};
        for (int done = 0; done < frames; done += 256) {
            effect->processReplacing(effect, nullptr, outputs, 256);
            for (size_t i = 0; i < 256; ++i) {
                out.push_back(l[i]);
                out.push_back(r[i]);
            }
        }
        return out;
    }
    // A phrase: two notes, the wheel moved, both released.
    std::vector<float> playPhrase() {
        // The messages go out between renders at offset 0, so they take effect at block borders.
        // The lengths are multiples of 256 and add up to 32768 frames, so nothing is rounded up,
        // and the last part lets the comparison cover the release as well.
        midi(0x90, 60, 100);
        std::vector<float> out = render(8192);
        midi(0x90, 67, 90);
        midi(0xB0, 1, 80);
        const std::vector<float> more = render(16384);
        out.insert(out.end(), more.begin(), more.end());
        midi(0x80, 60, 0);
        midi(0x80, 67, 0);
        const std::vector<float> tail = render(8192);
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    }

    AEffect* const effect;
};

// The "*" of the current program, as the bank chunk's CURR line says it.
bool editedMark(const std::string& chunk) {
    // The leading newline makes the search match CURR at the start of a line only. The search for
    // the line's end starts one character later, or it would find that same newline. The two
    // characters before the end are then compared with " 1"; a chunk without the line gives false.
    const size_t line = chunk.find("\nCURR ");
    const size_t end = chunk.find('\n', line + 1);
    return line != std::string::npos && chunk.compare(end - 2, 2, " 1") == 0;
}

class SessionRestoreTest : public PluginTest {
protected:
    // The base goes first because it checks that the library's entry point was found, which the
    // second instance needs.
    void SetUp() override {
        PluginTest::SetUp();
        original = std::make_unique<Instance>(library.entry());
        ASSERT_NE(original->effect, nullptr);
    }
    void TearDown() override {
        // The second instance is closed before the base closes its own, the reverse of SetUp.
        original.reset();
        PluginTest::TearDown();
    }
    std::unique_ptr<Instance> original;
};

TEST_F(SessionRestoreTest, TheRecordOffersChunks) {
    EXPECT_NE(effect->flags & effFlagsProgramChunks, 0);
    const std::string bank = original->chunk(kBankChunk);
    // Searching backwards from position 0 can match at the very start only, so this tests the
    // prefix.
    EXPECT_EQ(bank.rfind("VORTAN-CHUNK 1 BANK ", 0), 0u) << bank.substr(0, 40);
    EXPECT_EQ(original->chunk(kProgramChunk).rfind("VORTAN-CHUNK 1 PROGRAM ", 0), 0u);
    void* data = nullptr;
    EXPECT_EQ(dispatch(effGetChunk, kBankChunk, 0, nullptr), 0) << "no place to put the pointer";
    EXPECT_GT(dispatch(effGetChunk, kBankChunk, 0, &data), 0);
}

// A host saves (chunk, the 144 values, the program) and reopens the session
// in a new instance, in each of the orders hosts use.
TEST_F(SessionRestoreTest, AReopenedSessionIsAsItWasSaved) {
    // In the second order the chunk must replace whatever the values left behind. In the third the
    // values repeat what the chunk has just set and must count as no change.
    enum class Order { ChunkOnly, ProgramValuesThenChunk, ChunkThenValues };
    const struct Case {
        const char* what;
        int32 program;
        bool edit;
        const char* rename;
    } cases[] = {
        {"a factory program", 2, false, nullptr},
        {"an edited factory program", 3, true, nullptr},
        {"a renamed and edited user program", 130, true, "my session pad"},
    };
    for (const Case& c : cases) {
        for (const Order order : {Order::ChunkOnly, Order::ProgramValuesThenChunk, Order::ChunkThenValues}) {
            SCOPED_TRACE(std::string(c.what) + ", order " + std::to_string(static_cast<int>(order)));
            // New instances for each of the nine runs keep edits of one case out of the next.
            Instance saved(library.entry());
            saved.dispatch(effMainsChanged, 0, 1);
            saved.dispatch(effSetProgram, 0, c.program);
            if (c.rename != nullptr) saved.dispatch(effSetProgramName, 0, 0, const_cast<char*>(c.rename));
            if (c.edit) {
                saved.effect->setParameter(saved.effect, 126, 0.3f);   // detune
                saved.effect->setParameter(saved.effect, 128, 0.2f);   // pan / chorus mix
                saved.effect->setParameter(saved.effect, 139, 0.25f);  // a mangler type
            }
            // An edit to another program, left unstored: the session keeps it too.
            saved.dispatch(effSetProgram, 0, 9);
            // 0.125 is exact in binary, so the reopened session can be compared with it exactly
            // later on.
            saved.effect->setParameter(saved.effect, 0, 0.125f);
            saved.dispatch(effSetProgram, 0, c.program);
            // One more edit after coming back, so that the program holds changes from before and
            // after the switch away.
            if (c.edit) saved.effect->setParameter(saved.effect, 1, 0.625f);

            const std::string chunk = saved.chunk(kBankChunk);
            const std::array<float, kParameters> values = saved.parameters();
            const intptr program = saved.dispatch(effGetProgram);
            const std::string name = saved.programName();
            // For the unedited factory program this also shows that the edit to program 9 does not
            // mark the current one.
            ASSERT_EQ(editedMark(chunk), c.edit);

            Instance reopened(library.entry());
            reopened.dispatch(effMainsChanged, 0, 1);
            // Values go to the current program, so the program has to be selected before they are
            // written.
            if (order == Order::ProgramValuesThenChunk) {
                reopened.dispatch(effSetProgram, 0, program);
                for (int32 i = 0; i < kParameters; ++i) reopened.effect->setParameter(reopened.effect, i, values[i]);
            }
            ASSERT_EQ(reopened.setChunk(kBankChunk, chunk), 1);
            if (order == Order::ChunkThenValues) {
                // For the unedited program the "*" must stay off although 144 values are written;
                // the comparison of the chunks below would show it.
                for (int32 i = 0; i < kParameters; ++i) reopened.effect->setParameter(reopened.effect, i, values[i]);
            }

            EXPECT_EQ(reopened.dispatch(effGetProgram), program);
            EXPECT_EQ(reopened.programName(), name);
            EXPECT_EQ(reopened.parameters(), values);
            EXPECT_EQ(reopened.chunk(kBankChunk), chunk) << "name, values, \"*\" and the other edited program";
            char other[64] = {};
            saved.dispatch(effGetProgramNameIndexed, 9, 0, other);
            // Looking at program 9 moves the instance away from the restored state. Loading the
            // chunk once more brings it back, so the sound compared below is that of a program
            // taken from a chunk.
            reopened.dispatch(effSetProgram, 0, 9);
            EXPECT_EQ(reopened.effect->getParameter(reopened.effect, 0), 0.125f);
            reopened.dispatch(effSetProgram, 0, program);
            ASSERT_EQ(reopened.setChunk(kBankChunk, chunk), 1);

            // The same sound as the saved program taken whole by a switch.
            // Neither instance has rendered yet, so both start from the same
            // engine; the programs tried draw no random numbers.
            saved.dispatch(effSetProgram, 0, program);
            // Both instances render exactly one block before the phrase; a different number would
            // shift one against the other.
            saved.render(256);
            reopened.render(256);  // the reset blocks
            EXPECT_EQ(reopened.playPhrase(), saved.playPhrase());
        }
    }
}

TEST_F(SessionRestoreTest, AProgramChunkCarriesOneProgramAsAPreset) {
    original->dispatch(effSetProgram, 0, 140);
    original->dispatch(effSetProgramName, 0, 0, const_cast<char*>("preset from a file"));
    original->effect->setParameter(original->effect, 126, 0.3f);
    const std::string preset = original->chunk(kProgramChunk);
    const std::array<float, kParameters> values = original->parameters();

    // The receiving instance sits on another program with an edit of its own. The preset must move
    // it from 7 to 140, the number stored with the preset, and leave that edit alone.
    Instance other(library.entry());
    other.dispatch(effSetProgram, 0, 7);
    other.effect->setParameter(other.effect, 0, 0.5f);
    ASSERT_EQ(other.setChunk(kProgramChunk, preset), 1);
    EXPECT_EQ(other.dispatch(effGetProgram), 140);
    EXPECT_EQ(other.programName(), "preset from a file");
    EXPECT_EQ(other.parameters(), values);
    EXPECT_TRUE(editedMark(other.chunk(kBankChunk)));
    // A preset touches no other program: the edit of program 7 stays.
    other.dispatch(effSetProgram, 0, 7);
    EXPECT_EQ(other.effect->getParameter(other.effect, 0), 0.5f);
}

TEST_F(SessionRestoreTest, DamagedChunksChangeNothingAndAreRefused) {
    // The chunks offered hold program 200 and a changed detune, while the target stands on program
    // 5 with another edit, so a chunk taken even in part would show.
    original->dispatch(effSetProgram, 0, 200);
    original->effect->setParameter(original->effect, 126, 0.3f);
    const std::string good = original->chunk(kBankChunk);
    const std::string preset = original->chunk(kProgramChunk);

    Instance target(library.entry());
    target.dispatch(effSetProgram, 0, 5);
    target.effect->setParameter(target.effect, 2, 0.75f);
    const std::string before = target.chunk(kBankChunk);

    // One bit in the middle changes but the length stays the same, so a check of the size alone
    // would not notice.
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x20;
    std::string newer = good;
    // Eight characters replace eight, so the length is unchanged here too and only the version and
    // what depends on it are off.
    newer.replace(newer.find(" 1 BANK "), 8, " 2 BANK ");
    const struct Case {
        const char* what;
        int32 form;
        std::string bytes;
    } cases[] = {
        {"truncated", kBankChunk, good.substr(0, good.size() - 100)},
        {"one bit changed", kBankChunk, flipped},
        {"a newer version", kBankChunk, newer},
        {"longer than it says", kBankChunk, good + "PROG 9\n"},
        {"a program chunk as the bank", kBankChunk, preset},
        {"the bank as a program chunk", kProgramChunk, good},
        {"a patch file's text", kBankChunk, "NAME not a chunk\nTRNS 24\n"},
        {"one byte", kBankChunk, "V"},
    };
    // One target serves all the cases, because its whole state is compared with `before` after
    // each refusal.
    for (const Case& c : cases) {
        EXPECT_EQ(target.setChunk(c.form, c.bytes), 0) << c.what;
        EXPECT_EQ(target.chunk(kBankChunk), before) << c.what;
    }
    // These three calls bypass setChunk, which could not pass a null pointer or a size that
    // disagrees with its string.
    EXPECT_EQ(target.dispatch(effSetChunk, kBankChunk, 10, nullptr), 0) << "no data";
    EXPECT_EQ(target.dispatch(effSetChunk, kBankChunk, -1, const_cast<char*>(good.data())), 0) << "negative size";
    EXPECT_EQ(target.dispatch(effSetChunk, kBankChunk, 0, const_cast<char*>(good.data())), 0) << "no bytes";
    EXPECT_EQ(target.dispatch(effGetProgram), 5);
    EXPECT_EQ(target.effect->getParameter(target.effect, 2), 0.75f);
}

// The order of a session restore without chunks: program, then every value.
// A value that differs from the program's glides in after the reset block
// exactly as when it is set after that block.
TEST_F(SessionRestoreTest, AChangeRightAfterASwitchSoundsAsAChangeAfterTheResetBlock) {
    // The first block uses up the reset that follows construction, so the next one belongs to the
    // program switch. The change is made on one side of that block or the other, and the rest is
    // identical.
    const auto play = [](Instance& instance, bool changeBeforeResetBlock, bool change) {
        instance.dispatch(effMainsChanged, 0, 1);
        instance.render(256);
        instance.dispatch(effSetProgram, 0, 2);
        if (change && changeBeforeResetBlock) instance.effect->setParameter(instance.effect, 126, 0.95f);
        instance.render(256);  // the reset block
        if (change && !changeBeforeResetBlock) instance.effect->setParameter(instance.effect, 126, 0.95f);
        return instance.playPhrase();
    };
    // Each run needs a new instance, since an earlier phrase would leave the engine in a different
    // state.
    Instance before(library.entry());
    Instance after(library.entry());
    Instance unchanged(library.entry());
    const std::vector<float> early = play(before, true, true);
    EXPECT_EQ(early, play(after, false, true));
    // Without this check the equality above could hold simply because the change makes no audible
    // difference.
    EXPECT_NE(early, play(unchanged, false, false)) << "the change is heard";
}

}  // namespace
}  // namespace vortan::test
