// The survey's measurements on signals whose answers are known: sines for the
// centroid, a ramp for the attack, an exponential for the decay, and single
// bad samples for the flags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "tools/render/SoundAnalysis.h"
#include "tools/render/SurveyPhrase.h"
#include "engine/MidiMessage.h"

namespace vortan::render {
namespace {

constexpr int kRate = 44100;

// The multiplication by the double hz comes before the division by rate, so the phase is never cut
// by integer division. The first sample is always 0.
std::vector<float> sine(double hz, double amplitude, std::size_t frames, int rate = kRate) {
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate));
    }
    return samples;
}

// The same mono signal on both channels.
std::vector<float> stereo(const std::vector<float>& mono) {
    std::vector<float> interleaved;
    for (const float sample : mono) interleaved.insert(interleaved.end(), {sample, sample});
    return interleaved;
}

TEST(SoundAnalysisTest, CentroidOfSinesAndMixes) {
    struct Case {
        const char* name;
        std::vector<double> tones;  // equal amplitudes
        int rate;
        double centroid;
    } cases[] = {
        {"low sine", {110.0}, 44100, 110.0},
        {"mid sine", {1000.0}, 44100, 1000.0},
        {"high sine at 48 kHz", {9000.0}, 48000, 9000.0},
        {"two tones meet in the middle", {500.0, 1500.0}, 44100, 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Longer than the largest transform, so the length of the signal does not limit the
        // precision here.
        std::vector<float> mix(kMaxCentroidFft + 1000, 0.0f);
        for (const double hz : c.tones) {
            const std::vector<float> tone = sine(hz, 0.3, mix.size(), c.rate);
            // Tones of equal amplitude are simply added, so 500 Hz and 1500 Hz weigh the same and
            // their centre of gravity is 1000 Hz.
            for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += tone[i];
        }
        const std::optional<double> centroid = spectralCentroid(mix, c.rate);
        ASSERT_TRUE(centroid.has_value());
        EXPECT_NEAR(*centroid, c.centroid, c.centroid * 0.01);
    }
    // Silence has no spectrum to weigh, and one sample below the minimum is too short to
    // transform. Both must come back as an empty optional, not as 0 Hz.
    EXPECT_FALSE(spectralCentroid(std::vector<float>(kMaxCentroidFft, 0.0f), kRate).has_value());
    EXPECT_FALSE(spectralCentroid(sine(1000.0, 0.5, kMinCentroidFft - 1), kRate).has_value());
    // Short parts use a shorter transform rather than none.
    const std::optional<double> shortPart = spectralCentroid(sine(2000.0, 0.5, 3000), kRate);
    ASSERT_TRUE(shortPart.has_value());
    // The tolerance is 5 % here and 1 % above, because a shorter transform has wider frequency
    // bins.
    EXPECT_NEAR(*shortPart, 2000.0, 2000.0 * 0.05);
}

TEST(SoundAnalysisTest, AttackReachesThreeDecibelsBelowTheNotesPeak) {
    // A tenth of a second at 44100 Hz. A time counted from the start of the buffer and not from
    // the note would come out 0.1 s too long.
    constexpr int64_t kNoteOn = 4410;
    constexpr double kRampSeconds = 0.1;
    // The rectified sine touches a crest only twice per cycle, so a threshold crossing can be seen
    // late by part of a period. One period, 1 ms, is therefore the tolerance.
    constexpr double kPeriod = 1.0 / 1000.0;
    // A 1 kHz sine after kNoteOn frames of silence, rising linearly over the ramp.
    auto ramped = [](double rampSeconds, double amplitude) {
        std::vector<float> peaks(kRate, 0.0f);
        const std::vector<float> tone = sine(1000.0, amplitude, peaks.size() - kNoteOn);
        for (std::size_t i = 0; i < tone.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // A ramp of 0 means full level at once and must skip the division. Otherwise the gain
            // rises in a straight line and stays at 1: with a 0.1 s ramp it is 0.5 after 0.05 s.
            const double gain = rampSeconds > 0.0 ? std::min(1.0, t / rampSeconds) : 1.0;
            // attackTime works on the magnitude per frame, the form framePeaks produces, so the
            // sign is removed here.
            peaks[kNoteOn + i] = std::fabs(static_cast<float>(tone[i] * gain));
        }
        return peaks;
    };
    // On a linear ramp the gain equals the elapsed share of the ramp. 3 dB down is a gain of
    // 0.708, reached after 0.0708 s.
    const double expected = kRampSeconds * std::pow(10.0, -3.0 / 20.0);

    const Timing ramp = attackTime(ramped(kRampSeconds, 0.5), kNoteOn, kRate, kRate);
    ASSERT_EQ(ramp.state, TimingState::Measured);
    EXPECT_NEAR(ramp.seconds, expected, kPeriod);

    const Timing instant = attackTime(ramped(0.0, 0.5), kNoteOn, kRate, kRate);
    ASSERT_EQ(instant.state, TimingState::Measured);
    // The first crest of a 1 kHz sine comes after a quarter period, 0.25 ms, so even an instant
    // attack is not exactly 0.
    EXPECT_LE(instant.seconds, kPeriod);

    // The note's peak, not full scale, is the reference.
    const Timing quiet = attackTime(ramped(kRampSeconds, 0.01), kNoteOn, kRate, kRate);
    ASSERT_EQ(quiet.state, TimingState::Measured);
    // The signal is fifty times weaker than the first one, yet the time must be the same.
    EXPECT_NEAR(quiet.seconds, expected, kPeriod);

    // Sound after the window (the next note) does not count.
    std::vector<float> late(kRate, 0.0f);
    // Frame 44090 lies beyond the window end at 44000, so the only sound in the buffer must be
    // ignored.
    late[kRate - 10] = 1.0f;
    EXPECT_EQ(attackTime(late, kNoteOn, kRate - 100, kRate).state, TimingState::Silent);
    // A peak of 0.0005 is about -66 dBFS and counts as silence, while the 0.01 above, at -40 dBFS,
    // is still measured.
    EXPECT_EQ(attackTime(ramped(kRampSeconds, 0.0005), kNoteOn, kRate, kRate).state, TimingState::Silent);
    EXPECT_EQ(attackTime(late, 2 * kRate, 3 * kRate, kRate).state, TimingState::Silent);  // window past the end
}

TEST(SoundAnalysisTest, DecayToSixtyDecibelsBelowTheLevelAtRelease) {
    constexpr int64_t kRelease = kRate / 2;
    // Three seconds in all with the release at 0.5 s, which leaves 2.5 s in which a decay can be
    // observed.
    constexpr int64_t kFrames = 3 * kRate;
    constexpr double kPeriod = 1.0 / 1000.0;
    // A 1 kHz sine of amplitude 0.5, falling exponentially from the release on
    // so that it is 60 dB down after `sixtyDbSeconds` (0: stops dead).
    auto decaying = [](double sixtyDbSeconds) {
        const std::vector<float> tone = sine(1000.0, 0.5, kFrames);
        std::vector<float> peaks(kFrames);
        for (int64_t i = 0; i < kFrames; ++i) {
            double gain = 1.0;
            if (i >= kRelease) {
                const double t = static_cast<double>(i - kRelease) / kRate;
                // The exponent reaches -3 when t equals sixtyDbSeconds, a gain of 0.001 or -60 dB.
                // For 1.2 s the signal is 30 dB down after 0.6 s. Zero is handled apart because it
                // would divide by zero.
                gain = sixtyDbSeconds > 0.0 ? std::pow(10.0, -3.0 * t / sixtyDbSeconds) : 0.0;
            }
            peaks[i] = std::fabs(static_cast<float>(tone[i] * gain));
        }
        return peaks;
    };

    struct Case {
        double sixtyDbSeconds;
        TimingState state;
    } cases[] = {
        {1.2, TimingState::Measured},
        {0.05, TimingState::Measured},
        {0.0, TimingState::Measured},
        {4.0, TimingState::NotReached},  // the buffer ends 2.5 s after the release
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sixtyDbSeconds);
        // The 4 s decay has fallen only 60 * 2.5 / 4 = 37.5 dB when the buffer ends, so it must
        // report NotReached and not a guessed time.
        const Timing decay = decayTime(decaying(c.sixtyDbSeconds), kRelease, kRate);
        EXPECT_EQ(decay.state, c.state);
        // The time is compared only for a measured decay; the other states say that there is no
        // result.
        if (c.state == TimingState::Measured) {
            EXPECT_NEAR(decay.seconds, c.sixtyDbSeconds, kPeriod);
        }
    }
    // With no level at the release there is nothing to fall from. A release beyond the end of the
    // buffer is answered the same way, without reading there.
    EXPECT_EQ(decayTime(std::vector<float>(kFrames, 0.0f), kRelease, kRate).state, TimingState::Silent);
    EXPECT_EQ(decayTime(decaying(1.0), kFrames + 1, kRate).state, TimingState::Silent);
}

