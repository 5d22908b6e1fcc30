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

bool TarvexVst::takeWholeProgram() {
    // The whole program supersedes any single change made before it; changes
    // made from now on raise their flags again.
    parametersPending.store(false);
    for (ParameterX* d = parameterList; d != nullptr; d = d->next) d->pending.store(false);
    const uint32_t version = programVersion.load();
    if (programSwitchesInProgress.load() != 0) return false;
    for (int32_t i = 0; i < kParameterCount; ++i) {
        programSnapshot.value[i] = parameters[i]->value;
        programSnapshot.choice[i] = parameters[i]->choice;
    }
    // A read-modify-write with release order keeps the copies above from
    // moving past this second look at the version (a seqlock's read side).
    const uint32_t after = programVersion.fetch_add(0, std::memory_order_acq_rel);
    if (programSwitchesInProgress.load() != 0 || after != version) return false;
    for (int32_t index : kApplyOrder)
        parameters[index]->snapToProgramValue(programSnapshot.value[index], programSnapshot.choice[index]);
    return true;
}

void TarvexVst::glideStep() {
    // Each law writes its own engine values, so the order of the visits does
    // not matter; parameters that came to rest leave the list.
    int kept = 0;
    for (int i = 0; i < glidingCount; ++i) {
        ParameterX* d = gliding[i];
        if (d->glideOneSample()) applyLaw(*this, *d);
        if (d->glideCountdown != 0)
            gliding[kept++] = d;
        else
            d->inGlideList = false;
    }
    glidingCount = kept;
}

void TarvexVst::applyControllerWindows(int32_t mask) {
    for (ParameterX* d = parameterList; d != nullptr; d = d->next) {
        if (!d->isCompanion() || (d->choiceMask & mask) == 0) continue;
        const int32_t depth = d->engineChoice;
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
    // A program written while the snapshot was read is taken next block; the
    // writer raises the request again when it is done.
    if (resetRequested.exchange(false, std::memory_order_acq_rel)) {
        takeSampleRateChange();
        if (!takeWholeProgram()) resetRequested.store(true);
        resetEngine();
        renderResetBlock(left, right, sampleFrames);
        return;
    }
    takeSampleRateChange();
    if (programApplyRequested.exchange(false, std::memory_order_acq_rel) && !takeWholeProgram())
        programApplyRequested.store(true);
    takePendingParameterChanges();
    SynthEngine& e = *synth;
    const auto dispatch = [this](int status, int data1, int data2) { dispatchMidi(status, data1, data2); };
    for (int32_t i = 0; i < sampleFrames; ++i) {
        // Host events wait in the queue while a demo plays.
        if (!demoPlayer.demoTick()) e.eventQueue.dispatchPending(dispatch);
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
    demoPlayer.setSampleRate(sampleRateValue);
    for (ParameterX* d = parameterList; d != nullptr; d = d->next)
        if (lawReadsSampleRate(*d)) applyLaw(*this, *d);
}

}  // namespace vortan
