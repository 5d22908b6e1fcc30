// The buttons pressed on other threads while the audio thread ticks: every
// request is carried out whole, in order, on the audio thread. Meant to run
// under ThreadSanitizer too (the tsan preset).
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "demo/DemoPlayer.h"

namespace vortan::test {
namespace {

// Counts calls that do not come from the audio thread.
class AudioThreadTarget : public DemoTarget {
public:
    void dispatchMidi(int, int, int) override { check(); }
    void allNotesOff() override { check(); }
    void resetControllers() override { check(); }
    void setOutputGain(double value) override {
        check();
        gain = value;
    }

    std::thread::id audioThread;  // set by the audio thread before it ticks
    std::atomic<int> foreignCalls{0};
    double gain = 1.0;

private:
    void check() {
        if (std::this_thread::get_id() != audioThread) foreignCalls.fetch_add(1);
    }
};

// A song that never ends within the test: a note, then minutes of pauses.
struct SongBook {
    SongBook() {
        bytes = {0x90, 0x3C, 0x64, 0xFF};
        for (int i = 0; i < 1000; ++i) bytes.insert(bytes.end(), {0xFE, 0xFF});
        bytes.insert(bytes.end(), {0x3C, 0x00, 0x80, 0xFF});
        for (int32_t p = 0; p < kDemoProgramCount; ++p) {
            songs[p] = DemoSong{bytes.data(), static_cast<int32_t>(bytes.size())};
            gains[p] = 0.5 + p * 0.01;  // tells the programs apart
        }
    }
    DemoSongBook book() { return DemoSongBook{songs, gains}; }

    std::vector<uint8_t> bytes;
    std::array<DemoSong, kDemoProgramCount> songs{};
    std::array<double, kDemoProgramCount> gains{};
};

// What the requests do to the player, in the order they were posted.
struct Model {
    bool autoOn = false;
    bool playing = false;
    int32_t program = 0;

    void toggleDemo() {
        autoOn = false;
        playing = !playing;
    }
    void toggleDemoAuto() {
        playing = !autoOn;
        autoOn = !autoOn;
    }
    void selectDemoSong(int32_t p) {
        program = p;
        playing = autoOn;
    }
};

// Keeps ticking until told to stop, then once more to take what was posted last.
void audioLoop(DemoPlayer& player, AudioThreadTarget& target, const std::atomic<bool>& done) {
    target.audioThread = std::this_thread::get_id();
    while (!done.load(std::memory_order_acquire)) player.demoTick();
    player.demoTick();
}

TEST(DemoThreads, ButtonsOnTheEditorThreadWhileTheAudioThreadTicks) {
    SongBook songs;
    AudioThreadTarget target;
    DemoPlayer player(target, songs.book());
    player.setSampleRate(1.0e8);  // long ticks: the song never ends during the test
    std::atomic<bool> done{false};
    Model model;
    int dropped = 0;

    std::thread audio(audioLoop, std::ref(player), std::ref(target), std::cref(done));
    std::thread editor([&] {
        std::mt19937 random(12345);
        for (int i = 0; i < 3000; ++i) {
            const uint32_t choice = random() % 3;
            const int32_t program = static_cast<int32_t>(random() % kDemoProgramCount);
            // A full ring refuses the request; the editor simply tries again.
            for (;;) {
                const bool posted = choice == 0   ? player.toggleDemo()
                                    : choice == 1 ? player.toggleDemoAuto()
                                                  : player.selectDemoSong(program);
                if (posted) break;
                ++dropped;
                std::this_thread::yield();
            }
            if (choice == 0) model.toggleDemo();
            if (choice == 1) model.toggleDemoAuto();
            if (choice == 2) model.selectDemoSong(program);
            (void)player.isPlaying();
            (void)player.isAuto();
        }
    });
    editor.join();
    done.store(true, std::memory_order_release);
    audio.join();

    EXPECT_EQ(target.foreignCalls.load(), 0);
    EXPECT_EQ(player.isPlaying(), model.playing);
    EXPECT_EQ(player.isAuto(), model.autoOn);
    EXPECT_EQ(target.gain, model.playing ? songs.gains[model.program] : 1.0);
    RecordProperty("requests_refused_while_full", dropped);
}

TEST(DemoThreads, ProgramChangesFromTheHostAndButtonsFromTheEditorTogether) {
    SongBook songs;
    AudioThreadTarget target;
    DemoPlayer player(target, songs.book());
    player.setSampleRate(1.0e8);
    std::atomic<bool> done{false};

    std::thread audio(audioLoop, std::ref(player), std::ref(target), std::cref(done));
    std::thread editor([&] {
        for (int i = 0; i < 2000; ++i)
            while (!(i % 2 == 0 ? player.toggleDemo() : player.toggleDemoAuto())) std::this_thread::yield();
    });
    std::thread host([&] {
        for (int i = 0; i < 2000; ++i)
            while (!player.selectDemoSong(i % kDemoProgramCount)) std::this_thread::yield();
    });
    editor.join();
    host.join();
    // However the two threads interleave, the editor's last two presses
    // ("Demo", then "Demo Auto") leave auto on, so the last program change
    // starts that program's song.
    while (!player.selectDemoSong(42)) std::this_thread::yield();
    done.store(true, std::memory_order_release);
    audio.join();

    EXPECT_EQ(target.foreignCalls.load(), 0);
    EXPECT_TRUE(player.isAuto());
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(target.gain, songs.gains[42]);
}

}  // namespace
}  // namespace vortan::test