TEST(SoundAnalysisTest, LevelsAndFlags) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float amplitude;
        // Pairs of frame number and new value; the right channel keeps its original signal.
        std::vector<std::pair<std::size_t, float>> replaced;  // samples overwritten in the left channel
        const char* flags;
        // The peak follows the loudest finite sample, even a single one. In the last case -2.0
        // lifts it to about +6 dBFS, so the quiet signal around it no longer earns SILENT.
        double peakDbfs;
    } cases[] = {
        {"clean", 0.5f, {}, "", 20.0 * std::log10(0.5)},
        {"one sample over full scale", 0.5f, {{1000, 1.5f}}, "CLIP", 20.0 * std::log10(1.5)},
        {"exactly full scale is no clip", 0.5f, {{1000, -1.0f}}, "", 0.0},
        {"quiet", 0.0009f, {}, "SILENT", 20.0 * std::log10(0.0009)},
        {"nothing at all", 0.0f, {}, "SILENT", -std::numeric_limits<double>::infinity()},
        {"a NaN stays out of the levels", 0.5f, {{1000, nan}}, "NAN", 20.0 * std::log10(0.5)},
        {"infinity is NaN, not clipping", 0.5f, {{1000, infinity}}, "NAN", 20.0 * std::log10(0.5)},
        {"all at once", 0.0005f, {{10, nan}, {20, -2.0f}}, "CLIP NAN", 20.0 * std::log10(2.0)},
    };
    // analyseRender needs the phrase's marks to find its notes, so the test audio is made exactly
    // as long as the phrase.
    const SurveyPhrase phrase = makeSurveyPhrase(kRate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pulse every fourth frame: the peak is exactly the amplitude.
        std::vector<float> mono(phrase.marks.totalFrames);
        // Pulses sit on frames 1, 5, 9 and so on. The replaced frames 10, 20 and 1000 are all
        // zeros between them, so no pulse is lost and the expected peaks stay exact.
        for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = (i % 4 == 1) ? c.amplitude : 0.0f;
        std::vector<float> audio = stereo(mono);
        // Frames are interleaved in pairs, so twice the frame number is its left sample.
        for (const auto& [frame, value] : c.replaced) audio[frame * 2] = value;

        const SoundReport report = analyseRender(audio, 2, kRate, phrase.marks);
        EXPECT_EQ(flagsText(report.flags), c.flags);
        // Minus infinity needs its own branch: subtracting two equal infinities gives NaN, which
        // EXPECT_NEAR would reject.
        if (std::isinf(c.peakDbfs)) {
            EXPECT_TRUE(std::isinf(report.peakDbfs) && report.peakDbfs < 0);
        } else {
            EXPECT_NEAR(report.peakDbfs, c.peakDbfs, 1e-4);
        }
        // One NaN or infinity must not spoil the RMS. Only the signal of plain zeros may have an
        // RMS of minus infinity.
        EXPECT_TRUE(std::isfinite(report.rmsDbfs) || c.amplitude == 0.0f);
    }

    // RMS over both channels, the finite samples only.
    const std::vector<float> samples = {0.5f, -0.5f, nan, 0.5f, -0.5f};
    const SignalLevels levels = measureLevels(samples);
    // The four finite squares are 0.25 each, so their mean is 0.25 and the root 0.5. Dividing by
    // all five samples would give 0.447.
    EXPECT_DOUBLE_EQ(levels.rms, 0.5);
    EXPECT_EQ(levels.nonFinite, 1);
    EXPECT_EQ(levels.clipped, 0);
    // A frame's peak is the louder channel; a NaN counts as silence there.
    EXPECT_EQ(framePeaks(std::vector<float>{0.25f, -0.75f, nan, 0.5f}, 2), (std::vector<float>{0.75f, 0.5f}));
    // The mix is the mean of both channels: (0.25 - 0.75) / 2 = -0.25. In the second frame the NaN
    // counts as 0, so (0 + 0.5) / 2 = 0.25.
    EXPECT_EQ(monoMix(std::vector<float>{0.25f, -0.75f, nan, 0.5f}, 2), (std::vector<float>{-0.25f, 0.25f}));
}

