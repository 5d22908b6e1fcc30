// The host against an in-process fake plug-in: creation and its failures, the
// host callback, the order of calls, events reaching the plug-in, and the WAV
// file a render writes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/render/FakePlugin.h"
#include "tests/render/MidiBytes.h"
#include "tools/render/PluginHost.h"
#include "tools/render/Renderer.h"
#include "tools/render/WavWriter.h"
#include "engine/MidiMessage.h"

namespace vortan::render {
namespace {

using testing::fakeEntry;
using testing::FakePlugin;
using testing::gFake;

// Drives PluginHost, renderSong and WavWriter against the fake plug-in, then checks what gFake
// recorded as well as what was returned or written to disk. The fixture gives its tests a fresh
// gFake and an empty folder; settings that fakeEntry copies must be changed before the host is
// constructed. Passing fakeEntry to the host avoids loading a library, and only the shared-object
// test goes through a path. Finished files are read back with libsndfile, so the writer is not
// checked against itself. The length test at the end uses no fixture and builds small MIDI songs
// instead.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // gFake outlives the tests, so without this one test would see the records and settings of
        // the one before.
        gFake = FakePlugin{};
        // The process id and the test name keep parallel runs and neighbouring tests out of each
        // other's folder.
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("vortan-host-test-" + std::to_string(getpid()) + "-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted earlier run with the same process id may have left, since
        // filesInFolder expects to see only this test's files.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::vector<std::filesystem::path> filesInFolder() const {
        std::vector<std::filesystem::path> files;
        // The iteration order is unspecified, so comparing the result with a list is only reliable
        // for at most one file.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
        return files;
    }

