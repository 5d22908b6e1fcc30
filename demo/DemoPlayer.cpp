// The demo player's requests, ticks and song reader.
#include "demo/DemoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/MidiMessage.h"

namespace vortan {

namespace {

// Bytes where a status is expected. Below midi::kStatusBit: running status,
// the byte is data 1. The channel of a status is dropped.
constexpr uint8_t kPause = 0xFE;      // no message; a delta follows
constexpr uint8_t kEndOfSong = 0xFF;
constexpr int kNoStatus = 0;          // before a song's first status byte
// Every delta byte has bit 7 set; the low seven bits (midi::kDataMask) are the ticks.
constexpr int kOneDataByte = 1;
constexpr int kTwoDataBytes = 2;
constexpr double kUnityGain = 1.0;   // the instrument's own level, without a demo
constexpr int32_t kFewestSamplesPerTick = 1;

// Data bytes that follow a status: one for program change, channel pressure
// and system statuses, two for every other.
int dataCountOf(int status) {
    return status == midi::kProgramChange || status == midi::kChannelPressure || status == midi::kSystem
               ? kOneDataByte
               : kTwoDataBytes;
}

}  // namespace

DemoPlayer::DemoPlayer(DemoTarget& target, DemoSongBook book) : target_(target), book_(book) {
    setSampleRate(kDefaultSampleRate);
    song_ = book_.songs[0];
}

void DemoPlayer::setSampleRate(double rate) {
    if (!(rate > 0) || !std::isfinite(rate)) return;
    const double ticks = std::clamp(std::round(rate / kTicksPerSecond), static_cast<double>(kFewestSamplesPerTick),
                                    static_cast<double>(std::numeric_limits<int32_t>::max()));
    samplesPerTick_ = static_cast<int32_t>(ticks);
    // A tick under way at the old rate ends no later than a whole new tick.
    countdown_ = std::min(countdown_, samplesPerTick_ - 1);
}

bool DemoPlayer::selectDemoSong(int32_t program) {
    if (program < 0 || program >= kDemoProgramCount) return false;
    return post(Request::SelectSong, program);
}

bool DemoPlayer::post(Request request, int32_t program) {
    return requests_.post((static_cast<uint32_t>(request) << kRequestShift) | static_cast<uint32_t>(program));
}

bool DemoPlayer::demoTick() {
    takeRequests();
    if (!playing_) return false;
    if (countdown_ > 0) {
        --countdown_;
        return true;
    }
    // This sample opens the tick; the tick lasts samplesPerTick samples.
    countdown_ = samplesPerTick_ - 1;
    ++tick_;
    const bool stillPlaying = readDueMessages();
    showState();
    return stillPlaying;
}

void DemoPlayer::takeRequests() {
    uint32_t request = 0;
    bool took = false;
    while (requests_.take(request)) {
        carryOut(request);
        took = true;
    }
    if (took) showState();
}

void DemoPlayer::carryOut(uint32_t request) {
    const auto kind = static_cast<Request>(request >> kRequestShift);
    switch (kind) {
        case Request::ToggleDemo: applyToggleDemo(); break;
        case Request::ToggleDemoAuto: applyToggleDemoAuto(); break;
        case Request::SelectSong: applySelectSong(static_cast<int32_t>(request & kProgramMask)); break;
        case Request::Stop: applyStop(); break;
    }
}

void DemoPlayer::applyStop() {
    auto_ = false;
    if (playing_) stop();
}

void DemoPlayer::applyToggleDemo() {
    auto_ = false;
    if (playing_)
        stop();
    else
        start(0);  // held host notes keep sounding under the song
}

void DemoPlayer::applyToggleDemoAuto() {
    if (auto_) {
        auto_ = false;
        stop();
        return;
    }
    const bool wasPlaying = playing_;
    auto_ = true;
    silence();
    start(wasPlaying ? kRestartDelayTicks : 0);
}

void DemoPlayer::applySelectSong(int32_t program) {
    silence();
    playing_ = false;
    songIndex_ = program;
    song_ = book_.songs[program];
    if (auto_) start(kRestartDelayTicks);
}

void DemoPlayer::start(int32_t firstEventTick) {
    playing_ = true;
    tick_ = 0;
    countdown_ = 0;
    readPosition_ = 0;
    nextEventTick_ = firstEventTick;
    songHeldTime_ = false;
    // Running status never reaches back into an earlier song.
    status_ = kNoStatus;
    dataCount_ = dataCountOf(status_);
    target_.resetControllers();
    target_.setOutputGain(book_.gains[songIndex_]);
}

void DemoPlayer::stop() {
    silence();
    playing_ = false;
}

void DemoPlayer::silence() {
    target_.allNotesOff();
    target_.resetControllers();
    target_.setOutputGain(kUnityGain);
}

bool DemoPlayer::readDueMessages() {
    // Every pass reads one message or pause with its delta, so the reading
    // always stops between two of them.
    while (nextEventTick_ <= tick_) {
        if (atEnd() || song_.bytes[readPosition_] == kEndOfSong) {
            if (!endOfSong()) return false;
            continue;
        }
        const uint8_t first = song_.bytes[readPosition_];
        if (first == kPause) {
            ++readPosition_;
            readDelta();
            continue;
        }
        if (first >= midi::kStatusBit) {
            status_ = first & midi::kKindMask;
            dataCount_ = dataCountOf(status_);
            ++readPosition_;
        }
        // A message cut short by the end of the data is not dispatched.
        if (atEnd()) continue;
        data1_ = nextByte();
        data2_ = 0;
        if (dataCount_ == kTwoDataBytes) {
            if (atEnd()) continue;
            data2_ = nextByte();
        }
        // Data bytes before the song's first status have nothing to run on.
        if (status_ != kNoStatus) target_.dispatchMidi(status_, data1_, data2_);
        readDelta();
    }
    return true;
}

bool DemoPlayer::endOfSong() {
    // A song that holds no time would restart without end inside this very
    // sample; it plays once, and "Demo Auto" waits for the next program.
    if (auto_ && songHeldTime_) {
        start(0);
        return true;
    }
    stop();
    return false;
}

void DemoPlayer::readDelta() {
    // A missing delta leaves the reader at the end of the data, which ends the song.
    if (atEnd()) return;
    const int ticks = nextByte() & midi::kDataMask;
    nextEventTick_ += ticks;
    if (ticks > 0) songHeldTime_ = true;
}

void DemoPlayer::showState() {
    if (playingShown_.load(std::memory_order_relaxed) != playing_)
        playingShown_.store(playing_, std::memory_order_relaxed);
    if (autoShown_.load(std::memory_order_relaxed) != auto_) autoShown_.store(auto_, std::memory_order_relaxed);
}

}  // namespace vortan
