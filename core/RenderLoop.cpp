// The audio side of the plug-in object: the render loop, its hand-overs from
// the host side, parameter glides and controller windows.
#include <atomic>

#include "core/Laws.h"
#include "core/TarvexVst.h"

namespace vortan {

void TarvexVst::takePendingParameterChanges() {
    if (!parametersPending.exchange(false, std::memory_order_acquire)) return;
    for (ParameterX* d = parameterList; d != nullptr; d = d->next)
        if (d->pending.exchange(false, std::memory_order_acquire)) d->applyHostChange();
}

bool TarvexVst::takeProgramSwitch(uint32_t& version) {
    version = programVersion.load();
    if (programSwitchesInProgress.load() != 0) return false;
    // The whole program supersedes any single change made before it.
    parametersPending.store(false);
    for (ParameterX* d = parameterList; d != nullptr; d = d->next) d->pending.store(false);
    for (int32_t index : kApplyOrder) parameters[index]->snapToProgramValue();
    std::atomic_thread_fence(std::memory_order_acquire);
    return programSwitchesInProgress.load() == 0 && programVersion.load() == version;
}

void TarvexVst::glideStep() {
    for (ParameterX* d = parameterList; d != nullptr; d = d->next)
        if (d->glideOneSample()) applyLaw(*this, *d);
}

void TarvexVst::applyControllerWindows(int32_t mask) {
    for (ParameterX* d = parameterList; d != nullptr; d = d->next) {
        if (!d->isCompanion() || (d->choiceMask & mask) == 0) continue;
        const int32_t depth = d->choice;
        if (depth < 0 || depth >= kMidiDepthCount) continue;
        ParameterX& m = *d->master;
        m.followWindow(controllerOffset[depth], d->windowWidth);
        applyLaw(*this, m);
        updateShownSource(m);
    }
}

void TarvexVst::releaseControllerWindows() {
    for (ParameterX* d = parameterList; d != nullptr; d = d->next) {
        if (!d->followsController) continue;
        d->stopFollowing();
        applyLaw(*this, *d);
        updateShownSource(*d);
    }
}

void TarvexVst::resetEngine() { synth->resetEngine(); }

void TarvexVst::renderResetBlock(float* left, float* right, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(lastOutput[0]);
        right[i] = static_cast<float>(lastOutput[1]);
        lastOutput[0] *= kResetFade;
        lastOutput[1] *= kResetFade;
    }
}

void TarvexVst::processReplacing(float**, float** outputs, int32_t sampleFrames) {
    float* left = outputs[0];
    float* right = outputs[1];
    if (resetRequested.load(std::memory_order_acquire)) {
        takeSampleRateChange();
        uint32_t version = 0;
        const bool complete = takeProgramSwitch(version);
        resetEngine();
        renderResetBlock(left, right, sampleFrames);
        if (complete) {
            resetRequested.store(false);
            // A switch that began since the check keeps the request alive.
            if (programVersion.load() != version) resetRequested.store(true);
        }
        return;
    }
    takeSampleRateChange();
    takePendingParameterChanges();
    SynthEngine& e = *synth;
    const auto dispatch = [this](int status, int data1, int data2) { dispatchMidi(status, data1, data2); };
    for (int32_t i = 0; i < sampleFrames; ++i) {
        e.eventQueue.dispatchPending(dispatch);
        e.keyboard.updateKeyboard();
        glideStep();
        const StereoOutput out = e.renderSample();
        lastOutput = {out.left, out.right};
        left[i] = static_cast<float>(out.left * outputGain);
        right[i] = static_cast<float>(outputGain * out.right);
    }
}

void TarvexVst::takeSampleRateChange() {
    if (!sampleRateChanged.exchange(false, std::memory_order_acquire)) return;
    synth->setSampleRate(sampleRateValue);
    for (ParameterX* d = parameterList; d != nullptr; d = d->next)
        if (lawReadsSampleRate(*d)) applyLaw(*this, *d);
}

}  // namespace vortan