    std::filesystem::path folder;
};

struct WavFacts {
    int64_t frames = 0;
    int rate = 0;
    int channels = 0;
    int format = 0;
    // Interleaved: channel c of frame f is at f * channels + c.
    std::vector<float> samples;
};

WavFacts readWav(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    WavFacts facts;
    // A file that cannot be opened gives all-zero facts, which then fail the caller's expectations
    // on frames and rate.
    if (file == nullptr) return facts;
    facts.frames = info.frames;
    facts.rate = info.samplerate;
    facts.channels = info.channels;
    facts.format = info.format;
    facts.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    // Counts in frames, not samples, which is why the buffer above is sized by frames times
    // channels.
    sf_readf_float(file, facts.samples.data(), info.frames);
    sf_close(file);
    return facts;
}

TEST_F(HostTest, CreationFailuresAreLoadErrors) {
    struct Case {
        const char* name;
        bool returnNull;
        vst::int32 magic;
        const char* messagePart;
    } cases[] = {
        {"no instance", true, vst::kEffectMagic, "refused"},
        {"wrong magic", false, vst::fourCharacters('N', 'o', 'p', 'e'), "magic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop runs several cases inside one test, so SetUp alone does not clear the records
        // between them.
        gFake = FakePlugin{};
        gFake.returnNull = c.returnNull;
        gFake.magic = c.magic;
        try {
            PluginHost host(fakeEntry, "fake", 44100, 512);
            // Reached only when the constructor does not throw. It records the failure and lets
            // the remaining cases run.
            ADD_FAILURE() << "created";
        } catch (const PluginLoadError& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
        }
        // The instance must be rejected before any dispatcher call, effOpen and effClose included.
        EXPECT_TRUE(gFake.opcodes.empty()) << "a rejected instance was called";
    }
}

TEST_F(HostTest, SharedObjectsThatAreNotPluginsAreLoadErrors) {
    // libsndfile is certainly loaded and certainly has no VST entry point.
    Dl_info where{};
    // dladdr returns 0 on failure. On success dli_fname is the path of the library that holds the
    // function, which the third case loads.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&sf_version_string), &where), 0);
    struct Case {
        const char* name;
        std::string path;
        const char* messagePart;
    } cases[] = {
        {"missing file", (folder / "absent.so").string(), "cannot load"},
        {"not a shared object", (folder / "text.so").string(), "cannot load"},
        {"no entry point", where.dli_fname, "no VSTPluginMain"},
        // Without a slash the name must mean this folder's file, not one found on the library path.
        {"bare name", "libsndfile.so.1", "./libsndfile.so.1"},
    };
    // Creates the file that the second case names. absent.so is left out on purpose, so both ways
    // of failing to load are covered.
    std::FILE* text = std::fopen((folder / "text.so").c_str(), "w");
    ASSERT_NE(text, nullptr);
    std::fputs("not a library\n", text);
    std::fclose(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // A path instead of an entry function makes the host load the library itself.
            PluginHost host(c.path, 44100, 512);
            ADD_FAILURE() << "loaded";
        } catch (const PluginLoadError& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
        }
    }
}

TEST_F(HostTest, CallbackAnswersAndCallOrder) {
    {
        // The inner scope ends the host's life before the opcode list is examined, so the calls
        // made by its destructor are included.
        PluginHost host(fakeEntry, "fake", 48000, 256);
        EXPECT_EQ(gFake.versionDuringCreation, 2400);
        // These were asked during effOpen inside the constructor, so they show that the values
        // were in place by then.
        EXPECT_EQ(gFake.rateSeenAtOpen, 48000);
        EXPECT_EQ(gFake.blockSeenAtOpen, 256);
        struct Question {
            vst::int32 opcode;
            const char* text;
            vst::intptr answer;
        } questions[] = {
            {vst::audioMasterVersion, nullptr, 2400},
            {vst::audioMasterGetSampleRate, nullptr, 48000},
            {vst::audioMasterGetBlockSize, nullptr, 256},
            {vst::audioMasterCanDo, "sendVstEvents", 1},
            {vst::audioMasterCanDo, "sendVstMidiEvent", 1},
            {vst::audioMasterCanDo, "sizeWindow", 0},
            {vst::audioMasterCanDo, nullptr, 0},
            {vst::audioMasterGetTime, nullptr, 0},
            {vst::audioMasterAutomate, nullptr, 0},
        };
        for (const Question& q : questions) {
            // Calls the callback the plug-in was given, as a plug-in would. The const_cast is
            // needed because the pointer argument is not const.
            EXPECT_EQ(gFake.host(&gFake.effect, q.opcode, 0, 0, const_cast<char*>(q.text), 0), q.answer)
                << "opcode " << q.opcode << (q.text ? q.text : "");
        }
        host.setSampleRate(96000);
        // The callback has to report the current rate, not the 48000 the host was created with.
        EXPECT_EQ(gFake.host(&gFake.effect, vst::audioMasterGetSampleRate, 0, 0, nullptr, 0), 96000);
        host.resume();
    }
    // Destroying a resumed host suspends and closes it, effClose last.
    const std::vector<vst::int32>& calls = gFake.opcodes;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), vst::effOpen);
    EXPECT_EQ(calls.back(), vst::effClose);
    // The fake does not record the value sent with effMainsChanged, so the first such call is
    // taken as the resume and a later one as the suspend.
    const auto resume = std::find(calls.begin(), calls.end(), vst::effMainsChanged);
    ASSERT_NE(resume, calls.end());
    EXPECT_NE(std::find(resume + 1, calls.end(), vst::effMainsChanged), calls.end()) << "never suspended";
}