TEST(SurveyPhraseTest, NotesAndMarksAgreeAtEveryRate) {
    for (const int rate : {8000, 44100, 48000, 96000}) {
        SCOPED_TRACE(rate);
        const SurveyPhrase phrase = makeSurveyPhrase(rate);
        const PhraseMarks& marks = phrase.marks;
        ASSERT_FALSE(phrase.events.empty());
        EXPECT_GT(marks.firstNoteOn, 0);  // a little silence first
        EXPECT_LT(marks.firstNoteOn, marks.firstNoteWindowEnd);
        // The held part starts only after the first note's window, so attack and centroid are
        // measured on separate stretches.
        EXPECT_LT(marks.firstNoteWindowEnd, marks.heldStart);
        EXPECT_LE(marks.heldEnd - marks.heldStart, 2 * rate);
        // Holds even at 8000 Hz, where a second has the fewest frames; a shorter part would have
        // no centroid.
        EXPECT_GE(marks.heldEnd - marks.heldStart, static_cast<int64_t>(kMinCentroidFft));
        EXPECT_LE(marks.heldEnd, marks.finalRelease);
        // Exactly three seconds follow the last release at every rate, the room the decay
        // measurement has.
        EXPECT_EQ(marks.totalFrames - marks.finalRelease, 3 * rate);

        // Every note-on is released later, nothing sounds before the first
        // note or after the final release, and time never runs backwards.
        int sounding[128] = {};
        int64_t previous = 0;
        int onsBeforeWindowEnd = 0;
        for (const ScheduledEvent& event : phrase.events) {
            // Fatal, because the loop goes on to read the status and key bytes.
            ASSERT_EQ(event.size, 3);
            EXPECT_GE(event.frame, previous);
            previous = event.frame;
            EXPECT_GE(event.frame, marks.firstNoteOn);
            EXPECT_LE(event.frame, marks.finalRelease);
            // The key indexes the 128 counters, so it has to be a valid MIDI data byte, 0 to 127.
            const uint8_t key = event.bytes[1];
            // The whole status byte is compared, channel included, so anything but these two exact
            // messages fails the assertion in the other branch.
            if (event.bytes[0] == midi::kNoteOn) {
                EXPECT_EQ(sounding[key], 0) << "key " << int(key) << " struck twice";
                ++sounding[key];
                // An event exactly at the window's end is already outside it, so the second note
                // may start there.
                if (event.frame < marks.firstNoteWindowEnd) ++onsBeforeWindowEnd;
            } else {
                ASSERT_EQ(event.bytes[0], midi::kNoteOff);
                EXPECT_EQ(sounding[key], 1) << "key " << int(key) << " released while silent";
                --sounding[key];
            }
        }
        for (const int count : sounding) EXPECT_EQ(count, 0);
        EXPECT_EQ(onsBeforeWindowEnd, 1);  // the attack is measured on one note alone
        // The events are in time order, so the last one is the final note-off and must define the
        // mark.
        EXPECT_EQ(phrase.events.back().frame, marks.finalRelease);
    }
}

}  // namespace
}  // namespace vortan::render
