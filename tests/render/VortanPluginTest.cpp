// The real plug-in loaded from $VORTAN_PLUGIN exactly as a host loads it:
// its self-description and a short render's file format.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/render/MidiBytes.h"
#include "core/ParameterTable.h"
#include "tools/render/DemoRender.h"
#include "tools/render/EditorShot.h"
#include "tools/render/OutputFolder.h"
#include "tools/render/SoundAnalysis.h"
#include "tools/render/EventSchedule.h"
#include "tools/render/PatchFile.h"
#include "tools/render/PluginHost.h"
#include "tools/render/PluginInfo.h"
#include "tools/render/Renderer.h"
#include "tools/render/Survey.h"

namespace vortan::render {
namespace {

// Written out here and not taken from the parameter table, so the plug-in's answers are held
// against independent numbers.
constexpr int kVortanParameters = 144;
constexpr int kVortanPrograms = 256;

// An unset variable becomes an empty string, because building a std::string from null is
// undefined. The tests can then skip on one check for empty.
std::string pluginPath() {
    const char* path = std::getenv("VORTAN_PLUGIN");
    return path ? path : "";
}

TEST(VortanPluginTest, InfoListsAllParametersAndPrograms) {
    // GTEST_SKIP returns from the test, so no attempt is made to load a plug-in without a path.
    if (pluginPath().empty()) GTEST_SKIP() << "VORTAN_PLUGIN is not set";
    PluginHost host(pluginPath(), 44100, 512);
    const PluginInfo info = collectInfo(host);
    EXPECT_EQ(info.numParams, kVortanParameters);
    EXPECT_EQ(info.parameters.size(), static_cast<std::size_t>(kVortanParameters));
    EXPECT_EQ(info.numPrograms, kVortanPrograms);
    EXPECT_EQ(info.programNames.size(), static_cast<std::size_t>(kVortanPrograms));
    EXPECT_EQ(info.category, vst::kPlugCategSynth);
    EXPECT_TRUE(info.flags & vst::effFlagsIsSynth);
    EXPECT_EQ(uniqueIdText(info.uniqueId), "TRVX");
    EXPECT_FALSE(info.effectName.empty());
    for (const ParameterInfo& parameter : info.parameters) {
        EXPECT_FALSE(parameter.name.empty()) << "parameter " << parameter.index;
        // Host values are normalised to 0..1. A NaN would fail this comparison as well.
        EXPECT_GE(parameter.value, 0.0f) << "parameter " << parameter.index;
        EXPECT_LE(parameter.value, 1.0f) << "parameter " << parameter.index;
    }

    std::ostringstream text;
    printInfoText(info, text);
    EXPECT_NE(text.str().find("Parameters (144)"), std::string::npos);
    EXPECT_NE(text.str().find("Programs (256)"), std::string::npos);
}

TEST(VortanPluginTest, RenderWritesAStereoFileOfTheExpectedLength) {
    if (pluginPath().empty()) GTEST_SKIP() << "VORTAN_PLUGIN is not set";
    using namespace testing;
    // A chord struck at 0, released after one quarter (0.5 s) at 480 per quarter.
    const MidiSong song = readMidiFile(format0({0x00, 0x90, 0x3C, 0x64, 0x00, 0x40, 0x64, 0x00, 0x43, 0x64,
                                                0x83, 0x60, 0x3C, 0x00, 0x00, 0x40, 0x00, 0x00, 0x43, 0x00}));
    RenderSettings settings;
    settings.sampleRate = 48000;
    settings.blockSize = 100;  // not a power of two, and not a divisor of the length
    settings.tailSeconds = 0.25;
    // The bytes 83 60 are a variable-length delta of 3 * 128 + 96 = 480 ticks, one quarter or 0.5
    // s. With the 0.25 s tail that is 0.75 s, or 36000 frames at 48 kHz.
    const int64_t frames = renderFrameCount(song, settings);
    ASSERT_EQ(frames, 36000);

    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / ("vortan-plugin-render-" + std::to_string(getpid()) + ".wav");
    {
        PluginHost host(pluginPath(), settings.sampleRate, settings.blockSize);
        // The program has to be selected before the parameter is set, because the value edits the
        // program that is current.
        selectProgram(host, findProgram(host, "1"));
        applyParameter(host, {0, 0.5f});
        WavWriter output(path.string(), settings.sampleRate, kWavChannels);
        const RenderSummary summary = renderSong(host, scheduleEvents(song, settings.sampleRate), frames, output);
        // Comes after the last block is written and before the file is read back below; the scope
        // also ends the writer and the host first.
        output.commit();
        // Three note-ons and three releases, the latter written as note-ons with velocity 0; none
        // may be dropped on the way.
        EXPECT_EQ(summary.eventsSent, song.events.size());
        EXPECT_EQ(summary.nonFiniteSamples, 0);
    }
    // libsndfile expects the format field to be zero when a file is opened for reading, so the
    // struct is cleared.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // With no file handle, sf_strerror(nullptr) still tells why the last open failed. The check is
    // fatal because the handle is closed next.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    // sf_open has already filled info, so it stays valid after the file is closed.
    EXPECT_EQ(info.frames, frames);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::filesystem::remove(path);
}

// The Vortan spends the first block after a program switch on its reset; the
// render puts that block before time 0, so the song starts at frame 0 and the
// block size changes no sample. Program A1 draws no random numbers.
TEST(VortanPluginTest, RendersStartAtZeroAndAreTheSameAtEveryBlockSize) {
    if (pluginPath().empty()) GTEST_SKIP() << "VORTAN_PLUGIN is not set";
    using namespace testing;
    // A note at 0, a second note and a controller move later, all released within a second.
    const MidiSong song = readMidiFile(format0({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x90, 0x43, 0x50, 0x00, 0xB0,
                                                0x01, 0x40, 0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0x80, 0x43, 0x00}));
    RenderSettings settings;
    settings.tailSeconds = 0.5;
    // The last note-off is at tick 960, 1 s, so the render covers that second and the half-second
    // tail. The length comes from song and settings alone, not from the block size.
    const int64_t frames = renderFrameCount(song, settings);
    std::vector<float> reference;
    for (const int block : {32, 512, 4096, 8192}) {
        SCOPED_TRACE(block);
        // Every block size gets a freshly loaded host, so no voice or controller state carries
        // over from the run before.
        PluginHost host(pluginPath(), settings.sampleRate, block);
        const int program = findProgram(host, "A1");
        selectProgram(host, program);
        // A set value holds from the first sample, as a patch does.
        const ParameterSetting detune{126, 0.25f};
        applyParameters(host, program, std::span(&detune, 1));
        std::vector<float> audio;
        renderSong(host, scheduleEvents(song, settings.sampleRate), frames, [&audio](const float* samples, int32_t n) {
            // The callback gets n frames, each of kWavChannels samples. Widening n before the
            // multiplication keeps the pointer offset from overflowing 32 bits.
            audio.insert(audio.end(), samples, samples + static_cast<std::ptrdiff_t>(n) * kWavChannels);
        });
        // Fatal, because std::mismatch below takes no end for audio and reads as many samples as
        // the reference holds.
        ASSERT_EQ(audio.size(), static_cast<std::size_t>(frames) * kWavChannels);
        EXPECT_NE(audio[0], 0.0f) << "the note at 0 s sounds from frame 0";
        if (reference.empty()) {
            // The run with blocks of 32 becomes the reference, and the larger sizes are compared
            // with it.
            reference = audio;
            continue;
        }
        // The samples are compared for exact equality, without a tolerance: the block size may not
        // change even the last bit.
        const auto differs = std::mismatch(reference.begin(), reference.end(), audio.begin());
        EXPECT_EQ(differs.first, reference.end()) << "first difference at frame "
                                                  << (differs.first - reference.begin()) / kWavChannels;
    }
}

// Work that cannot end in a file is refused before it starts.
TEST(VortanPluginTest, UnwritableOutputsAndClicksOutsideTheEditorAreRefusedFirst) {
    if (pluginPath().empty()) GTEST_SKIP() << "VORTAN_PLUGIN is not set";
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("vortan-plugin-outputs-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    EXPECT_NO_THROW(checkFolderWritable(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the probe is removed";
    EXPECT_THROW(checkFolderWritable(folder / "missing"), RenderError);
    EXPECT_THROW(checkFileWritable(folder / "missing" / "x.png"), RenderError);
    EXPECT_THROW(checkFileWritable(folder), RenderError) << "a folder is no file";

    PluginHost host(pluginPath(), 44100, 512);
    const std::filesystem::path png = folder / "editor.png";
    // Builds one editor step. The target coordinates matter only for a drag, so clicks leave them
    // at 0.
    const auto step = [](EditorStepKind kind, int x, int y, int toX = 0, int toY = 0) {
        EditorStep s;
        s.kind = kind;
        s.x = x;
        s.y = y;
        s.toX = toX;
        s.toY = toY;
        return s;
    };
    // The steps lie just outside the editor: x = 945, y = -1, and a drag that begins inside but
    // ends at y = 650. The last valid point is therefore (944, 649).
    for (const EditorStep& outside : {step(EditorStepKind::Click, 945, 10), step(EditorStepKind::RightClick, 5, -1),
                                      step(EditorStepKind::Drag, 10, 10, 10, 650)}) {
        // The first step is valid and only the second is outside, so the whole list has to be
        // checked, not just its beginning. No picture may be left behind.
        EXPECT_THROW(runEditorShot(host, {step(EditorStepKind::Click, 944, 649), outside}, png.string()), RenderError);
        EXPECT_FALSE(std::filesystem::exists(png));
    }
    std::filesystem::remove_all(folder);
}

TEST(VortanPluginTest, PatchValuesAreKeptExactly) {
    if (pluginPath().empty()) GTEST_SKIP() << "VORTAN_PLUGIN is not set";
    // Every choice at its top, next to top and a middle value in turn, so that
    // each one's rounding is tried where it is tightest; applyPatch reads every
    // value back and throws when the plug-in selected another.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        ProgramRecord record;
        for (const ParameterRow& row : kParameterTable) {
            // Companion rows take the common MIDI depth limit, the others their own maxChoice.
            const int32_t max = row.kind == ParameterKind::Companion ? kMidiDepthMax : row.maxChoice;
            if (Relaxed<double>* value = valueField(record, row.index)) {
                *value = variant == 0 ? 1.0 : variant == 1 ? 0.0 : 0.3;
            } else if (Relaxed<int32_t>* choice = choiceField(record, row.index)) {
                *choice = variant == 0 ? max : variant == 1 ? max - 1 : max / 2;
            }
        }
        const Patch patch = patchFromRecord(record);
        // A clamped value would mean the plug-in is tried with something other than the planned
        // choice, for example when max - 1 falls below 0.
        ASSERT_EQ(patch.clampedCount, 0);
        PluginHost host(pluginPath(), 44100, 512);
        // Program 200 is well inside the 256 and not the first one, so the patch must also work on
        // a program that has to be switched to.
        EXPECT_NO_THROW(applyPatch(host, 200, patch));
        // Reads the value directly from the plug-in's own function and compares it exactly: the
        // full float must be kept, not just the choice it selects.
        EXPECT_EQ(host.effect().getParameter(&host.effect(), Param::SpectralMangler),
                  patch.values[Param::SpectralMangler]);
    }
}

TEST(VortanPluginTest, SurveyOfTwoPrograms) {
    if (pluginPath().empty()) GTEST_SKIP() << "VORTAN_PLUGIN is not set";
    SurveySettings settings;
    settings.outputFolder =
        std::filesystem::path(::testing::TempDir()) / ("vortan-plugin-survey-" + std::to_string(getpid()));
    // Both ends are included, so this range gives two entries.
    settings.programs = ProgramRange{0, 1};
    // The survey must finish without its spectrogram tool: failed has to stay false and the tables
    // and WAV files must still be written.
    settings.spectrogramTool = "vortan-no-such-picture-tool";
    const std::string path = pluginPath();
    std::ostringstream log;
    // The survey creates its hosts through this factory and owns each one it gets. The lambda
    // holds path by reference, which is valid because path outlives the call.
    const SurveyResult result = runSurvey(
        settings, [&path](int rate, int block) { return std::make_unique<PluginHost>(path, rate, block); }, log);
    EXPECT_FALSE(result.failed);
    ASSERT_EQ(result.entries.size(), 2u);
    for (const SurveyEntry& entry : result.entries) {
        SCOPED_TRACE(entry.number);
        EXPECT_TRUE(entry.rendered);
        EXPECT_FALSE(entry.name.empty());
        // Only NaN is ruled out; a program may be quiet or clip and still be surveyed properly.
        EXPECT_FALSE(entry.report.flags.nan);
        // The entry's wavFile is relative to the output folder, so the two are joined here.
        EXPECT_TRUE(std::filesystem::exists(settings.outputFolder / entry.wavFile));
    }
    EXPECT_TRUE(std::filesystem::exists(settings.outputFolder / kSurveyTableFile));
    EXPECT_TRUE(std::filesystem::exists(settings.outputFolder / kSurveyJsonFile));
    std::filesystem::remove_all(settings.outputFolder);
}

}  // namespace
}  // namespace vortan::render

namespace vortan::render {
namespace {

// A demo through the real plug-in: it starts, ends by itself and is audible.
TEST(VortanPluginDemoTest, DemoOfTheFirstProgramEndsAndSounds) {
    const char* path = std::getenv("VORTAN_PLUGIN");
    if (path == nullptr) GTEST_SKIP() << "VORTAN_PLUGIN is not set";
    PluginHost host(path, 44100, 512);
    const DemoRender demo = renderDemo(host, 0);
    EXPECT_TRUE(demo.started);
    // Tells a demo that reached its own end from one that was merely cut off, which a plausible
    // length alone would not show.
    EXPECT_TRUE(demo.songEnded);
    EXPECT_GT(demo.songSeconds, 2.0);
    EXPECT_LT(demo.songSeconds, 31.0);
    // The samples are judged as one run over both channels, since the flags need only the peak and
    // the count of bad samples.
    const SignalLevels levels = measureLevels(demo.interleaved);
    const SoundFlags flags = flagsFor(levels);
    // A single check covers all three flags, and the failure message spells out which of them were
    // set.
    EXPECT_FALSE(flags.clip || flags.silent || flags.nan) << flagsText(flags);
}

}  // namespace
}  // namespace vortan::render