TEST_F(HostTest, RenderDeliversEveryEventInItsBlockAndWritesTheWav) {
    PluginHost host(fakeEntry, "fake", 44100, 512);
    std::vector<ScheduledEvent> events(4);
    // With 512-frame blocks, frame 1000 lies 488 into the block starting at 512, and 1535 is the
    // last frame (511) of the block starting at 1024. The pair at 1000 checks that events on the
    // same frame keep their order.
    const int64_t frames[] = {0, 1000, 1000, 1535};
    for (std::size_t i = 0; i < events.size(); ++i) {
        events[i].frame = frames[i];
        events[i].size = 3;
        events[i].bytes[0] = midi::kNoteOn;
        // A different key for each event, 60 to 63, identifies it on arrival.
        events[i].bytes[1] = static_cast<uint8_t>(60 + i);
        events[i].bytes[2] = 100;
    }
    const std::filesystem::path path = folder / "out.wav";
    RenderSummary summary;
    int64_t lastProgress = 0;
    {
        // The writer is destroyed at the end of this scope, after its commit, so the file is
        // complete before it is read back.
        WavWriter output(path.string(), 44100, kWavChannels);
        summary = renderSong(host, events, 1700, output, [&](int64_t done, int64_t) { lastProgress = done; });
        output.commit();
    }
    // The last progress report must be the full song length, without the lead-in block.
    EXPECT_EQ(lastProgress, 1700);
    // A whole block before time 0, whose output is dropped, then the song.
    EXPECT_EQ(gFake.processFrames, (std::vector<int>{512, 512, 512, 512, 164}));
    struct Arrival {
        int block;
        vst::int32 delta;
        uint8_t key;
    } arrivals[] = {{1, 0, 60}, {2, 488, 61}, {2, 488, 62}, {3, 511, 63}};
    // Stops here on a wrong count, because the loop below indexes both arrays by the same i.
    ASSERT_EQ(gFake.events.size(), std::size(arrivals));
    for (std::size_t i = 0; i < std::size(arrivals); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gFake.events[i].type, vst::kVstMidiType);
        EXPECT_EQ(gFake.events[i].byteSize, 32);
        // Process call 0 is the lead-in, so song block n is call n + 1: frame 1000 is in song
        // block 1 and arrives before call 2.
        EXPECT_EQ(gFake.events[i].block, arrivals[i].block);
        EXPECT_EQ(gFake.events[i].deltaFrames, arrivals[i].delta);
        EXPECT_EQ(gFake.events[i].bytes[1], arrivals[i].key);
    }
    // Calls 0 and 4 have no events of their own. The counter stays at 0 only if the host sends no
    // empty list for them.
    EXPECT_EQ(gFake.eventListsWithWrongCount, 0);
    EXPECT_EQ(summary.eventsSent, 4u);

    const WavFacts wav = readWav(path);
    EXPECT_EQ(wav.frames, 1700);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(wav.samples.size(), 3400u);
    EXPECT_EQ(wav.samples[0], 0.25f);
    // The last of 1700 * 2 samples, so it is the right channel of the final frame.
    EXPECT_EQ(wav.samples[3399], -0.5f);
    EXPECT_DOUBLE_EQ(summary.channels[0].peak, 0.25);
    EXPECT_DOUBLE_EQ(summary.channels[1].rms, 0.5);
    // Peaks are absolute values: the right level of -0.5 outweighs the left one of 0.25.
    EXPECT_DOUBLE_EQ(summary.overall.peak, 0.5);
    // The overall RMS averages the squares of both channels: (0.0625 + 0.25) / 2 = 0.15625, whose
    // root is about 0.395.
    EXPECT_NEAR(summary.overall.rms, std::sqrt((0.0625 + 0.25) / 2), 1e-12);
    // 20 * log10(0.5) is about -6.0206.
    EXPECT_NEAR(toDbfs(summary.overall.peak), -6.0206, 1e-4);
    EXPECT_EQ(filesInFolder(), std::vector<std::filesystem::path>{path}) << "a temporary file was left behind";
}

TEST_F(HostTest, MonoPluginsFillBothChannelsAndNonFiniteSamplesAreCounted) {
    // Set before the host exists, since fakeEntry copies numOutputs into the effect.
    gFake.numOutputs = 1;
    gFake.emitNan = true;
    PluginHost host(fakeEntry, "fake", 44100, 64);
    const std::filesystem::path path = folder / "mono.wav";
    WavWriter output(path.string(), 44100, kWavChannels);
    const RenderSummary summary = renderSong(host, {}, 100, output);
    output.commit();
    // 100 frames make song blocks of 64 and 36. The lead-in call produces a NaN as well, but its
    // output is dropped and must not be counted.
    EXPECT_EQ(summary.nonFiniteSamples, 4);  // first frame of two blocks, both channels
    // 0.25 is the level of the single output. A peak of 0.5 here would mean the fake's right level
    // had been used.
    EXPECT_DOUBLE_EQ(summary.channels[1].peak, 0.25);
    const WavFacts wav = readWav(path);
    ASSERT_EQ(wav.frames, 100);
    // Samples 2 and 3 are frame 1, the first frame that had no NaN.
    EXPECT_EQ(wav.samples[2], 0.25f);
    EXPECT_EQ(wav.samples[3], 0.25f);
}

TEST_F(HostTest, UnfinishedWavLeavesNoFile) {
    const std::filesystem::path path = folder / "never.wav";
    {
        WavWriter output(path.string(), 44100, kWavChannels);
        const float frame[2] = {0.1f, 0.2f};
        // Writes real data without a commit, so the destructor has something to discard.
        output.write(frame, 1);
    }
    EXPECT_TRUE(filesInFolder().empty());
    // The failure must come from the constructor, before any samples are written.
    EXPECT_THROW(WavWriter((folder / "no-such-folder" / "x.wav").string(), 44100, 2), WavError);
}

