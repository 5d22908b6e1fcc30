// The demo player: plays the current program's song through the instrument
// at 100 ticks per second, once ("Demo") or in a loop ("Demo Auto").
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#include "demo/DemoRequestQueue.h"
#include "demo/DemoSong.h"
#include "demo/DemoTarget.h"

namespace vortan {

// Threads. toggleDemo, toggleDemoAuto and selectDemoSong may be called from
// any thread (the editor, the host's program calls, construction); they only
// post a request. The audio thread takes every posted request, in the order
// posted, at the start of its next demoTick and carries it out whole there,
// so the player's fields and every call to the target belong to the audio
// thread alone and no tick sees a half-made change. isPlaying and isAuto
// may be read from any thread; they show the state after the last tick.
// setSampleRate and demoTick belong to the audio thread (or to construction,
// before the audio thread starts).
class DemoPlayer {
public:
    static constexpr int32_t kTicksPerSecond = 100;
    static constexpr double kDefaultSampleRate = 44100.0;
    // Half a second of silence before a song that follows a cut or a program change.
    static constexpr int32_t kRestartDelayTicks = 50;
    // Requests waiting for the audio thread; more are dropped. A person
    // pressing buttons never gets near this within one block.
    static constexpr int32_t kRequestCapacity = 64;

    // The book's data must outlive the player. Song 0 is selected, nothing plays.
    explicit DemoPlayer(DemoTarget& target, DemoSongBook book = builtInDemoSongs());
    DemoPlayer(const DemoPlayer&) = delete;
    DemoPlayer& operator=(const DemoPlayer&) = delete;

    // One tick is the sample rate / 100, rounded to the nearest whole sample
    // (441 at 44.1 kHz). Rates that are not positive are ignored.
    void setSampleRate(double rate);
    int32_t samplesPerTick() const { return samplesPerTick_; }

    // Once per sample, before host events are dispatched. Returns true while
    // a demo plays; host events then stay in their queue.
    bool demoTick();
    // Audio thread: whether a song plays, and how many calls of demoTick()
    // from the next one on only count down the current tick (they read no
    // song event; a large number when no song plays). passQuietTicks(n) does
    // what n such calls do, apart from taking requests, which wait for the
    // next demoTick(): a render loop that skips calls checks requestsWaiting()
    // first, so only requests posted meanwhile from another thread wait.
    bool songPlaying() const { return playing_; }
    bool requestsWaiting() const { return requests_.waiting(); }
    int32_t quietTicks() const { return playing_ ? countdown_ : std::numeric_limits<int32_t>::max(); }
    void passQuietTicks(int32_t n) {
        if (playing_) countdown_ -= n;
    }

    // "Demo": play the song once, or stop it; turns "Demo Auto" off.
    // Each request returns false, and is dropped, when kRequestCapacity
    // requests are still waiting for the audio thread.
    bool toggleDemo() { return post(Request::ToggleDemo, 0); }
    // "Demo Auto": loop the song and follow program changes, or stop.
    bool toggleDemoAuto() { return post(Request::ToggleDemoAuto, 0); }
    // Stops whatever plays and turns "Demo Auto" off (the editor's window closed).
    bool stopDemo() { return post(Request::Stop, 0); }
    // A program (0..255; others are ignored) became current: stops the song,
    // and with "Demo Auto" on starts the new program's song 50 ticks later.
    bool selectDemoSong(int32_t program);

    // Audio thread: carries out every posted request now, in the order
    // posted (demoTick does so first). A reset block calls it before the
    // engine reset, so the notes-off of a program change come before the
    // voices are turned off.
    void takeRequests();

    bool isPlaying() const { return playingShown_.load(std::memory_order_relaxed); }
    bool isAuto() const { return autoShown_.load(std::memory_order_relaxed); }

private:
    enum class Request : uint32_t { ToggleDemo = 1, ToggleDemoAuto = 2, SelectSong = 3, Stop = 4 };
    static constexpr uint32_t kRequestShift = 16;
    static constexpr uint32_t kProgramMask = (1u << kRequestShift) - 1;

    bool post(Request request, int32_t program);
    void carryOut(uint32_t request);

    void applyToggleDemo();
    void applyToggleDemoAuto();
    void applySelectSong(int32_t program);
    void applyStop();

    void start(int32_t firstEventTick);
    void stop();
    void silence();
    // Reads and dispatches every message due by the current tick. Returns
    // false when the song ended and the player stopped.
    bool readDueMessages();
    // The song's end byte, or the end of its data, was reached.
    bool endOfSong();
    bool atEnd() const { return readPosition_ >= song_.size; }
    uint8_t nextByte() { return song_.bytes[readPosition_++]; }
    void readDelta();
    void showState();

    DemoTarget& target_;
    const DemoSongBook book_;
    DemoRequestQueue<kRequestCapacity> requests_;
    std::atomic<bool> playingShown_{false};
    std::atomic<bool> autoShown_{false};

    // Audio thread only.
    bool auto_ = false;
    bool playing_ = false;
    int32_t songIndex_ = 0;
    DemoSong song_;
    int32_t readPosition_ = 0;
    int32_t dataCount_ = 2;  // data bytes of the current status
    int32_t countdown_ = 0;
    int32_t samplesPerTick_ = 0;
    int32_t tick_ = 0;
    int32_t nextEventTick_ = 0;
    // Whether any delta since the song (re)started held time: a song that
    // holds none is played once even in "Demo Auto".
    bool songHeldTime_ = false;
    int status_ = 0;
    int data1_ = 0;
    int data2_ = 0;
};

}  // namespace vortan
