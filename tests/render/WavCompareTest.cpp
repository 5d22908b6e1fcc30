// The folder comparison behind the golden renders: it must name the first
// differing sample exactly and never call two different folders the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tools/render/WavCompare.h"
#include "tools/render/WavWriter.h"

namespace vortan::render {
namespace {

// Writes stereo float WAV files into a reference folder and a second folder, then checks what the
// comparison says about them. One test reads pairs of files back and looks at the first difference
// found; the others hand both folders to compareFolders and check its counts, its verdict and, in
// one test, the printed report. The fixture gives each test its own empty pair of folders, which
// the test must fill before it compares.
constexpr int kRate = 44100;

class WavCompareTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep parallel runs of this binary from deleting each
        // other's folders.
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("vortan-compare-test-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        // Both folders exist but are empty, so the last test can tell an empty folder from a
        // missing one.
        std::filesystem::create_directories(reference());
        std::filesystem::create_directories(other());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path reference() const { return folder / "ref"; }
    std::filesystem::path other() const { return folder / "new"; }

    // Stereo, interleaved.
    static void write(const std::filesystem::path& path, const std::vector<float>& samples, int rate = kRate) {
        std::filesystem::create_directories(path.parent_path());
        WavWriter out(path.string(), rate, 2);
        // The writer counts frames, not floats: six interleaved floats are three frames. An odd
        // float at the end would be dropped.
        out.write(samples.data(), static_cast<int64_t>(samples.size() / 2));
        out.commit();
    }

    // The values depend on the index alone, so two calls with the same count give equal files.
    static std::vector<float> ramp(int frames) {
        std::vector<float> samples;
        for (int i = 0; i < 2 * frames; ++i) samples.push_back(std::sin(0.01f * static_cast<float>(i)));
        return samples;
    }

    std::filesystem::path folder;
};

TEST_F(WavCompareTest, NamesTheFirstDifferingSampleOfEachFile) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<float> reference, other;
        int64_t frame;
        int channel;
        int64_t differing;
        const char* referenceText;
        const char* otherText;
    };
    // Frames and channels count from 0. In the first case float 3 differs, which is frame 3 / 2 =
    // 1, channel 3 % 2 = 1. Frames past the end of the shorter file are a difference but are not
    // counted as differing samples: {1, 2} against {1, 2, 3, 4} reports frame 1 with a count of 0
    // and "none" for the side that has ended.
    const std::vector<Case> cases = {
        {"one right-channel sample", {0, 0, 0.5f, 0.25f, 1, 1}, {0, 0, 0.5f, 0.75f, 1, 1}, 1, 1, 1,
         "0.25 (0x3e800000)", "0.75 (0x3f400000)"},
        {"the first of several", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 1}, 2, 0, 2, "0 (0x00000000)",
         "1 (0x3f800000)"},
        {"minus zero is not plus zero", {0, 0}, {0, -0.0f}, 0, 1, 1, "0 (0x00000000)", "-0 (0x80000000)"},
        {"a NaN in the new file", {1, 1}, {1, nan}, 0, 1, 1, "1 (0x3f800000)", "nan (0x7fc00000)"},
        {"longer new file, all else equal", {1, 2}, {1, 2, 3, 4}, 1, 0, 0, "none", "3 (0x40400000)"},
        {"shorter new file after a difference", {1, 2, 3, 4}, {1, 5}, 0, 1, 1, "2 (0x40000000)",
         "5 (0x40a00000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(reference() / "a.wav", c.reference);
        write(other() / "a.wav", c.other);
        const auto difference = firstDifference(readWav(reference() / "a.wav"), readWav(other() / "a.wav"));
        ASSERT_TRUE(difference.has_value());
        EXPECT_EQ(difference->frame, c.frame);
        EXPECT_EQ(difference->channel, c.channel);
        EXPECT_EQ(difference->differingSamples, c.differing);
        EXPECT_EQ(difference->reference, c.referenceText);
        EXPECT_EQ(difference->other, c.otherText);
    }
}

