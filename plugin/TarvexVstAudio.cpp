// The audio side of the plug-in object: the render loop, its hand-overs from
// the host side, parameter glides, the MIDI intake (host events into the
// queue, and each message's effect on the keyboard, the controller windows
// and MIDI learning) and the controller windows.
#include <algorithm>
#include <atomic>
#include <bit>

#include "core/LawMath.h"
#include "core/Laws.h"
#include "engine/MidiMessage.h"
#include "plugin/TarvexVst.h"

namespace vortan {

namespace {

using midi::kDataMask;
constexpr double kBendFineStep = 0.0078125;  // 1/128: the low byte's share of one coarse step
constexpr double kBendCentre = 64;
constexpr double kBendScale = 0.015625;  // 1/64: coarse steps to full bend
constexpr double kControllerMax = midi::kDataMax;
constexpr double kHalfWidth = 0.5;
constexpr double kFifthWidth = 0.2;
// Depth choices of controller slot s: 100 % at 1 + s, 50 % at 6 + s, 20 % at 11 + s.
constexpr int kFullDepthBase = 1;
constexpr int kHalfDepthBase = 6;
constexpr int kFifthDepthBase = 11;
constexpr int32_t kSlotDepthMask = 0x842;  // bits 1, 6 and 11
constexpr int kLearnThreshold = 20;        // a controller must move this far to be learned
constexpr int32_t kFirstControllerParameter = Param::MidiController1;
// Channel mode messages hosts send when the transport stops or a track is
// muted; taken on every channel, whatever their value.
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;

}  // namespace

void TarvexVst::takePendingParameterChanges() {
    if (!parametersPending_.exchange(false, std::memory_order_acquire)) return;
    for (ParameterX* d = parameterList_; d != nullptr; d = d->next)
        if (d->pending.exchange(false, std::memory_order_acquire)) d->applyHostChange();
}

bool TarvexVst::takeWholeProgram() {
    // Only what the program write gave is taken here, never a parameter's
    // live value: a host change made after the switch keeps its pending flag
    // and glides from the next rendered block on. A flag raised before the
    // switch is harmless: the live value is then the program's, and the glide
    // it starts stays where it is.
    const uint32_t version = programVersion_.load();
    if (programSwitchesInProgress_.load() != 0) return false;
    for (int32_t i = 0; i < kParameterCount; ++i) {
        programSnapshot_.value[i] = programValues_.value[i];
        programSnapshot_.choice[i] = programValues_.choice[i];
    }
    // A read-modify-write with release order keeps the copies above from
    // moving past this second look at the version (a seqlock's read side).
    const uint32_t after = programVersion_.fetch_add(0, std::memory_order_acq_rel);
    if (programSwitchesInProgress_.load() != 0 || after != version) return false;
    // The matrix compiles each destination the program changed once, after
    // all its slots are written; nothing renders in between.
    ModMatrix& matrix = synth_->modulation;
    matrix.holdCompiles();
    const double fs = sampleRateHz();
    ProgramRest& rest = programRest_;
    if (std::bit_cast<uint64_t>(fs) != rest.rateBits) {
        rest.resting.fill(false);
        rest.rateBits = std::bit_cast<uint64_t>(fs);
    }
    for (int32_t index : kApplyOrder) {
        const double v = programSnapshot_.value[index];
        const int32_t c = programSnapshot_.choice[index];
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        if (rest.resting[index] && rest.valueBits[index] == bits && rest.choice[index] == c) continue;
        rest.resting[index] = parameters_[index]->snapToProgramValue(v, c, fs);
        rest.valueBits[index] = bits;
        rest.choice[index] = c;
    }
    matrix.compileHeld();
    return true;
}

void TarvexVst::glideStep() {
    // Each law writes its own engine values, so the order of the visits does
    // not matter; parameters_ that came to rest leave the list.
    int kept = 0;
    for (int i = 0; i < glidingCount_; ++i) {
        ParameterX* d = gliding_[i];
        if (d->glideOneSample()) applyLaw(*this, *d);
        if (d->glideCountdown != 0)
            gliding_[kept++] = d;
        else
            d->inGlideList = false;
    }
    glidingCount_ = kept;
}

void TarvexVst::applyControllerWindows(int32_t mask) {
    for (ParameterX* d = parameterList_; d != nullptr; d = d->next) {
        if (!d->isCompanion() || (d->choiceMask & mask) == 0) continue;
        const int32_t depth = d->engineChoice;
        if (depth < 0 || depth >= kMidiDepthCount) continue;
        ParameterX& m = *d->master;
        windowsFollowed_ = true;
        m.followWindow(controllerOffset_[depth], d->windowWidth);
        applyLaw(*this, m);
        updateShownSource(m);
    }
}

void TarvexVst::releaseControllerWindows() {
    // Every program switch comes here; most find no window to release.
    if (!windowsFollowed_) return;
    windowsFollowed_ = false;
    // Through the array rather than the list: the array's loads do not wait
    // for one another.
    for (ParameterX* d : creationOrder_) {
        if (!d->followsController) continue;
        d->stopFollowing();
        applyLaw(*this, *d);
        updateShownSource(*d);
    }
}

void TarvexVst::resetEngine() { synth_->resetEngine(); }

void TarvexVst::renderResetBlock(float* left, float* right, int32_t frames) {
    // Silence fades to itself: a zero of either sign stays that zero, so the
    // frames are filled without the chain of multiplications.
    if (lastOutput_[0] == 0 && lastOutput_[1] == 0) {
        std::fill_n(left, frames, static_cast<float>(lastOutput_[0]));
        std::fill_n(right, frames, static_cast<float>(lastOutput_[1]));
        return;
    }
    for (int32_t i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(lastOutput_[0]);
        right[i] = static_cast<float>(lastOutput_[1]);
        lastOutput_[0] *= kResetFade;
        lastOutput_[1] *= kResetFade;
    }
}

void TarvexVst::processReplacing(float**, float** outputs, int32_t sampleFrames) {
    float* left = outputs[0];
    float* right = outputs[1];
    takeSeedRequest();
    // A program written while the snapshot was read is taken next block; the
    // writer raises the request again when it is done.
    if (resetRequested_.exchange(false, std::memory_order_acq_rel)) {
        takeSampleRateChange();
        // The switch's notes-off (posted to the demo player) release the
        // voices before the reset turns them off, not after.
        demoPlayer_.takeRequests();
        if (!takeWholeProgram()) resetRequested_.store(true);
        resetEngine();
        renderResetBlock(left, right, sampleFrames);
        return;
    }
    takeSampleRateChange();
    if (programApplyRequested_.exchange(false, std::memory_order_acq_rel) && !takeWholeProgram())
        programApplyRequested_.store(true);
    takePendingParameterChanges();
    SynthEngine& e = *synth_;
    // The events of a block are for that block, and so are those that wait
    // while a demo plays: none is kept for a later one.
    if (sampleFrames > 0) e.eventQueue.limitCountdowns(sampleFrames - 1);
    const auto dispatch = [this](int status, int data1, int data2) { dispatchMidi(status, data1, data2); };
    // The samples rendered one by one leave the mangler's filtering until
    // their outputs are written, a run of them at once: from heldFrom to i.
    e.holdMangler = true;
    int32_t heldFrom = 0;
    for (int32_t i = 0; i < sampleFrames;) {
        // Host events wait in the queue while a demo plays.
        if (!demoPlayer_.demoTick()) e.eventQueue.dispatchPending(dispatch);
        e.keyboard.updateKeyboard();
        glideStep();
        e.renderSample();
        heldGain_[i - heldFrom] = outputGain_;
        ++i;
        // The samples after it in which nothing but the sound moves render
        // voice by voice.
        const int32_t stretch = takeQuietStretch(sampleFrames - i);
        if (stretch == 0 && i - heldFrom < SpectralMangler::kMaxStretch) continue;
        writeHeldOutput(left, right, heldFrom);
        heldFrom = i;
        if (stretch == 0) continue;
        e.renderStretch(stretchOutput_.data(), stretch);
        for (int32_t s = 0; s < stretch; ++s, ++i) writeOutput(stretchOutput_[s], outputGain_, left, right, i);
        heldFrom = i;
    }
    writeHeldOutput(left, right, heldFrom);
    e.holdMangler = false;
}

void TarvexVst::writeHeldOutput(float* left, float* right, int32_t from) {
    const int n = synth_->takeHeldSamples(stretchOutput_.data());
    for (int s = 0; s < n; ++s) writeOutput(stretchOutput_[s], heldGain_[s], left, right, from + s);
}

void TarvexVst::writeOutput(const StereoOutput& out, double gain, float* left, float* right, int32_t i) {
    lastOutput_ = {out.left, out.right};
    left[i] = static_cast<float>(out.left * gain);
    right[i] = static_cast<float>(gain * out.right);
}

int32_t TarvexVst::takeQuietStretch(int32_t remaining) {
    // A request posted to the demo player in this sample (a program change
    // selects its song) is taken in the next, as the per-sample loop takes it.
    if (!voiceStretches_ || glidingCount_ != 0 || demoPlayer_.requestsWaiting()) return 0;
    SynthEngine& e = *synth_;
    int32_t n = remaining < SynthEngine::kMaxStretch ? remaining : SynthEngine::kMaxStretch;
    // While a song plays the host's events wait, so only the song's ticks
    // bound the stretch.
    const bool song = demoPlayer_.songPlaying();
    const int32_t quiet = song ? demoPlayer_.quietTicks() : e.eventQueue.quietCalls();
    if (quiet < n) n = quiet;
    // It ends before the first sample in which a voice draws a random number.
    if (n >= kMinStretch) n = e.renderableStretch(n);
    if (n < kMinStretch) return 0;
    if (song)
        demoPlayer_.passQuietTicks(n);
    else
        e.eventQueue.countDown(n);
    return n;
}

void TarvexVst::takeSeedRequest() {
    // Before anything of the block can draw a number.
    if (!seedRequested_.exchange(false, std::memory_order_acquire)) return;
    synth_->seedRandom(static_cast<uint32_t>(requestedSeed_.load(std::memory_order_relaxed)));
}

void TarvexVst::takeSampleRateChange() {
    if (!sampleRateChanged_.exchange(false, std::memory_order_acquire)) return;
    synth_->setSampleRate(sampleRateValue_);
    demoPlayer_.setSampleRate(sampleRateValue_);
    for (ParameterX* d = parameterList_; d != nullptr; d = d->next)
        if (lawReadsSampleRate(*d)) applyLaw(*this, *d);
    // The laws above worked with the new rate: the next switch checks every
    // parameter.
    programRest_.resting.fill(false);
}

// ---- MIDI intake -------------------------------------------------------------

int32_t TarvexVst::processEvents(const vst::HostEventList& events) {
    for (int32_t i = 0; i < events.count; ++i) {
        vst::HostMidiEvent event;
        if (!events.midiEvent(i, event)) continue;
        synth_->eventQueue.push(MidiMessage{event.deltaFrames, event.bytes[0], event.bytes[1], event.bytes[2]});
    }
    return 1;
}

void TarvexVst::dispatchMidi(int status, int data1, int data2) {
    Keyboard& keyboard = synth_->keyboard;
    switch (status & midi::kKindMask) {
        case midi::kNoteOff: keyboard.noteOff(data1 & kDataMask); break;
        case midi::kNoteOn:
            if ((data2 & kDataMask) == 0)
                keyboard.noteOff(data1 & kDataMask);
            else
                keyboard.noteOn(data1 & kDataMask, data2 & kDataMask);
            break;
        case midi::kControlChange: controlChange(data1 & kDataMask, data2 & kDataMask); break;
        case midi::kPitchBend:
            keyboard.setBendTarget(((data1 & kDataMask) * kBendFineStep + (data2 & kDataMask) - kBendCentre) *
                                   kBendScale * keyboard.bendRange());
            break;
        default: break;
    }
}

void TarvexVst::controlChange(int number, int value) {
    // All Notes Off releases every sounding note as its note-off would (there
    // is no hold pedal to respect); All Sound Off also turns the voices off at
    // once, as a reset block does. Either number may also be assigned to a
    // MIDI controller slot, which then follows it as well.
    if (number == kAllNotesOff || number == kAllSoundOff) synth_->keyboard.allNotesOff();
    if (number == kAllSoundOff) resetEngine();
    if (learnTarget_ != -1) {
        learnController(number, value);
        return;
    }
    for (int s = 0; s < kControllerSlots; ++s) {
        if (controllerNumber_[s] != number) continue;
        controllerOffset_[kFullDepthBase + s] = value / kControllerMax;
        controllerOffset_[kHalfDepthBase + s] = value * kHalfWidth / kControllerMax;
        controllerOffset_[kFifthDepthBase + s] = value * kFifthWidth / kControllerMax;
        applyControllerWindows(kSlotDepthMask << s);
    }
}

void TarvexVst::learnController(int number, int value) {
    if (number != learnCandidate_) {
        learnCandidate_ = number;
        learnCandidateValue_ = value;
        return;
    }
    const int distance = value - learnCandidateValue_;
    if (distance <= kLearnThreshold && -distance <= kLearnThreshold) return;
    // Only the four assignable slots can be learned; the wheel is fixed.
    const int32_t slot = learnTarget_;
    if (slot >= 1 && slot < kControllerSlots) {
        ParameterX& d = *parameter(kFirstControllerParameter + slot - 1);
        d.setChoiceFromEditor(number);
        // This is the audio side: the slot answers the learned number from
        // the next message on, not only from the next block.
        d.applyHostChange();
    }
    learnTarget_ = -1;
}

void TarvexVst::startLearning(int32_t slot) {
    learnTarget_ = slot;
    learnCandidate_ = -1;
}

void TarvexVst::resetControllers() {
    synth_->keyboard.setBendTarget(0);
    releaseControllerWindows();
}

}  // namespace vortan
