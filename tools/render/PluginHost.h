// Loading a VST 2.4 plug-in from a shared object through its entry point and
// talking to it as a host does; the host callback answers the plug-in.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/vst/VstAbi.h"

namespace vortan::render {

// Generous text buffers: plug-ins often write more than the interface's minimum sizes.
constexpr std::size_t kTextBufferSize = 256;

// The plug-in could not be loaded or created; the message says why.
class PluginLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Owns one plug-in instance and its library. All calls come from one thread,
// which is also the thread that renders.
class PluginHost {
public:
    // Opens the shared object, creates the instance (effOpen included) and
    // tells it the sample rate and block size. Throws PluginLoadError.
    PluginHost(const std::string& path, int sampleRate, int blockSize);
    // An instance from an entry point already in this process (no library to load).
    using EntryPoint = vst::AEffect* (*)(vst::HostCallback);
    PluginHost(EntryPoint entry, const std::string& name, int sampleRate, int blockSize);
    ~PluginHost();  // suspends if resumed, effClose, unloads
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    vst::AEffect& effect() const { return *instance_; }
    int sampleRate() const { return rate_.load(std::memory_order_relaxed); }
    int blockSize() const { return block_.load(std::memory_order_relaxed); }

    vst::intptr dispatch(vst::int32 opcode, vst::int32 index = 0, vst::intptr value = 0, void* ptr = nullptr,
                         float opt = 0.0f);

    struct TextAnswer {
        vst::intptr result = 0;
        std::string text;
    };
    // Calls an opcode that writes a text into `ptr`, with a zeroed kTextBufferSize buffer.
    TextAnswer text(vst::int32 opcode, vst::int32 index = 0, vst::intptr value = 0);

    // The plug-in's answer to effCanDo: 1 yes, -1 no, 0 don't know.
    vst::intptr canDo(const char* feature);

    void setSampleRate(int sampleRate);
    void setBlockSize(int blockSize);
    void resume();   // effMainsChanged 1, then effStartProcess
    void suspend();  // effStopProcess, then effMainsChanged 0

    bool canProcess() const;
    // processReplacing, or the old accumulating process into cleared outputs
    // for plug-ins that offer only that.
    void process(float** inputs, float** outputs, int frames);

private:
    static vst::intptr hostCallback(vst::AEffect* effect, vst::int32 opcode, vst::int32 index, vst::intptr value,
                                    void* ptr, float opt);
    vst::intptr answer(vst::int32 opcode, void* ptr) const;
    void create(EntryPoint entry, const std::string& name);

    void* library_ = nullptr;
    vst::AEffect* instance_ = nullptr;
    // Read by the host callback, which plug-in threads may call.
    std::atomic<int> rate_{0};
    std::atomic<int> block_{0};
    bool resumed_ = false;
};

// The answer the host gives to the plug-in's audioMasterCanDo for `feature`.
vst::intptr hostCanDo(const char* feature);

}  // namespace vortan::render
