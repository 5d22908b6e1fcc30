// A demo player playing songs of the test's own onto a target that records
// every call with the sample it came in.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "demo/DemoPlayer.h"

namespace vortan::test {

inline constexpr int32_t kSamplesPerTick = 441;  // at 44.1 kHz

struct Message {
    int64_t sample;
    int status;
    int data1;
    int data2;
    bool operator==(const Message&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Message& m) {
    return out << "{sample " << m.sample << ", " << std::hex << m.status << std::dec << " " << m.data1 << " "
               << m.data2 << "}";
}

// The first sample of song tick t, counted from the sample the song started in.
inline int64_t sampleOfTick(int32_t t, int32_t samplesPerTick = kSamplesPerTick) {
    return static_cast<int64_t>(std::max(t, 1) - 1) * samplesPerTick;
}

class RecordingTarget : public DemoTarget {
public:
    explicit RecordingTarget(const int64_t& sample) : sample_(sample) {}

    void dispatchMidi(int status, int data1, int data2) override {
        messages.push_back({sample_, status, data1, data2});
    }
    void allNotesOff() override { allNotesOffAt.push_back(sample_); }
    void resetControllers() override { resetControllersAt.push_back(sample_); }
    void setOutputGain(double value) override { gain = value; }

    std::vector<Message> messages;
    std::vector<int64_t> allNotesOffAt;
    std::vector<int64_t> resetControllersAt;
    double gain = 1.0;

private:
    const int64_t& sample_;
};

class DemoFixture : public ::testing::Test {
protected:
    DemoFixture() { gains.fill(1.0); }

    // The song of every program, or of one program.
    void useSong(std::vector<uint8_t> bytes) {
        for (int32_t p = 0; p < kDemoProgramCount; ++p) useSong(p, bytes);
    }
    void useSong(int32_t program, std::vector<uint8_t> bytes) {
        // Each song in a block of its own size, so that reading past it is caught.
        data.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
        songs[program] = DemoSong{data.back()->data(), static_cast<int32_t>(data.back()->size())};
    }

    DemoPlayer& player() {
        if (!player_) player_ = std::make_unique<DemoPlayer>(target, DemoSongBook{songs, gains});
        return *player_;
    }

    // One render-loop sample; returns what demoTick reported.
    bool tick() {
        const bool playing = player().demoTick();
        ++sample;
        return playing;
    }
    void run(int64_t samples) {
        for (int64_t i = 0; i < samples; ++i) tick();
    }
    // The sample in which demoTick first reported false, or -1.
    int64_t runUntilStopped(int64_t limit) {
        for (int64_t i = 0; i < limit; ++i) {
            const int64_t now = sample;
            if (!tick()) return now;
        }
        return -1;
    }

    int64_t sample = 0;
    RecordingTarget target{sample};
    std::array<DemoSong, kDemoProgramCount> songs{};
    std::array<double, kDemoProgramCount> gains{};
    std::vector<std::unique_ptr<std::vector<uint8_t>>> data;

private:
    std::unique_ptr<DemoPlayer> player_;
};

}  // namespace vortan::test