TEST_F(HostTest, ProgramsByNumberOrNameAndParameterChecks) {
    PluginHost host(fakeEntry, "fake", 44100, 512);
    // The fake has programs 0 to 2, so "3" and "A4" are the first ones past the end. Names match
    // without regard to case but only as a whole: "Deep" does not find "Deep Bass". Letter and
    // place count from 1, so "A1" is program 0 and "A0" is an error.
    struct Case {
        const char* argument;
        int program;  // -1: an error
    } cases[] = {
        {"0", 0}, {"2", 2}, {"3", -1}, {"-1", -1}, {"bright pad", 1}, {"DEEP BASS", 2}, {"Deep", -1}, {"", -1},
        // Bank letter and place, as the editor shows programs.
        {"A1", 0}, {"a3", 2}, {"A4", -1}, {"B1", -1}, {"A0", -1}, {"A01", -1}, {"C1", -1}, {"A", -1}, {"A1x", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        if (c.program < 0) {
            EXPECT_THROW(findProgram(host, c.argument), RenderError);
        } else {
            EXPECT_EQ(findProgram(host, c.argument), c.program);
        }
    }
    selectProgram(host, 2);
    EXPECT_EQ(gFake.program, 2);

    applyParameter(host, {2, 0.75f});
    // Exactly one write is expected, so creating the host and selecting a program must not write
    // parameters either.
    EXPECT_EQ(gFake.parameterWrites, (std::vector<std::pair<int, float>>{{2, 0.75f}}));
    // Index 2 is the last of three parameters; 3 and -1 are the nearest invalid ones on either
    // side.
    EXPECT_THROW(applyParameter(host, {3, 0.5f}), RenderError);
    EXPECT_THROW(applyParameter(host, {-1, 0.5f}), RenderError);
}

TEST(RenderLengthTest, LastEventPlusTailWithinTheLimit) {
    using namespace testing;
    auto songEndingAt = [](uint32_t ticks) {
        // One note-on after `ticks` ticks at 480 per quarter and 120 BPM.
        Bytes body;
        // 32 bits in groups of 7 need at most five groups.
        uint8_t groups[5];
        int count = 0;
        // Splits the delta time into 7-bit groups, lowest first, then writes them highest first
        // with the top bit set on all but the last. 960 = 7 * 128 + 64 gives groups 0x40, 0x07 and
        // the bytes 0x87 0x40. The do loop still produces one group for zero.
        do {
            groups[count++] = ticks & 0x7F;
            ticks >>= 7;
        } while (ticks != 0);
        while (count > 1) body.push_back(groups[--count] | 0x80);
        body.push_back(groups[0]);
        body.insert(body.end(), {0x90, 0x3C, 0x64});
        return readMidiFile(format0(body));
    };
    // 120 BPM is two quarters a second, at 480 ticks each.
    constexpr uint32_t kTicksPerSecond = 960;
    // The expected frames are last event plus tail, at 44100 per second. Without a tail, an event
    // at frame 44100 needs one frame more to be inside the render. 1798 + 2 seconds is exactly the
    // limit of 1800 and passes; 1799 + 2 does not.
    struct Case {
        const char* name;
        uint32_t lastTick;
        double tail;
        int64_t frames;  // -1: refused
    } cases[] = {
        {"one second plus the default tail", kTicksPerSecond, 2.0, 3 * 44100},
        {"no tail still delivers the last event", kTicksPerSecond, 0.0, 44100 + 1},
        {"just inside thirty minutes", 1798 * kTicksPerSecond, 2.0, 1800LL * 44100},
        {"past thirty minutes", 1799 * kTicksPerSecond, 2.0, -1},
        {"hours away", 0x0FFFFFFF, 2.0, -1},
        {"negative tail", kTicksPerSecond, -1.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the tail is set, so the expected counts rely on the default sample rate being
        // 44100.
        RenderSettings settings;
        settings.tailSeconds = c.tail;
        const MidiSong song = songEndingAt(c.lastTick);
        if (c.frames < 0) {
            EXPECT_THROW(renderFrameCount(song, settings), RenderError);
        } else {
            EXPECT_EQ(renderFrameCount(song, settings), c.frames);
        }
    }
}

}  // namespace
}  // namespace vortan::render