TEST_F(WavCompareTest, SameSamplesAreIdenticalWhateverElseTheFileHolds) {
    // libsndfile stamps float files with the time they were written: only the
    // samples count. A NaN equals the same NaN.
    std::vector<float> samples = ramp(50000);
    // A plain float comparison finds a NaN unequal to itself and would report frame 3, channel 1
    // here.
    samples[7] = std::numeric_limits<float>::quiet_NaN();
    write(reference() / "x" / "a.wav", samples);
    write(other() / "x" / "a.wav", samples);
    const FolderComparison result = compareFolders(reference(), other());
    EXPECT_TRUE(result.same());
    EXPECT_EQ(result.compared, 1);
    EXPECT_EQ(result.identical, 1);
}

TEST_F(WavCompareTest, EveryProblemOfAFolderIsListed) {
    std::vector<float> changed = ramp(100000);
    // Float 140001 is frame 70000, channel 1. The step is well above the spacing of floats below 1
    // (about 6e-8), so rounding does not swallow it.
    changed[2 * 70000 + 1] += 1e-6f;  // far past the first equal stretch
    write(reference() / "same.wav", ramp(100));
    write(other() / "same.wav", ramp(100));
    write(reference() / "sub" / "changed.wav", ramp(100000));
    write(other() / "sub" / "changed.wav", changed);
    write(reference() / "gone.wav", ramp(10));
    write(other() / "extra.wav", ramp(10));
    write(reference() / "rate.wav", ramp(10));
    // The samples match those of the reference, so the rate alone must make this a problem.
    write(other() / "rate.wav", ramp(10), 48000);
    std::ofstream(other() / "broken.wav") << "RIFF, but no more";
    write(reference() / "broken.wav", ramp(10));
    std::ofstream(other() / "notes.txt") << "not a render";

    const FolderComparison result = compareFolders(reference(), other());
    EXPECT_FALSE(result.same());
    // A pair counts as compared once both sides have the file, even if it is broken or its format
    // differs: same, changed, rate and broken. The files found on one side and notes.txt do not
    // count.
    EXPECT_EQ(result.compared, 4);
    EXPECT_EQ(result.identical, 1);
    std::ostringstream text;
    printComparison(result, text);
    const std::string report = text.str();
    SCOPED_TRACE(report);
    ASSERT_EQ(result.problems.size(), 5u);
    EXPECT_NE(report.find("broken.wav: " + (other() / "broken.wav").string() + " is not a complete WAV file"),
              std::string::npos);
    EXPECT_NE(report.find("extra.wav: only in " + other().string()), std::string::npos);
    EXPECT_NE(report.find("gone.wav: only in the reference"), std::string::npos);
    EXPECT_NE(report.find("rate.wav: format differs: reference 2 channels, 44100 Hz, 32-bit float, new 2 channels, "
                          "48000 Hz, 32-bit float"),
              std::string::npos);
    // 70000 / 44100 = 1.5873016, printed with six decimals.
    EXPECT_NE(report.find("sub/changed.wav: first difference at frame 70000 (1.587302 s), channel 1: "),
              std::string::npos);
    EXPECT_NE(report.find("; 1 of 200000 samples differ"), std::string::npos);
    EXPECT_NE(report.find("4 files compared, 1 identical, 5 problems"), std::string::npos);
}

TEST_F(WavCompareTest, NothingToCompareIsNoProof) {
    EXPECT_THROW(compareFolders(reference(), other()), std::runtime_error);
    EXPECT_THROW(compareFolders(folder / "missing", other()), std::runtime_error);
    // The reference needs a file from here on, or the next call could throw for an empty reference
    // instead of the missing folder.
    write(reference() / "a.wav", ramp(10));
    EXPECT_THROW(compareFolders(reference(), folder / "missing"), std::runtime_error);
    // Everything only in the reference: compared nothing, and not the same.
    const FolderComparison result = compareFolders(reference(), other());
    EXPECT_EQ(result.compared, 0);
    EXPECT_FALSE(result.same());
}

}  // namespace
}  // namespace vortan::render
