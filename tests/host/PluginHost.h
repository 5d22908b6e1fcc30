// A minimal host for tests: loads the built plug-in with dlopen and drives it
// through its entry point and dispatcher, recording the host calls it makes.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/vst/VstAbi.h"

namespace vortan::test {

using namespace vortan::vst;

// Hands the plug-in one MIDI message, as a host's effProcessEvents does.
inline void sendMidiEvent(AEffect* effect, int32 deltaFrames, int status, int data1, int data2) {
    VstMidiEvent event = midiEvent(deltaFrames, status, data1, data2);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0);
}

struct HostCall {
    int32 opcode;
    int32 index;
    intptr value;
    float opt;
};

// The host callback has no context argument; tests run one host at a time.
struct HostRecorder {
    static inline std::vector<HostCall> calls;
    static inline intptr versionAnswer = kVstVersion;

    static intptr callback(AEffect*, int32 opcode, int32 index, intptr value, void*, float opt) {
        calls.push_back({opcode, index, value, opt});
        if (opcode == audioMasterVersion) return versionAnswer;
        return 0;
    }
    static int count(int32 opcode) {
        int n = 0;
        for (const HostCall& c : calls) n += c.opcode == opcode;
        return n;
    }
};

using EntryPoint = AEffect* (*)(HostCallback);

class LoadedPlugin {
public:
    LoadedPlugin() {
        const char* path = std::getenv("VORTAN_PLUGIN");
        if (path == nullptr) return;
        library_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (library_ != nullptr) entry_ = reinterpret_cast<EntryPoint>(dlsym(library_, "VSTPluginMain"));
    }
    ~LoadedPlugin() {
        if (library_ != nullptr) dlclose(library_);
    }
    EntryPoint entry() const { return entry_; }

private:
    void* library_ = nullptr;
    EntryPoint entry_ = nullptr;
};

// One instance, created in SetUp and closed in TearDown.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("VORTAN_PLUGIN"), nullptr) << "VORTAN_PLUGIN must name the built vortan.so";
        ASSERT_NE(library.entry(), nullptr) << dlerror();
        HostRecorder::calls.clear();
        HostRecorder::versionAnswer = kVstVersion;
        effect = library.entry()(HostRecorder::callback);
        ASSERT_NE(effect, nullptr);
        dispatch(effOpen);
    }
    void TearDown() override {
        if (effect != nullptr) dispatch(effClose);
    }

    intptr dispatch(int32 opcode, int32 index = 0, intptr value = 0, void* ptr = nullptr, float opt = 0) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::string text(int32 opcode, int32 index = 0, intptr value = 0) {
        char buffer[256] = {};
        dispatch(opcode, index, value, buffer);
        return buffer;
    }
    void render(std::vector<float>& left, std::vector<float>& right) {
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, static_cast<int32>(left.size()));
    }

    static inline LoadedPlugin library;
    AEffect* effect = nullptr;
};

}  // namespace vortan::test
